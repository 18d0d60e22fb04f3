// The pupil-course matrix: the save plan of a row as a table of cases, and
// the window on the small planning file from building to "Speichern".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStatusTipEvent>
#include <QTableView>
#include <QTest>

#include "core/base/Messages.h"
#include "core/store/CourseCounters.h"
#include "platform/Dataset.h"
#include "platform/KibGrid.h"
#include "tests/core/store/CoursePlanFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "ui/ChooserWindow.h"
#include "workspace/dialogs/PupilCourseMatrix.h"

using namespace kurstest;

namespace {

// Columns: A (7, WP), B (8, WP), C (9, DK).
QList<TSKSpalte> Spalten() { return {{7, "A", "WP", false}, {8, "B", "WP", false}, {9, "C", "DK", true}}; }

// A cell as loaded from the database: choice ID, stored kind and the mark now shown. Neu sets only
// the mark and leaves the load fields at their defaults.
TSKZelle Geladen(int id, const QString& ka, const QString& marke) {
  TSKZelle z;
  z.LadeID = id;
  z.LadeKA = ka;
  z.Marke = marke;
  return z;
}
TSKZelle Neu(const QString& marke) {
  TSKZelle z;
  z.Marke = marke;
  return z;
}

// One call per entry as "Modus ID KursArt KursID", with "-" for an empty kind, e.g. "+ -1 X 7".
QString Plan(const QList<TSKAufruf>& plan) {
  QStringList out;
  for (const TSKAufruf& a : plan)
    out << QStringLiteral("%1 %2 %3 %4")
               .arg(a.Modus)
               .arg(a.ID)
               .arg(a.KursArt.isEmpty() ? "-" : a.KursArt)
               .arg(a.KursID);
  return out.join(", ");
}

}  // namespace

// A move within a row reuses the loaded choice: removing A (ID 11) and marking B gives one edit "e
// 11 X 8" rather than a delete and an insert. A second removed cell without a new mark becomes a
// delete such as "- 12 - 9". A cell removed and set back to its mark, or a DK cell still showing
// its stored kind, plans nothing.
TEST(SchuelerKursePlan, RowCellsBecomeTheRightCalls) {
  const struct {
    const char* fall;
    QVector<TSKZelle> zellen;
    const char* plan;
  } cases[] = {
      {"new pupil, X", {Neu("X"), {}, {}}, "+ -1 X 7"},
      {"remove A, assign B", {Geladen(11, "WP", ""), Neu("X"), {}}, "e 11 X 8"},
      {"remove two, add one", {Geladen(11, "WP", ""), Neu("X"), Geladen(12, "E", "")}, "e 11 X 8, - 12 - 9"},
      {"remove and set again", {Geladen(11, "WP", "X"), {}, {}}, ""},
      {"DK loaded E set to G", {{}, {}, Geladen(12, "E", "G")}, "e 12 G 9"},
      {"DK untouched with kind DK", {{}, {}, Geladen(12, "DK", "DK")}, ""},
      {"removed only", {{}, Geladen(11, "WP", ""), {}}, "- 11 - 8"},
  };
  for (const auto& c : cases) {
    TSKZeile zeile;
    zeile.SchuelerID = 100;
    zeile.Zellen = c.zellen;
    // The columns supply the course IDs: A is 7, B is 8 and C is 9, which is why the plans end in
    // 7, 8 or 9.
    EXPECT_EQ(Plan(SpeicherPlanZeile(zeile, Spalten())), QString::fromUtf8(c.plan)) << c.fall;
    // Repeating the call on the same row must plan nothing, so the first call is expected to leave
    // the row matching what it planned.
    EXPECT_TRUE(SpeicherPlanZeile(zeile, Spalten()).isEmpty()) << c.fall << ": a second plan writes nothing again";
  }
}

