// The class-wish window on the small planning file: typing and checking
// wishes, fixed rows, duplicating and removing rows, leaving the window and
// the result handed back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <optional>

#include "core/base/Messages.h"
#include "core/planning/CourseFillState.h"
#include "core/planning/Lookups.h"
#include "core/store/CourseCounters.h"
#include "optimisation/gui/ClassWishWindow.h"
#include "platform/KibGrid.h"
#include "tests/core/store/CoursePlanFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "ui/ChooserWindow.h"

using namespace kurstest;

namespace {

class KlassenWuensche : public KursPlan {
 protected:
  void SetUp() override {
    KursPlan::SetUp();
    bak = LookupLader();
    TLookupLader l = bak;
    l.KlassenBelegungLaden = [this](const QString& k) { return dm.GetlstKlassenBelegung(k); };
    SetLookupLader(l);
    ZaehleKursSummen(false, QString());
    ASSERT_TRUE(GetDicKlassenWuensche("5a"));
  }
  void TearDown() override {
    SetLookupLader(bak);
    KursPlan::TearDown();
  }
  // Grid row of a pupil (rows are sorted by name).
  static int Zeile(TFKursKlassenWuensche& w, int schuelerID) {
    for (int r = 0; r < w.Modell().Zeilen.size(); ++r)
      if (w.Modell().Zeilen[r].SchuelerID == schuelerID) return r;
    return -1;
  }
  TLookupLader bak;
};

}  // namespace

TEST_F(KlassenWuensche, OpensOnTheClassWithTotals) {
  TFKursKlassenWuensche w("5a");
  EXPECT_EQ(w.windowTitle(), U("5a: Eingabe der Kurswünsche"));
  ASSERT_EQ(w.Grid()->rowCount(), 2);
  EXPECT_EQ(w.Grid()->cellText(0, "Name"), U("Müller, Max"));
  EXPECT_EQ(w.Grid()->cellText(0, "W1"), "Bio-1");
  EXPECT_EQ(w.Grid()->cellText(1, "FX"), "+");
  EXPECT_TRUE(w.Grid()->isColumnHidden("ID"));
  EXPECT_TRUE(w.KursFeld(0)->isVisibleTo(&w));
  // Bio-1: first wish of Müller here, plus the school's counters (which the
  // caller would have counted without this class).
  const int bio = KibDat.dicKursDaten.value(1).Summen.W1;
  for (int r = 0; r < w.SummenGrid()->rowCount(); ++r)
    if (w.SummenGrid()->cellText(r, "Kurs") == "Bio-1") {
      EXPECT_EQ(w.SummenGrid()->cellText(r, "W1").toInt(), bio + 1);
    }
}

TEST_F(KlassenWuensche, DoubledWishIsRefusedAndTheCellKeepsItsValue) {
  TFKursKlassenWuensche w("5a");
  const int r = Zeile(w, 100);  // W1 Bio-1, W2 F-1
  kibtest::DialogScript script({mrOk, mrOk});

  w.ZelleEingeben(r, 1, "Bio-1");

  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_TRUE(script.shown()[0].instruction.contains(U("doppelt gewünscht")));
  EXPECT_TRUE(script.shown()[1].instruction.endsWith(U("zurückgesetzt auf 'F-1'")));
  EXPECT_EQ(w.Grid()->cellText(r, "W2"), "F-1");
  EXPECT_FALSE(w.Modell().Geaendert);
}

TEST_F(KlassenWuensche, TypedValuesAreResolved) {
  const struct {
    int spalte;
    const char* text;
    const char* zelle;
  } cases[] = {
      {2, "bio-2", "Bio-2"},  // unique course pattern, any case
      {3, "2", "F-1"},        // "2" in "Zuw." takes the second wish
      {3, "3", ""},           // empty third wish: empty assignment
      {2, "", ""},
  };
  for (const auto& c : cases) {
    TFKursKlassenWuensche w("5a");
    const int r = Zeile(w, 100);
    w.ZelleEingeben(r, c.spalte, U(c.text));
    EXPECT_EQ(w.Grid()->cellText(r, QStringList{"W1", "W2", "W3", "ZW"}[c.spalte]), U(c.zelle)) << c.text;
  }
}

