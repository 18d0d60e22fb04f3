// The teaching-assignment window's exchange with Zenrol, driven through its
// actions on the tiny demo school: the pupil panel, the transfers and the
// difference list, with the pupils' rows in the demo Zenrol file prepared
// per test.
#include <QApplication>
#include <QMenu>

#include "teaching/LessonZenrolSync.h"
#include "tests/support/ModalScript.h"
#include "tests/teaching/LessonSyncFixture.h"
#include "tests/teaching/gui/DemoUVFixture.h"

namespace {

using namespace uvtest;
using lessontest::DeleteRows;
using lessontest::InsertRow;
using lessontest::Rows;

class LessonZenrolActions : public DemoUV {
 protected:
  void SetUp() override {
    DemoUV::SetUp();
    if (HasFatalFailure()) return;
    // Turning this on makes the window show the pupils' Zenrol rows, which the pupil panel and the
    // sync tests read.
    KibDat.UVParameter.ZeigeZenrolBelegung = true;
    ASSERT_EQ(KibDat.SchulDaten.Schuljahr, ds::kSchuljahr);
    ASSERT_EQ(KibDat.SchulDaten.Abschnitt, ds::kAbschnitt);
    // la holds 5a's section rows for the demo year and section, in the order that SetRows patterns
    // and the indices of RowsOf refer to.
    ASSERT_TRUE(ReadClassSectionRows(KibDat, "5a", ds::kSchuljahr, ds::kAbschnitt, QString(), la));
    // The tests index up to la[3], so at least four planning pupils are needed.
    ASSERT_GE(la.size(), 4) << "the demo class 5a has too few planning pupils";
  }

  // The lesson of 5a in the subject, as the window holds it.
  static tUnterricht Lesson(int fach) {
    for (const tUnterricht& u : KibDat.lstUV)
      if (u.Klasse == "5a" && u.Fach_ID == fach) return u;
    ADD_FAILURE() << "no lesson of 5a in subject " << fach;
    return tUnterricht{};
  }

  // The rows of the subject for the pupils of 5a, one character per pupil
  // in section-row order ('=' the lesson, 'x' the lesson with teacher BER,
  // '.' none); pupils beyond the pattern get `rest`.
  void SetRows(const tUnterricht& ud, const QString& muster, QChar rest) {
    // The variant differs from the lesson only in its teacher, BER, which makes the row count as a
    // different assignment.
    tUnterricht anders = ud;
    anders.Fachlehrer = "BER";
    for (int i = 0; i < la.size(); ++i) {
      // Deleting first makes each call replace the previous pattern. Any character other than '='
      // or 'x' leaves the pupil with no row. For example, "=x" with rest '.' gives pupil 0 the
      // lesson, pupil 1 the BER variant and every other pupil nothing.
      DeleteRows(la[i].ID, ud.Fach_ID);
      const QChar c = i < muster.size() ? muster[i] : rest;
      if (c == u'=') InsertRow(la[i].ID, ud);
      if (c == u'x') InsertRow(la[i].ID, anders);
    }
  }

  // The pupil grid's row of a pupil.
  static int PupilRow(TFUV* w, int schuelerID) {
    kib::KibGrid* g = w->SchuelerGrid();
    for (int r = 0; r < g->rowCount(); ++r) {
      // The "ID" column holds a position in lstSchuelerUV, not a pupil ID, so the position is
      // checked against the list size before the lookup. The function returns -1 when no row
      // matches.
      const int pos = g->cellText(r, "ID").toInt();
      if (pos < KibDat.lstSchuelerUV.size() && KibDat.lstSchuelerUV[pos].SD.ID == schuelerID) return r;
    }
    return -1;
  }
  // Only an exact pure-green background in column "#" counts, which marks a row equal to the
  // lesson.
  static bool Green(TFUV* w, int row) { return w->SchuelerGrid()->cellStyle(row, "#").background == QColor(0, 255, 0); }