// The fourth argument of Zuweisen is the single-assignment switch.
TEST(SchuelerKurseModell, MarksFollowTheColumnKind) {
  TSchuelerKurseModell m;
  m.Spalten = Spalten();
  TSKZeile z;
  z.Zellen.resize(3);
  z.Zellen[2] = Geladen(12, "DK", "DK");
  m.Zeilen << z;
  EXPECT_FALSE(m.Zuweisen(0, 0, "E", false)) << "E only in a DK column";
  EXPECT_FALSE(m.Zuweisen(0, 2, "X", false)) << "X never in a DK column";
  EXPECT_FALSE(m.Zuweisen(0, 2, "G", false)) << "a marked cell must be removed first";
  EXPECT_EQ(m.Summe(2), 1) << "a loaded DK cell counts whatever its kind";
  EXPECT_FALSE(m.Umschalten(0, 2)) << "no double click in a DK column";
  EXPECT_TRUE(m.Zuweisen(0, 0, "X", false));
  // Single assignment to column 1 clears the row's other marks: the X just set in column 0 and the
  // loaded DK in column 2 both drop out, so both sums become 0.
  EXPECT_TRUE(m.Zuweisen(0, 1, "X", true)) << "single assignment";
  EXPECT_EQ(m.Summe(0), 0);
  EXPECT_EQ(m.Summe(2), 0);
  EXPECT_EQ(m.Text(0, 1), "X");
}

namespace {

class Matrix : public KursPlan {
 protected:
  void SetUp() override {
    KursPlan::SetUp();
    // The matrix reads the choices from qryKursWahlen, ordered by ID.
    ASSERT_TRUE(dm.OpenQryKib("SELECT * FROM KursWahlen", {}, "ORDER BY ID", dm.qryKursWahlen));
    // Fills the course counters without the statistics; the header counts of the matrix are
    // expected from them.
    ZaehleKursSummen(false, QString());
  }
  void TearDown() override { KursPlan::TearDown(); }
};

}  // namespace

// One row per pupil, sorted by class, last name and first name; "7c Neu Nina" is expected twice.
// The columns are sorted by short name. A column header holds three "\n"-separated lines beginning
// with the short name and the kind.
TEST_F(Matrix, BuildsOneRowPerProfilePupilSorted) {
  TFSchuelerKurse w(dm.qryKursWahlen);
  TSchuelerKurseModell& m = w.Modell();
  QStringList namen;
  for (const TSKZeile& z : m.Zeilen) namen << z.Klasse + " " + z.Nachname + " " + z.Vorname;
  EXPECT_EQ(namen, QStringList({U("5a Müller Max"), U("5a Schmidt Lea"), U("6b Klein Tom"), U("6b Özdemir Ida"),
                                U("7c Berg Ole"), U("7c Neu Nina"), U("7c Neu Nina")}));
  QStringList kurse;
  for (const TSKSpalte& s : m.Spalten) kurse << s.KurzBez;
  EXPECT_EQ(kurse, QStringList({"Bio-1", "Bio-2", "E-LK", "F-1", "M-E"}));
  const int oezdemir = m.ZeileVonSchueler(102);
  // A DK cell shows the pupil's stored kind (G here) rather than a fixed mark.
  EXPECT_EQ(m.Text(oezdemir, m.SpalteVonKurs(2)), "G") << "DK column shows the stored kind";
  EXPECT_EQ(m.Text(oezdemir, m.SpalteVonKurs(5)), "X");
  EXPECT_EQ(w.Grid()->headerText(TFSchuelerKurse::SpaltenKey(m.SpalteVonKurs(5))), "Bio-2\nWP\n1");
}

