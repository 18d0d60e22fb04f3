// The course reconciliation window offscreen on the tiny demo school: the
// import offered on opening, the pair and member colours, a course export
// from its action, the refused pupil copy of an unlinked course, the
// statistics without courses, the question after editing a Zenrol course
// and the edit refused as a whole.
#include "tests/support/ModalScript.h"
#include "zenrol/gui/ZenrolReconciliationWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

#include "core/base/Messages.h"
#include "core/planning/CourseProfiles.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "tests/zenrol/sync/ReconciliationFixture.h"
#include "zenrol/gui/ZenrolCourseDialog.h"

using namespace zenroltest;
using namespace Qt::StringLiterals;

namespace {

// The demo scene lies in the base fixture's temporary folder; each test adds its courses, Zenrol
// courses, choices and members before it opens the window.
class AbgleichFenster : public ZenrolDemoTest {
 protected:
  void SetUp() override {
    ZenrolDemoTest::SetUp();
    // Must follow the base SetUp, which provides the temporary path.
    szene.Aufbauen(tmp.path());
  }
  void TearDown() override {
    // Torn down in reverse order of SetUp: the scene first, then the base fixture.
    szene.Abbauen();
    ZenrolDemoTest::TearDown();
  }

  // Opens the window, lets its first activation run and hands it to `tun`.
  void Oeffne(const std::function<void(TFZenrolAbgleich&)>& tun) {
    // Counts the handler's runs; the check after ShowZenrolAbgleich requires exactly one window.
    int aufrufe = 0;
    kibtest::ModalHandler<TFZenrolAbgleich> reconciliation([&](TFZenrolAbgleich& f) {
      ++aufrufe;
      f.show();
      // Two passes of the event loop: events queued while the first pass runs are handled by the
      // second, before `tun` looks at the window.
      QApplication::processEvents();
      QApplication::processEvents();
      tun(f);
      // Closing the window lets ShowZenrolAbgleich return.
      f.close();
    });
    ShowZenrolAbgleich();
    EXPECT_EQ(aufrufe, 1);
  }

  static QColor Farbe(const kib::KibGrid* g, int zeile, const QString& key) {
    return g->cellStyle(zeile, key).background;
  }
  // The first row whose cell in column `key` shows `wert`, or -1 when no row does.
  static int Zeile(const kib::KibGrid* g, const QString& key, const QString& wert) {
    for (int r = 0; r < g->rowCount(); ++r)
      if (g->cellText(r, key) == wert) return r;
    return -1;
  }
  // The key press goes straight to the widget, so it does not depend on which widget has focus.
  static void Taste(QWidget* w, Qt::Key key, Qt::KeyboardModifiers m) {
    QKeyEvent druck(QEvent::KeyPress, key, m);
    QApplication::sendEvent(w, &druck);
  }

  AbgleichSzene szene;
};

TEST_F(AbgleichFenster, OpeningOffersTheFullImportOnlyWhenOnlyZenrolHasCourses) {
  {
    // A script without answers; the check below proves that opening with both sides empty shows no
    // box.
    kibtest::DialogScript keine;
    Oeffne([](TFZenrolAbgleich& f) {
      EXPECT_EQ(f.asgKurse()->rowCount(), 0);
      EXPECT_TRUE(f.windowTitle().startsWith(u"Abgleich Kurse / Zenrol-Kurse - "_s));
    });
    EXPECT_TRUE(keine.shown().isEmpty()) << "both sides empty: nothing is asked";
  }
  szene.ZenrolKurs(501, u"IF-7a"_s);
  szene.Mitglieder(501, {{0, u"2"_s}});
  // One Yes for the single import question that a Zenrol course without any course on the other
  // side brings up.
  kibtest::DialogScript script({mrYes});
  Oeffne([](TFZenrolAbgleich& f) {
    EXPECT_EQ(f.asgKurse()->rowCount(), 1) << "the Zenrol course was imported";
    EXPECT_EQ(f.asgKursBelegung()->rowCount(), 1);
  });
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].title, "Kibano: Datenimport");
  EXPECT_EQ(script.shown()[0].instruction, "Zenrol-Import");
  // The question names the current course profile before asking.
  EXPECT_EQ(script.shown()[0].content,
            u"Profil: "_s + GetProfilText() + u"\n\nSollen alle Zenrol-Kurse importiert werden?"_s);
}