  // One pupil's rows: "teacher|hours|ZK hours|report|course" per row.
  QStringList RowsOf(int i, int fach) const { return Rows(la[i].ID, fach); }

  QList<SectionRow> la;
};

TEST_F(LessonZenrolActions, PupilPanelMarksEqualRowsAndTransfersToMarkedPupilsOnly) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  SetRows(Lesson(d), "=x", u'.');
  // Teacher MEI, 4 hours, 2 hours for the additional teacher, on the report, no course.
  const QString gleich = "MEI|4|2|+|NULL";
  ASSERT_TRUE(w->GeheZuZelle("5a", "E"));
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  EXPECT_EQ(w->SchuelerPanel()->title(), "Aktuelle Zenrol-Belegung: Klasse: 5a / Fach: D");
  // The whole class: a pupil without a row has a row with an empty lesson.
  ASSERT_EQ(w->SchuelerGrid()->rowCount(), la.size());
  // Rows are looked up by pupil ID, because the grid's order need not follow the section-row
  // order.
  const int r0 = PupilRow(w, la[0].Schueler.ID), r1 = PupilRow(w, la[1].Schueler.ID);
  const int r2 = PupilRow(w, la[2].Schueler.ID), r3 = PupilRow(w, la[3].Schueler.ID);
  ASSERT_TRUE(r0 >= 0 && r1 >= 0 && r2 >= 0 && r3 >= 0);
  EXPECT_EQ(w->SchuelerGrid()->cellText(r0, "LK"), "MEI");
  EXPECT_EQ(w->SchuelerGrid()->cellText(r1, "LK"), "BER");
  for (const char* spalte : {"LK", "WS.", "ZWS.", "Z.", "E."})
    EXPECT_EQ(w->SchuelerGrid()->cellText(r2, spalte), "") << spalte;
  EXPECT_TRUE(Green(w, r0));
  EXPECT_FALSE(Green(w, r1));
  EXPECT_FALSE(Green(w, r2));

  // Marked pupils: a right click offers the transfers.
  w->SchuelerGrid()->selectSourceRows({r2, r3});
  // The right click is emitted directly on the grid. The menu opens as the active popup and is
  // closed again before the action runs.
  emit w->SchuelerGrid()->cellRightClicked(r2, "Name", w->mapToGlobal(QPoint(20, 20)));
  auto* menue = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(menue);
  EXPECT_EQ(menue->objectName(), "SchuelerKontextMenue");
  QStringList eintraege;
  for (QAction* a : menue->actions()) eintraege << a->text();
  EXPECT_EQ(eintraege, QStringList({QString::fromUtf8("Unterricht auf markierte Schüler übertragen"),
                                    QString::fromUtf8("Unterrichtsverteilung der Klasse auf markierte Schüler "
                                                      "übertragen")}));
  menue->close();

  kibtest::DialogScript script({mrYes});
  w->Aktion("Action_Unterricht2ZenrolSchueler")->trigger();
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, QString::fromUtf8("Den markierten Unterricht auf 2 Schüler übertragen?"));
  // Pupil 0 already had the lesson, pupil 1 was not marked and keeps BER, and pupils 2 and 3
  // receive it.
  EXPECT_EQ(RowsOf(0, d), QStringList{gleich});
  EXPECT_EQ(RowsOf(1, d), QStringList{"BER|4|2|+|NULL"});
  EXPECT_EQ(RowsOf(2, d), QStringList{gleich});
  EXPECT_EQ(RowsOf(3, d), QStringList{gleich});
  for (int i = 4; i < la.size(); ++i) EXPECT_TRUE(RowsOf(i, d).isEmpty()) << i;
  // The panel is read again: the two pupils now have the lesson.
  EXPECT_TRUE(Green(w, PupilRow(w, la[2].Schueler.ID)));
  EXPECT_TRUE(Green(w, PupilRow(w, la[3].Schueler.ID)));
  EXPECT_FALSE(Green(w, PupilRow(w, la[1].Schueler.ID)));
}