TEST_F(KlassenWuensche, AnUnknownCourseIsResetWithItsName) {
  TFKursKlassenWuensche w("5a");
  const int r = Zeile(w, 100);
  kibtest::DialogScript script({mrOk});
  w.ZelleEingeben(r, 0, "Kurs'X");
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, U("Ungültiger Eingabe!\r\rEingabe wird zurückgesetzt auf 'Bio-1'"));
  EXPECT_EQ(UngueltigeEingabeText("O'Neil"), U("Ungültiger Eingabe!\r\rEingabe wird zurückgesetzt auf 'O''Neil'"));
}

TEST_F(KlassenWuensche, FixedRowCannotBeChanged) {
  TFKursKlassenWuensche w("5a");
  const int r = Zeile(w, 101);  // fixed
  w.KursWaehler = [](const QString&, const QString&) { return QStringLiteral("5"); };
  w.ZelleEingeben(r, 0, "");
  w.ZelleDoppelKlick(r, 1);
  w.Grid()->setCurrentCell(r, "W1");
  w.Loeschen();  // no question
  EXPECT_EQ(w.Grid()->rowCount(), 2);
  EXPECT_EQ(w.Grid()->cellText(r, "W1"), "F-1");
  EXPECT_EQ(w.Grid()->cellText(r, "W2"), "");
  EXPECT_FALSE(w.Modell().Geaendert);
}

TEST_F(KlassenWuensche, LastRowCannotBeDeleted) {
  TFKursKlassenWuensche w("5a");
  w.Modell().Zeilen.removeAt(Zeile(w, 101));
  EXPECT_FALSE(w.Modell().KannLoeschen(0));
  w.Grid()->setCurrentCell(0, "W1");
  w.Loeschen();
  EXPECT_EQ(w.Modell().Zeilen.size(), 1);
}

TEST_F(KlassenWuensche, EscapeAfterAnEditAsksAndNoKeepsTheWindow) {
  kibtest::ModalHandler<TFKursKlassenWuensche> classWishes([this](TFKursKlassenWuensche& w) {
    w.show();
    const int r = Zeile(w, 100);
    w.ZelleEingeben(r, 2, "Bio-2");
    w.ZelleEingeben(r, 2, "Bio-2");  // a later no-op keeps the window changed
    {
      kibtest::DialogScript nein({mrNo});
      w.Abbrechen();
      EXPECT_TRUE(w.isVisible());
      EXPECT_EQ(nein.shown()[0].instruction, U("Dialog abbrechen - Kurswünsche NICHT speichern?"));
    }
    kibtest::DialogScript ja({mrYes});
    w.Abbrechen();
    EXPECT_FALSE(w.isVisible());
  });
  const auto vorher = KibDat.dicKlassenWuensche.size();
  EXPECT_FALSE(ShowKlassenWuenscheDialog("5a"));
  EXPECT_EQ(KibDat.dicKlassenWuensche.size(), vorher);
}

TEST_F(KlassenWuensche, SaveHandsBackTheRowsInGridOrder) {
  KibDat.Parameter.KursWahlenFarbModus = 1;
  kibtest::ModalHandler<TFKursKlassenWuensche> classWishes([this](TFKursKlassenWuensche& w) {
    const int r = Zeile(w, 100);
    w.Grid()->setCurrentCell(r, "W1");
    w.Verdoppeln();
    EXPECT_EQ(w.Grid()->rowCount(), 3);
    EXPECT_EQ(w.Grid()->cellText(r + 1, "Name"), U("Müller, Max"));
    w.ZelleEingeben(r + 1, 0, "F-1");
    {
      kibtest::DialogScript info({mrOk});
      w.Farbwahl();
    }
    kibtest::DialogScript ja({mrYes});
    w.Speichern();
  });
  EXPECT_TRUE(ShowKlassenWuenscheDialog("5a"));
  EXPECT_EQ(KibDat.Parameter.KursWahlenFarbModus, 1) << "the colour mode is put back";
  ASSERT_EQ(KibDat.dicKlassenWuensche.size(), 3);
  EXPECT_EQ(KibDat.dicKlassenWuensche.keys(), QList<int>({1, 2, 3}));
  const TKursWahl& zweite = KibDat.dicKlassenWuensche.value(2);
  EXPECT_EQ(zweite.Schueler.ID, 100);
  EXPECT_EQ(zweite.Wuensche.W1, 3);
  EXPECT_EQ(zweite.Schueler.ASDJahrgang, "05");
  EXPECT_FALSE(zweite.Fixiert);
  EXPECT_TRUE(KibDat.dicKlassenWuensche.value(3).Fixiert);
}