TEST_F(AbgleichFenster, LinkedPairTurnsFromYellowToLimeByTheExport) {
  // Course 5 is linked to Zenrol course 501 and carries the teacher KLA, which the export has to
  // write to Zenrol.
  szene.Kurs(5, u"IF-7a"_s, u"WP"_s, 501, u"KLA"_s);
  szene.ZenrolKurs(501, u"IF-7a"_s);
  szene.Wahl(0, 5, u"2"_s);
  szene.Wahl(1, 5, u"1"_s);
  // Pupil 1 has "1" on both sides while pupil 0 has "2" against "3", so the two member rows get
  // different colours.
  szene.Mitglieder(501, {{0, u"3"_s}, {1, u"1"_s}});
  kibtest::DialogScript keine;
  Oeffne([this](TFZenrolAbgleich& f) {
    kib::KibGrid* k = f.asgKurse();
    ASSERT_EQ(k->rowCount(), 1);
    EXPECT_EQ(k->headerText(u"ID"_s), "1");
    EXPECT_EQ(k->cellText(0, u"Link"_s), "501");
    EXPECT_EQ(Farbe(k, 0, u"ID"_s), kib::ColorFromBgr(0x00FFFF));
    EXPECT_EQ(Farbe(f.asgZenrolKurse(), 0, u"ID"_s), kib::ColorFromBgr(0x00FFFF));
    kib::KibGrid* b = f.asgKursBelegung();
    ASSERT_EQ(b->rowCount(), 2);
    EXPECT_EQ(Farbe(b, Zeile(b, u"SID"_s, QString::number(szene.schueler[0].ID)), u"Nr"_s),
              kib::ColorFromBgr(0xC0DCC0));
    EXPECT_EQ(Farbe(b, Zeile(b, u"SID"_s, QString::number(szene.schueler[1].ID)), u"Nr"_s),
              kib::ColorFromBgr(0x00FF00));

    // The export action works on the marked row; afterwards the pair shows the other colour.
    k->setChecked(0, u"Chk"_s, true);
    f.Aktion(u"Action_CopyKurs2ZenrolKurs"_s)->trigger();
    ASSERT_EQ(k->rowCount(), 1);
    EXPECT_EQ(Farbe(k, 0, u"ID"_s), kib::ColorFromBgr(0x00FF00));
  });
  // The export carried the course's teacher into the Zenrol course.
  EXPECT_EQ(szene.Zenrol(u"SELECT LehrerKrz FROM Kurse WHERE ID = 501"_s), "KLA");
}

TEST_F(AbgleichFenster, PupilCopyOfAnUnlinkedCourseIsRefused) {
  // Course 5 gets no Zenrol link and the Zenrol course has another name, so no pair is formed.
  szene.Kurs(5, u"IF-7a"_s);
  szene.ZenrolKurs(501, u"anders"_s, u"WP"_s, u"SCH"_s);
  szene.Wahl(0, 5, u"2"_s);
  kibtest::DialogScript script({mrOk});
  Oeffne([this](TFZenrolAbgleich& f) {
    ASSERT_EQ(f.asgKursBelegung()->rowCount(), 1);
    f.asgKursBelegung()->setChecked(0, u"Chk"_s, true);
    // Alt+Right on the member grid asks for the pupil copy of the marked row, which the unlinked
    // course refuses.
    Taste(f.asgKursBelegung()->view(), Qt::Key_Right, Qt::AltModifier);
  });
  ASSERT_EQ(script.shown().size(), 1);
  // Content and instruction are joined, so the check holds whichever part of the box carries the
  // text.
  EXPECT_EQ(script.shown()[0].content + script.shown()[0].instruction,
            "Dem Kurs (IF-7a) ist kein Zenrol-Kurs zugeordnet - Kopieren nicht möglich");
  // The refusal wrote no course into the Zenrol performance data.
  EXPECT_EQ(szene.Zenrol(u"SELECT COUNT(*) FROM SchuelerLeistungsdaten WHERE Kurs_ID IS NOT NULL"_s), "0");
}