TEST_F(LessonZenrolActions, DifferenceListOfAClass) {
  const struct {
    const char* d;
    const char* e;
    QStringList zeilen;  // empty: no differences
  } cases[] = {
      {"", "", {}},
      {"x",
       "=.",
       {"1 — Fachzuweisung unterschiedlich — D — Lehrkraft",
        "2 — Fach nicht gefunden — E — Fach ist dem "
        "Schüler nicht zugewiesen"}},
  };
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  for (const auto& c : cases) {
    SetRows(Lesson(d), c.d, u'=');
    SetRows(Lesson(e), c.e, u'=');
    ASSERT_TRUE(w->GeheZuZelle("5a", "E"));
    QString titel, kopf;
    QStringList zeilen;
    kibtest::ModalHandler<TFAusWahl> chooser([&](TFAusWahl& f) {
      titel = f.windowTitle();
      for (int s = 1; s <= f.Tabelle().SpaltenAnzahl(); ++s) kopf += f.Tabelle().Kopf(s) + ";";
      for (int z = 0; z < f.Tabelle().ListenAnzahl(); ++z) zeilen << f.Tabelle().Eintrag(z);
      f.Abbrechen();
    });
    kibtest::DialogScript script({mrYes});
    // When no differences are expected, an extra OK is needed for the "Keine Unterschiede
    // gefunden!" message.
    if (c.zeilen.isEmpty()) script.answer(mrOk);
    w->Aktion("Action_ZeigeKlassenUVUnterschiede")->trigger();
    chooser.restore();
    ASSERT_GE(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, "Die UV der Klasse '5a' mit den Zenrol - Zuweisungen vergleichen?");
    if (c.zeilen.isEmpty()) {
      ASSERT_EQ(script.shown().size(), 2);
      EXPECT_EQ(script.shown()[1].instruction, "Keine Unterschiede gefunden!");
      EXPECT_TRUE(titel.isEmpty());
      continue;
    }
    EXPECT_EQ(script.shown().size(), 1);
    EXPECT_EQ(titel, "5a: UV-Unterschiede");
    EXPECT_EQ(kopf, QString::fromUtf8("Name;Unterschied;Fach;Erläuterungen;"));
    QStringList erwartet;
    for (const QString& z : c.zeilen) {
      // The leading digit is a 1-based index into la. It is replaced by the pupil's first and last
      // name, and the rest of the line is kept.
      const SectionRow& s = la[z.left(1).toInt() - 1];
      erwartet << s.Schueler.Vorname + " " + s.Schueler.Nachname + z.mid(1);
    }
    EXPECT_EQ(zeilen, erwartet);
  }
}

TEST_F(LessonZenrolActions, SyncOneLessonReportsItsCounts) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  SetRows(Lesson(d), "=x", u'.');
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  kibtest::DialogScript script({mrYes, mrOk});
  w->Aktion("Action_SyncUnterrichtMitZenrol")->trigger();
  ASSERT_EQ(script.shown().size(), 2);
  EXPECT_EQ(script.shown()[0].instruction, "Unterricht mit Zenrol abgleichen:\rKlasse: 5a, Fach: " + GetFachBezByID(d) +
                                               ", LK: MEI\r\rVorhandenen Unterricht ggf. ersetzen?");
  EXPECT_EQ(script.shown()[1].title, "Datenabgleich");
  EXPECT_EQ(script.shown()[1].instruction, "Unterricht mit Zenrol abgeglichen:\r\r");
  const int n = static_cast<int>(la.size());
  // Pattern "=x": pupil 0 already has the lesson (1), pupil 1's BER row is replaced (1), and the
  // other n - 2 pupils are assigned.
  EXPECT_EQ(script.shown()[1].content,
            "Zuweisungen: " + QString::number(n - 2) + "\rBereits vorhanden: 1\rErsetzungen: 1");
  for (int i = 0; i < n; ++i) EXPECT_EQ(RowsOf(i, d), QStringList{"MEI|4|2|+|NULL"}) << i;
  // The cell is redrawn with the lesson's new number of pupils.
  EXPECT_EQ(w->UnterrichtGrid()->cellText(0, "A."), QString::number(n));
}