// Pupil 100 goes from Bio-1 (course 1) to F-1 (course 3). After the save his choice row 1 is
// expected to carry ZW 3 and the row count to stay the same: the existing choice is edited,
// nothing is deleted or inserted. mrYes answers the save question.
TEST_F(Matrix, MovingAPupilEditsTheExistingChoice) {
  TFSchuelerKurse w(dm.qryKursWahlen);
  TSchuelerKurseModell& m = w.Modell();
  const int r = m.ZeileVonSchueler(100);  // choice 1, assigned to Bio-1
  const int bio = m.SpalteVonKurs(1), franz = m.SpalteVonKurs(3);
  EXPECT_TRUE(w.Taste(r, bio, Qt::Key_Delete));
  EXPECT_TRUE(w.Taste(r, franz, Qt::Key_X));
  EXPECT_EQ(w.Grid()->headerText(TFSchuelerKurse::SpaltenKey(franz)), "F-1\nWP\n1");
  const int zeilen = Wert("SELECT COUNT(*) FROM KursWahlen").toInt();
  kibtest::DialogScript script({mrYes});

  w.Speichern();

  EXPECT_EQ(w.Ergebnis(), mrOk);
  EXPECT_EQ(Wert("SELECT ZW FROM KursWahlen WHERE ID = 1").toInt(), 3);
  EXPECT_EQ(Wert("SELECT COUNT(*) FROM KursWahlen").toInt(), zeilen);
  EXPECT_EQ(Protokoll().last(), U("Kurswahlen - Zuweisung ändern [F-1, X]: 5a, Müller, Max"));
  // The group process must be finished once the save returns.
  EXPECT_FALSE(GruppenProzessAktiv());
}

// The database ends the transaction in the middle of the save (as on a
// full disk): the calls after it are not made outside the transaction,
// nothing is stored, the message says so and the window stays open with
// the user's marks.
TEST_F(Matrix, ASaveTheDatabaseEndedStoresNothingAndKeepsTheWindowOpen) {
  // Any insert raises ROLLBACK, which ends the whole transaction, not just the failing statement.
  // The dump taken before is the state everything must return to.
  db().exec("CREATE TRIGGER voll BEFORE INSERT ON KursWahlen BEGIN SELECT RAISE(ROLLBACK, 'voll'); END");
  const QString vorher = Dump("KursWahlen");
  TFSchuelerKurse w(dm.qryKursWahlen);
  TSchuelerKurseModell& m = w.Modell();
  const int mueller = m.ZeileVonSchueler(100), berg = m.ZeileVonSchueler(106);
  // The order matters: the update runs before the failing insert, so its effect must be undone
  // too, and the third change comes after the rollback.
  EXPECT_TRUE(w.Taste(mueller, m.SpalteVonKurs(1), Qt::Key_Delete));  // an update first: Bio-1 goes
  w.DoppelKlick(berg, m.SpalteVonKurs(4));                            // then an insert, which fails
  w.DoppelKlick(m.ZeileVonSchueler(103), m.SpalteVonKurs(3));         // and one more after it
  kibtest::DialogScript script({mrYes, mrOk, mrOk});                  // the question, the failed insert, nothing saved

  w.Speichern();

  EXPECT_EQ(Dump("KursWahlen"), vorher);
  EXPECT_NE(w.Ergebnis(), mrOk);
  ASSERT_EQ(script.shown().size(), 3);
  EXPECT_TRUE(script.shown()[2].instruction.contains(U("nichts gespeichert")))
      << script.shown()[2].instruction.toStdString();
  // Geaendert stays set, so leaving the window would still ask. No log line may name Müller, whose
  // update was rolled back.
  EXPECT_EQ(m.Text(berg, m.SpalteVonKurs(4)), "X") << "the marks stay";
  EXPECT_TRUE(m.Geaendert);
  for (const QString& zeile : Protokoll()) EXPECT_FALSE(zeile.contains(U("Müller"))) << zeile.toStdString();
  EXPECT_FALSE(GruppenProzessAktiv());
}

// Berg (106) is double-clicked into E-LK (course 4) as a new choice. Özdemir's M-E cell (course 2)
// holds the loaded kind G, so G is taken but changes nothing. Space is expected to clear the cell
// so that E can be set. After saving, choice 3 carries kind E.
TEST_F(Matrix, NewPupilAndDifferentiationKind) {
  TFSchuelerKurse w(dm.qryKursWahlen);
  TSchuelerKurseModell& m = w.Modell();
  const int berg = m.ZeileVonSchueler(106), oezdemir = m.ZeileVonSchueler(102);
  const int elk = m.SpalteVonKurs(4), me = m.SpalteVonKurs(2);
  w.DoppelKlick(berg, elk);
  EXPECT_TRUE(w.Taste(oezdemir, me, Qt::Key_G)) << "the key is taken";
  EXPECT_EQ(m.Text(oezdemir, me), "G") << "still the loaded mark: G must be removed first";
  w.Taste(oezdemir, me, Qt::Key_Space);
  w.Taste(oezdemir, me, Qt::Key_E);
  kibtest::DialogScript script({mrYes});
  w.Speichern();
  EXPECT_EQ(Wert("SELECT COUNT(*) FROM KursWahlen WHERE Schueler_ID = 106 AND ZW = 4").toInt(), 1);
  EXPECT_EQ(Wert("SELECT KursArt FROM KursWahlen WHERE ID = 3").toString(), "E");
}