TEST_F(AbgleichFenster, StatisticsWithoutCoursesSaysSo) {
  kibtest::DialogScript script({mrOk});
  // With no courses on either side the statistics action has nothing to show.
  Oeffne([](TFZenrolAbgleich& f) { f.Aktion(u"Action_KursStatistik"_s)->trigger(); });
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].content + script.shown()[0].instruction, "Keine Ergebnisse!");
}

// Only a change that the members' rows carry asks whether to carry it over.
TEST_F(AbgleichFenster, EditingAZenrolCourseAsksOnlyForPerformanceDataChanges) {
  szene.ZenrolKurs(501, u"IF-7a"_s);
  szene.Kurs(5, u"IF-7a"_s);
  const struct {
    const char* fall;
    std::function<void(TfZenrolKurs&)> aendern;
    int fragen;
  } faelle[] = {
      {"report name", [](TfZenrolKurs& d) { d.EZeugnisbez()->setText(u"Informatik"_s); }, 0},
      {"sort order", [](TfZenrolKurs& d) { d.SeSortierung()->setValue(7); }, 1},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.fall);
    // A new handler per case; it saves the change and hands the dialog's result back to the
    // window.
    kibtest::ModalHandler<TfZenrolKurs> zenrolCourse([&fall](TfZenrolKurs& d) {
      fall.aendern(d);
      d.BSpeichern()->click();
      return d.result();
    });
    // As many Yes answers as questions expected: none for the report name, one for the sort order.
    kibtest::DialogScript script(QList<int>(fall.fragen, mrYes));
    Oeffne([](TFZenrolAbgleich& f) { f.Aktion(u"Action_EditZenrolKurs"_s)->trigger(); });
    ASSERT_EQ(script.shown().size(), fall.fragen);
    if (fall.fragen) {
      EXPECT_EQ(script.shown()[0].content + script.shown()[0].instruction, "Änderungen auf Leistungsdaten übertragen?");
    }
  }
  // Both cases saved into the same Zenrol course, so its row holds the report name of the first
  // and the sort order 7 of the second.
  EXPECT_EQ(szene.Zenrol(u"SELECT Zeugnisbez, Sortierung FROM Kurse WHERE ID = 501"_s), "Informatik|7");
}

// The window saves an edited Zenrol course and its transfer to the
// performance data together: a refused transfer changes nothing and says so
// in one box, the database's reason under its details.
TEST_F(AbgleichFenster, ARefusedTransferLeavesTheEditedZenrolCourseUnchanged) {
  szene.ZenrolKurs(501, u"IF-7a"_s);
  szene.Kurs(5, u"IF-7a"_s);
  // A member gives the transfer a performance data row to update.
  szene.Mitglieder(501, {{0, u"2"_s}});
  const QString kurs = u"SELECT Sortierung, LehrerKrz FROM Kurse WHERE ID = 501"_s;
  const QString vorher = szene.Zenrol(kurs);
  // The trigger aborts every update of SchuelerLeistungsdaten, so the transfer fails.
  conZenrol()->execute(
      u"CREATE TRIGGER gesperrt BEFORE UPDATE ON SchuelerLeistungsdaten BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"_s);
  kibtest::ModalHandler<TfZenrolKurs> zenrolCourse([](TfZenrolKurs& d) {
    d.SeSortierung()->setValue(7);
    d.BSpeichern()->click();
    return d.result();
  });
  // Yes to the transfer question, OK to the error box that follows.
  kibtest::DialogScript script({mrYes, mrOk});
  Oeffne([](TFZenrolAbgleich& f) { f.Aktion(u"Action_EditZenrolKurs"_s)->trigger(); });
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(script.shown()[0].content + script.shown()[0].instruction, "Änderungen auf Leistungsdaten übertragen?");
  const kib::TaskDialogSpec& meldung = script.shown()[1];
  EXPECT_EQ(meldung.content + meldung.instruction, "Der Zenrol-Kurs wurde nicht geändert.");
  EXPECT_TRUE(meldung.details.contains(u"SchuelerLeistungsdaten"_s)) << meldung.details.toStdString();
  EXPECT_TRUE(meldung.details.contains(u"gesperrt"_s)) << meldung.details.toStdString();
  // Sort order and teacher are as before: the course's own change was not kept when the transfer
  // failed.
  EXPECT_EQ(szene.Zenrol(kurs), vorher);
}

}  // namespace