TEST_F(LessonZenrolActions, SyncOfTheShownPlanAddsUpItsLessons) {
  // Only 5a is shown: the lessons of the other classes stay out.
  TFUV* w = Oeffne("D;E;", "5a;");
  ASSERT_TRUE(w);
  SetRows(Lesson(d), "=", u'.');
  SetRows(Lesson(e), ".x", u'.');
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  kibtest::DialogScript script({mrYes, mrYes, mrOk});
  w->Aktion("Action_SyncUVMitZenrol")->trigger();
  ASSERT_EQ(script.shown().size(), 3);
  EXPECT_EQ(script.shown()[0].instruction, "Alle angezeigten Klassenunterrichte mit Zenrol abgleichen?");
  EXPECT_EQ(script.shown()[1].instruction, "Unterricht mit Zenrol abgleichen: Vorhandene Unterrichte ggf. ersetzen?");
  EXPECT_EQ(script.shown()[2].title, "Abgleichergebnis");
  EXPECT_EQ(script.shown()[2].instruction, "Unterricht mit Zenrol abgeglichen - Insgesamt: ");
  const int n = static_cast<int>(la.size());
  // D "=" gives n - 1 new assignments and 1 already present. E ".x" gives 1 replacement for pupil
  // 1 and n - 1 new assignments. That makes (n - 1) + (n - 1) = 2n - 2 assignments.
  EXPECT_EQ(script.shown()[2].content,
            "Zuweisungen: " + QString::number(2 * n - 2) + "\rBereits vorhanden: 1\rErsetzungen: 1");
  EXPECT_EQ(RowsOf(1, e), QStringList{"SCH|3|NULL|+|NULL"});
  EXPECT_EQ(w->UnterrichtGrid()->cellText(0, "A."), QString::number(n));
}

// A lesson holding hours no week can hold (as an older import left them) is
// named in the result and nothing of it reaches Zenrol; the others are
// written.
TEST_F(LessonZenrolActions, SyncOfTheShownPlanNamesALessonOfImpossibleHours) {
  TFUV* w = Oeffne("D;E;", "5a;");
  ASSERT_TRUE(w);
  SetRows(Lesson(d), "", u'.');
  SetRows(Lesson(e), "", u'.');
  // Only the in-memory lesson gets 150 hours. The copy taken next reflects this.
  for (tUnterricht& u : KibDat.lstUV)
    if (u.Klasse == "5a" && u.Fach_ID == e) u.Wochenstunden = 150;
  const tUnterricht falsch = Lesson(e);
  ASSERT_TRUE(w->GeheZuZelle("5a", "D"));
  kibtest::DialogScript script({mrYes, mrYes, mrOk});
  w->Aktion("Action_SyncUVMitZenrol")->trigger();
  ASSERT_EQ(script.shown().size(), 3);
  EXPECT_EQ(script.shown()[2].title, "Abgleichergebnis");
  EXPECT_EQ(script.shown()[2].icon, kib::TaskIcon::Warning);
  const int n = static_cast<int>(la.size());
  EXPECT_EQ(script.shown()[2].content,
            "Zuweisungen: " + QString::number(n) +
                "\rBereits vorhanden: 0\rErsetzungen: 0\r\rUnterricht mit ungültigen Wochenstunden wird nicht "
                "übertragen:\rKlasse: 5a, Fach: " +
                GetFachBezByID(e) + ", LK: " + falsch.Fachlehrer + ": Wochenstunden 150 ungültig (erlaubt: 0 bis 99)");
  // Every pupil ends with one D row and no E row: the D lesson was written in full and the E
  // lesson not at all.
  for (int i = 0; i < n; ++i) {
    EXPECT_TRUE(RowsOf(i, e).isEmpty()) << i;
    EXPECT_EQ(RowsOf(i, d).size(), 1) << i;
  }
}

}  // namespace