TEST_F(Matrix, LeavingAChangedMatrixAsksAndWritesNothing) {
  const QString vorher = Dump("KursWahlen");
  kibtest::ModalHandler<TFSchuelerKurse> matrix([](TFSchuelerKurse& w) {
    w.show();
    // Row 0 and column 0 are Müller and Bio-1 in the sorted matrix.
    w.Taste(0, 0, Qt::Key_Delete);  // Müller leaves Bio-1
    {
      // Each script lives in its own block, so "Nein" answers only the first Abbrechen and "Ja"
      // the second.
      kibtest::DialogScript nein({mrNo});
      w.Abbrechen();
      EXPECT_TRUE(w.isVisible());
    }
    kibtest::DialogScript ja({mrYes});
    w.Abbrechen();
    EXPECT_FALSE(w.isVisible());
  });
  // The window is expected to close without saving, so the call returns false and the table is
  // unchanged.
  EXPECT_FALSE(ShowSchuelerKurse(&dm.qryKursWahlen));
  EXPECT_EQ(Dump("KursWahlen"), vorher);
}

TEST_F(Matrix, NoCourseNoMatrix) {
  // Without course data the matrix is expected not to open at all. It only shows the message
  // answered by mrOk and returns false.
  KibDat.dicKursDaten.clear();
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(ShowSchuelerKurse(&dm.qryKursWahlen));
  EXPECT_EQ(script.shown()[0].instruction, U("Es können keine Kurse zugewiesen werden!"));
}

TEST_F(Matrix, ChosenCoursesAreTheVisibleColumns) {
  TFSchuelerKurse w(dm.qryKursWahlen);
  // Marks the rows whose second cell, trimmed, is Bio-1 or F-1, then takes the choice.
  kibtest::ModalHandler<TFAusWahl> chooser([](TFAusWahl& a) {
    EXPECT_EQ(a.windowTitle(), U("Kurse(n) wählen"));
    for (int r = 0; r < a.Tabelle().ZeilenAnzahl(); ++r) {
      const QString kurs = a.Tabelle().Zelle(r, 1).trimmed();
      a.SetMarkiert(r, kurs == "Bio-1" || kurs == "F-1");
    }
    a.AuswahlUebernehmen();
  });
  w.SichtbareKursspaltenWaehlen();
  chooser.restore();
  // The chosen short names are stored ";"-terminated, in column order.
  EXPECT_EQ(w.SichtbareKurse, "Bio-1;F-1;");
  QStringList sichtbar;
  for (int c = 0; c < w.Modell().Spalten.size(); ++c)
    if (!w.Grid()->isColumnHidden(TFSchuelerKurse::SpaltenKey(c))) sichtbar << w.Modell().Spalten[c].KurzBez;
  EXPECT_EQ(sichtbar, QStringList({"Bio-1", "F-1"}));
  // The ID column stays hidden whatever is chosen.
  EXPECT_TRUE(w.Grid()->isColumnHidden("ID"));
}