TEST_F(KlassenWuensche, DelInAnOpenEditorEmptiesTheCellUnlessFixed) {
  TFKursKlassenWuensche w("5a");
  w.show();
  w.activateWindow();
  QApplication::processEvents();
  for (const auto& [schueler, zelle] : {std::pair{100, ""}, std::pair{101, "F-1"}}) {
    const int r = Zeile(w, schueler);
    w.Grid()->setCurrentCell(r, "W1");
    QTableView* view = w.Grid()->view();
    view->setFocus();
    view->edit(view->currentIndex());
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr) << schueler;
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(editor, &del);
    view->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(w.Grid()->cellText(r, "W1"), U(zelle)) << schueler;
    EXPECT_EQ(w.Grid()->rowCount(), 2) << "no row is removed";
  }
}

TEST_F(KlassenWuensche, EditorButtonPutsTheChosenCourseIntoTheCheckedCell) {
  TFKursKlassenWuensche w("5a");
  w.show();
  w.activateWindow();
  QApplication::processEvents();
  QStringList gefragt;
  w.KursWaehler = [&](const QString& name, const QString& jg) {
    gefragt << name + "|" + jg;
    return QStringLiteral("1");  // Bio-1: already the first wish
  };
  const int r = Zeile(w, 100);
  w.Grid()->setCurrentCell(r, "W3");
  QTableView* view = w.Grid()->view();
  view->setFocus();
  view->edit(view->currentIndex());
  QApplication::processEvents();
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  QAction* knopf = editor->findChild<QAction*>("KursWaehlenKnopf");
  ASSERT_NE(knopf, nullptr);
  knopf->trigger();
  EXPECT_EQ(editor->text(), "Bio-1");
  kibtest::DialogScript script({mrOk, mrOk});  // doubled wish, then the reset
  view->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(gefragt, QStringList({"|05"}));
  EXPECT_EQ(script.shown().size(), 2);
  EXPECT_EQ(w.Grid()->cellText(r, "W3"), "");
}

// The caption shows the class with the hint under the mouse and falls back to
// the opening caption when the mouse leaves.
TEST_F(KlassenWuensche, CaptionFollowsTheHintUnderTheMouse) {
  TFKursKlassenWuensche w("5a");
  w.show();
  {
    kibtest::DialogScript info({mrOk});
    w.Farbwahl();
  }
  QAction* farbwahl = w.Aktion("Action_KursWahlenFarbigDarstellen");
  QToolBar* leiste = w.findChild<QToolBar*>();
  ASSERT_NE(leiste, nullptr);
  QWidget* knopf = leiste->widgetForAction(farbwahl);
  ASSERT_NE(knopf, nullptr);
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(knopf, &enter);
  EXPECT_EQ(w.windowTitle(), U("5a - Farbauswahl: ") + GetKursWahlenFarbModusText());
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(knopf, &leave);
  EXPECT_EQ(w.windowTitle(), U("5a: Eingabe der Kurswünsche"));
}

namespace {

// Runs every chooser window for real, modally, closed once its loop runs:
// with the row whose first cell is `wahl` chosen, or cancelled when `wahl`
// is empty.
class ModalerChooser {
 public:
  explicit ModalerChooser(QString wahl) : m_wahl(std::move(wahl)) {
    m_handler.emplace([this](TFAusWahl& w) {
      ++anzahl;
      tiefe = std::max(tiefe, ++m_offen);
      QTimer::singleShot(0, &w, [this, &w] {
        for (int r = 0; r < w.Tabelle().ZeilenAnzahl(); ++r)
          if (!m_wahl.isEmpty() && w.Tabelle().Zelle(r, 1).trimmed() == m_wahl) {
            w.SetAktuelleZeile(r);
            w.AuswahlUebernehmen();
            return;
          }
        w.Abbrechen();
      });
      w.exec();
      --m_offen;
    });
  }
  // At least one window came and none is open any more.
  bool closed() const { return anzahl > 0 && m_offen == 0; }
  int anzahl = 0;
  int tiefe = 0;