// The caption follows the hint under the mouse: check boxes, the course
// headers (several lines, shown on one) and the window's own hint title.
TEST_F(Matrix, CaptionShowsTheHintUnderTheMouse) {
  TFSchuelerKurse w(dm.qryKursWahlen);
  w.resize(900, 500);
  w.show();
  EXPECT_EQ(w.windowTitle(), "Kurszuweisungen");

  // The check box is found by its text.
  QCheckBox* einzel = nullptr;
  for (QCheckBox* b : w.findChildren<QCheckBox*>())
    if (b->text() == "Einzelzuweisung") einzel = b;
  ASSERT_NE(einzel, nullptr);
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(einzel, &enter);
  EXPECT_EQ(w.windowTitle(), U("Kurszuweisungen - Nur jeweils ein Kurs der Liste kann zugewiesen werden"));
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(einzel, &leave);
  EXPECT_EQ(w.windowTitle(), "Kurszuweisungen") << "no hint, no dash";

  // A status tip equal to the plain title must not produce "Kurszuweisungen - Kurszuweisungen".
  QStatusTipEvent titel(U("Kurszuweisungen"));
  QCoreApplication::sendEvent(&w, &titel);
  EXPECT_EQ(w.windowTitle(), "Kurszuweisungen") << "the hint title is not repeated";

  QTableView* view = w.Grid()->view();
  QHeaderView* kopf = view->horizontalHeader();
  const int spalte = w.Grid()->columnIndex(TFSchuelerKurse::SpaltenKey(w.Modell().SpalteVonKurs(1)));
  ASSERT_GE(spalte, 0);
  // Two pixels into the Bio-1 section, so the point lies inside it and not on its left border.
  const QPoint pos(kopf->sectionViewportPosition(spalte) + 2, 2);
  QHelpEvent tip(QEvent::ToolTip, pos, kopf->viewport()->mapToGlobal(pos));
  QCoreApplication::sendEvent(kopf->viewport(), &tip);
  // The header hint has several lines separated by "\r" (see the limits test below). The caption
  // is expected to show them on one line without any "\r".
  EXPECT_TRUE(w.windowTitle().startsWith(U("Kurszuweisungen - Kursbez.: Bio-1 Kursart: ")));
  EXPECT_FALSE(w.windowTitle().contains(u'\r'));
}

// Esc outside a cell editor is the window's "Abbrechen": after a change it
// asks, and "Nein" keeps the window.
TEST_F(Matrix, EscapeAsksAfterAChange) {
  // Delete on row 0 makes the matrix changed, which is what triggers the question.
  TFSchuelerKurse w(dm.qryKursWahlen);
  w.show();
  w.Taste(0, 0, Qt::Key_Delete);
  QTableView* view = w.Grid()->view();
  // The focus is on the view and no cell editor is open, so Esc reaches the window.
  view->setFocus();
  kibtest::DialogScript script({mrNo});
  QTest::keyClick(view, Qt::Key_Escape);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, U("Dialog abbrechen - Kurszuweisungen NICHT speichern?"));
  EXPECT_TRUE(w.isVisible());
}

// The fixed column "Klasse" is no course: a double click or X on a class
// cell assigns nothing, and it wears no course colour.
TEST_F(Matrix, ClassColumnIsNoCourse) {
  // Colour mode 1 switches on course colours, so a coloured class cell would show; the mode is
  // reset to 0 at the end.
  KibDat.Parameter.KursWahlenFarbModus = 1;
  TFSchuelerKurse w(dm.qryKursWahlen);
  w.show();
  TSchuelerKurseModell& m = w.Modell();
  // A row with no assignment, so any mark set by mistake would show up in the comparison.
  const int r = m.ZeileVonSchueler(101);  // Schmidt: no assignment
  QStringList vorher;
  for (int c = 0; c < m.Spalten.size(); ++c) vorher << m.Text(r, c);
  // The double-click signal is emitted directly with the "Klasse" column key, then X is pressed
  // with that cell current.
  emit w.Grid()->cellDoubleClicked(r, "Klasse");
  w.Grid()->setCurrentCell(r, "Klasse");
  w.Grid()->view()->setFocus();
  QTest::keyClick(w.Grid()->view(), Qt::Key_X);
  QStringList nachher;
  for (int c = 0; c < m.Spalten.size(); ++c) nachher << m.Text(r, c);
  EXPECT_EQ(nachher, vorher);
  EXPECT_FALSE(m.Geaendert);
  // An invalid background means no colour was set on the class cell.
  EXPECT_FALSE(w.Grid()->cellStyle(r, "Klasse").background.isValid());
  KibDat.Parameter.KursWahlenFarbModus = 0;
}