 private:
  QString m_wahl;
  int m_offen = 0;
  std::optional<kibtest::ModalHandler<TFAusWahl>> m_handler;
};

}  // namespace

// Esc outside a cell editor is the window's "Abbrechen": after a change it
// asks, and "Nein" keeps the window.
TEST_F(KlassenWuensche, EscapeOnTheGridAsks) {
  TFKursKlassenWuensche w("5a");
  w.show();
  w.ZelleEingeben(Zeile(w, 100), 3, "F-1");
  QTableView* view = w.Grid()->view();
  view->setFocus();
  kibtest::DialogScript script({mrNo});
  QTest::keyClick(view, Qt::Key_Escape);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, U("Dialog abbrechen - Kurswünsche NICHT speichern?"));
  EXPECT_TRUE(w.isVisible());
}

// A course chosen by double click is checked like a typed one, and the
// doubled-wish message names the course by its short name.
TEST_F(KlassenWuensche, ChosenAndTypedDoubledWishesAreRefusedByName) {
  TFKursKlassenWuensche w("5a");
  // Müller: W1 Bio-1, W2 F-1; the chooser answers Bio-1.
  const int r = Zeile(w, 100);
  w.KursWaehler = [](const QString&, const QString&) { return QStringLiteral("1"); };
  {
    kibtest::DialogScript script({mrOk});
    w.ZelleDoppelKlick(r, 1);
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, U("Der Kurs 'Bio-1' wurde doppelt gewünscht!"));
    EXPECT_EQ(w.Grid()->cellText(r, "W2"), "F-1");
    EXPECT_FALSE(w.Modell().Geaendert);
  }
  {
    kibtest::DialogScript script({mrOk, mrOk});
    w.ZelleEingeben(r, 2, "F-1");
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown()[0].instruction, U("Der Kurs 'F-1' wurde doppelt gewünscht!"));
  }
}

// "..." in an editor and a typed text that fits several courses open one
// real chooser each, never one inside the other; cancelled, the cell keeps
// its value, chosen, it takes the chosen course.
TEST_F(KlassenWuensche, EditorChooserOpensOnce) {
  struct Fall {
    bool knopf;
    const char* text;
    const char* wahl;
    const char* zelle;  // "Zuw." of Müller afterwards
  };
  for (const Fall& f : {Fall{true, "-1", "F-1", "F-1"}, Fall{true, "Bio-1", "", "Bio-1"},
                        Fall{false, "-1", "F-1", "F-1"}, Fall{false, "-1", "", "Bio-1"}}) {
    SCOPED_TRACE(std::string(f.knopf ? "button " : "typed ") + f.wahl);
    TFKursKlassenWuensche w("5a");
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    const int r = Zeile(w, 100);
    ModalerChooser chooser(U(f.wahl));
    kibtest::DialogScript script;
    w.Grid()->setCurrentCell(r, "ZW");
    QTableView* view = w.Grid()->view();
    view->setFocus();
    view->edit(view->currentIndex());
    QApplication::processEvents();
    QPointer<QLineEdit> editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor.data(), nullptr);
    editor->setText(U(f.text));
    if (f.knopf) {
      QAction* knopf = editor->findChild<QAction*>("KursWaehlenKnopf");
      ASSERT_NE(knopf, nullptr);
      knopf->trigger();
    } else {
      QTest::keyClick(editor, Qt::Key_Return);
    }
    // The button opens the chooser at once, Return on the window's next turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return chooser.closed(); }, 10000)) << "no chooser came and went";
    // Leaving the editor stores its text once the window has the focus back.
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    view->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.Grid()->cellText(r, "ZW") == U(f.zelle); }, 10000));
    EXPECT_EQ(chooser.anzahl, 1);
    EXPECT_EQ(chooser.tiefe, 1);
    EXPECT_EQ(w.Grid()->cellText(r, "ZW"), U(f.zelle));
  }
}