// A short name holding ";" is a course like any other in the column choice.
TEST_F(Matrix, CourseNameWithSemicolonCanBeChosen) {
  // Course 9 with the short name "A;B" is added, then the containers are reloaded so the matrix
  // builds a column for it.
  db().exec(
      "INSERT INTO Kurse (ID, KurzBez, KursArt, Fach_ID, FachKrz, ASDJahrgang, Jahrgang_ID, Sichtbar, "
      "Fortschreibungsart, AufZeugnis, Farbe) VALUES (9, 'A;B', 'WP', 10, 'BI', '05', 1, '+', 'N', 1, 255)");
  KibDat.ClearContainers();
  Laden();
  TFSchuelerKurse w(dm.qryKursWahlen);
  ASSERT_GE(w.Modell().SpalteVonKurs(9), 0);
  // The visible courses are kept as a ";"-separated list, so "A;B" must still select only its own
  // column and not be split into "A" and "B".
  kibtest::ModalHandler<TFAusWahl> chooser([](TFAusWahl& a) {
    for (int r = 0; r < a.Tabelle().ZeilenAnzahl(); ++r) a.SetMarkiert(r, a.Tabelle().Zelle(r, 1).trimmed() == "A;B");
    a.AuswahlUebernehmen();
  });
  w.SichtbareKursspaltenWaehlen();
  chooser.restore();
  QStringList sichtbar;
  for (int c = 0; c < w.Modell().Spalten.size(); ++c)
    if (!w.Grid()->isColumnHidden(TFSchuelerKurse::SpaltenKey(c))) sichtbar << w.Modell().Spalten[c].KurzBez;
  EXPECT_EQ(sichtbar, QStringList({"A;B"}));
}

// Rows sort in German order, empty course limits show empty in the hint,
// and F11 saves from any control of the window.
TEST_F(Matrix, GermanOrderEmptyLimitsAndF11) {
  // Two pupils whose names differ in the second letter: "ö" against "r". Plain code-point order
  // would put Krüger first ("r" is below "ö"). German order treats "ö" like "o", so Köhler must
  // come first.
  db().exec(QString::fromUtf8(
      "INSERT INTO Schueler (ID, Klasse, Nachname, Vorname, Geschlecht, Geburtsdatum, ASDJahrgang, Jahrgang, Status) "
      "VALUES (110, '5a', 'Krüger', 'Kai', '3', '01.01.2015', '05', 1, 2),"
      " (111, '5a', 'Köhler', 'Kim', '4', '01.01.2015', '05', 1, 2)"));
  KibDat.ClearContainers();
  Laden();
  TFSchuelerKurse w(dm.qryKursWahlen);
  EXPECT_LT(w.Modell().ZeileVonSchueler(111), w.Modell().ZeileVonSchueler(110)) << "Koehler before Krueger";

  const int spalte = w.Grid()->columnIndex(TFSchuelerKurse::SpaltenKey(w.Modell().SpalteVonKurs(1)));
  const QString hinweis = w.Grid()->view()->model()->headerData(spalte, Qt::Horizontal, Qt::ToolTipRole).toString();
  // Bio-1 has no course limits, so the header hint is expected to show "min:" and "max:" with
  // nothing after them before the "\r".
  EXPECT_TRUE(hinweis.contains(U("min: \r"))) << hinweis.toStdString();
  EXPECT_TRUE(hinweis.contains(U("max: \r"))) << hinweis.toStdString();

  w.show();
  w.activateWindow();
  // Focus is put on the check box to show that F11 saves from a control other than the grid; mrNo
  // declines the save question.
  w.Einzelzuweisung()->setFocus();
  QCoreApplication::processEvents();
  kibtest::DialogScript script({mrNo});
  QTest::keyClick(w.Einzelzuweisung(), Qt::Key_F11);
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, U("Kurszuordnungen speichern?"));
}
