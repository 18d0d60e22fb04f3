// The optimisation window on the small planning file: the working set in
// both grids, the editing rules, what it hands to the run, saving and what
// it says about it, backups, the colour mode, the busy guard and the clock.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/planning/Lookups.h"
#include "core/state/KibDat.h"
#include "optimisation/gui/OptimisationWindow.h"
#include "platform/KibGrid.h"
#include "tests/core/store/CoursePlanFixture.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "tests/support/OtherProgram.h"
#include "ui/ChooserWindow.h"
#include "ui/StatusBarPanels.h"

using namespace kurstest;

namespace {

// Fixture on top of the course-plan fixture: it points the global KibDat paths at a temporary
// archive and the fixture's database, turns on wish mode, sets every course's limits to 2 and 10,
// and loads the data, so each test starts from the same choices and courses. Only the five fields
// kept in bak are restored afterwards; a test that changes any other KibDat field must put it back
// itself.
class Optimierungsfenster : public KursPlan {
 protected:
  // The Min/Max update runs before Laden(), so the loaded course data already carries 2 and 10;
  // the size-limit test expects those values as its starting point.
  void SetUp() override {
    KursPlan::SetUp();
    ASSERT_TRUE(archiv.isValid());
    bak.ArchivPath = KibDat.ArchivPath;
    bak.KibDBDateiname = KibDat.KibDBDateiname;
    bak.OptProtDatei = KibDat.OptProtDatei;
    bak.IniPath = KibDat.IniPath;
    bak.Parameter = KibDat.Parameter;
    // The trailing slash matters because the tests build file names by plain concatenation, as in
    // ArchivPath + name.
    KibDat.ArchivPath = archiv.path() + "/";
    KibDat.KibDBDateiname = dir.filePath("DB/Kibano_2021_1.DB3");
    KibDat.OptProtDatei = "Kursoptimierung.html";
    KibDat.IniPath = archiv.path() + "/";
    KibDat.KursProfil.WunschModus = true;
    db().exec("UPDATE Kurse SET Min = 2, Max = 10");
    Laden();
  }
  // Restores the saved fields before the base teardown, mirroring SetUp in reverse.
  void TearDown() override {
    KibDat.ArchivPath = bak.ArchivPath;
    KibDat.KibDBDateiname = bak.KibDBDateiname;
    KibDat.OptProtDatei = bak.OptProtDatei;
    KibDat.IniPath = bak.IniPath;
    KibDat.Parameter = bak.Parameter;
    KursPlan::TearDown();
  }
  // Grid row of a pupil's choice (the rows are the list's).
  static int Zeile(int schuelerID, int nr = 0) {
    // nr counts down on each row of the pupil, so nr = 1 returns the pupil's second choice: the
    // first match compares 1 with 0 and fails, the second compares 0 with 0. The result is -1 when
    // the pupil has fewer choices.
    for (int r = 0; r < KibDat.lstKursWahlen.size(); ++r)
      if (KibDat.lstKursWahlen[r].Schueler.ID == schuelerID && nr-- == 0) return r;
    return -1;
  }
  // Finds the overview row by reading the "#" cell as a number; a cell that is not a number reads
  // as 0 and matches no course.
  static int UZeile(TfOptimierung& w, int kursID) {
    for (int r = 0; r < w.asgKursUebersicht()->rowCount(); ++r)
      if (w.asgKursUebersicht()->cellText(r, "#").toInt() == kursID) return r;
    return -1;
  }
  // Deleted with the fixture; ArchivPath and IniPath both point here, so the files the window
  // writes under those paths land in it.
  QTemporaryDir archiv;
  struct {
    QString ArchivPath, KibDBDateiname, OptProtDatei, IniPath;
    tParameter Parameter;
  } bak;
};

}  // namespace

// In the choice grid "#" holds the 1-based row number, and the hidden ID column can still be read.
// In the overview, Bio-1 counts 1 in each of W1, W2 and ZW: pupil 100 has it as W1 and ZW, and
// pupil 103 has it as W2.
TEST_F(Optimierungsfenster, ShowsTheWorkingSetOfTheProfile) {
  TfOptimierung w;
  EXPECT_EQ(w.windowTitle(), "Kursoptimierung");
  kib::KibGrid* kw = w.asgKursWahlen();
  ASSERT_EQ(kw->rowCount(), 5);
  ASSERT_EQ(KibDat.lstKursWahlen.size(), 5);
  const int r = Zeile(100);
  EXPECT_EQ(kw->cellText(r, "#"), QString::number(r + 1));
  EXPECT_EQ(kw->cellText(r, "ZW"), "Bio-1");
  EXPECT_EQ(kw->cellText(r, "W2"), "F-1");
  EXPECT_EQ(kw->cellText(r, "Fx"), "-");
  EXPECT_EQ(kw->cellText(Zeile(101), "Fx"), "+");
  EXPECT_TRUE(kw->isColumnHidden("ID"));
  EXPECT_EQ(kw->cellText(r, "ID"), "100");
  kib::KibGrid* ku = w.asgKursUebersicht();
  ASSERT_EQ(ku->rowCount(), 5);
  const int bio = UZeile(w, 1);
  EXPECT_EQ(ku->cellText(bio, "KB"), "Bio-1");
  EXPECT_EQ(ku->cellText(bio, "ZW"), "1");
  EXPECT_EQ(ku->cellText(bio, "W1"), "1");
  EXPECT_EQ(ku->cellText(bio, "W2"), "1");
  EXPECT_EQ(ku->cellText(bio, "min"), "2");
  EXPECT_EQ(ku->columnOptions("W1").alignment & Qt::AlignRight, Qt::AlignRight);
  EXPECT_EQ(ku->columnOptions("W1").sortKind, kib::GridSortKind::Number);
}

// The cases run in order on the same cell, so each one starts from what the case before it stored.
// Min 0, min 11 (above max 10) and "x" are refused, leaving 2/10; min 3 is taken. Max 2 (below min
// 3) is then refused, max 12 is taken, and entering 12 a second time changes nothing.
TEST_F(Optimierungsfenster, SizeLimitsAreCheckedAndWrittenAtOnce) {
  TfOptimierung w;
  const int r = UZeile(w, 1);
  const struct {
    const char* key;
    const char* text;
    int min, max;  // stored afterwards
  } faelle[] = {
      {"min", "0", 2, 10}, {"min", "11", 2, 10}, {"min", "x", 2, 10},  {"min", "3", 3, 10},
      {"max", "2", 3, 10}, {"max", "12", 3, 12}, {"max", "12", 3, 12},
  };
  for (const auto& f : faelle) {
    w.UebersichtZelleEingeben(r, f.key, f.text);
    EXPECT_EQ(Wert("SELECT Min || '/' || Max FROM Kurse WHERE ID = 1").toString(),
              QString("%1/%2").arg(f.min).arg(f.max))
        << f.key << " " << f.text;
    // The cell always shows the stored value, not the typed text, even after a refusal.
    EXPECT_EQ(w.asgKursUebersicht()->cellText(r, f.key), QString::number(QString(f.key) == "min" ? f.min : f.max));
    EXPECT_EQ(KibDat.dicKursDaten[1].Min, f.min);
  }
}

// Entries go straight into the working set and the grids; only Speicherung writes them to the
// database.
TEST_F(Optimierungsfenster, AssignmentNumberGradeAndFixedFlagChangeTheWorkingSetAndAreSaved) {
  TfOptimierung w;
  const int r = Zeile(100);  // W1 Bio-1, W2 F-1, ZW Bio-1
  const int f1 = UZeile(w, 3);
  const int vorher = w.asgKursUebersicht()->cellText(f1, "ZW").toInt();
  // The text "2" gives this row the course of its W2, F-1 with ID 3, and F-1's ZW count in the
  // overview rises by one.
  w.KursWahlZelleEingeben(r, "ZW", "2");
  EXPECT_EQ(KibDat.lstKursWahlen[r].Wuensche.ZW, 3);
  EXPECT_EQ(w.asgKursWahlen()->cellText(r, "ZW"), "F-1");
  EXPECT_EQ(w.asgKursUebersicht()->cellText(f1, "ZW").toInt(), vorher + 1);
  w.KursWahlZelleEingeben(r, "No", "1");
  EXPECT_EQ(w.asgKursWahlen()->cellText(r, "No"), "E1");
  EXPECT_EQ(KibDat.lstKursWahlen[r].Note, "E1");
  // A fixed row takes nothing but its flag.
  const int fix = Zeile(101);
  // Row 101 is fixed, so its W1 stays at course 3 and the refused edit leaves the cell showing
  // F-1.
  w.KursWahlZelleEingeben(fix, "W1", "Bio-1");
  EXPECT_EQ(KibDat.lstKursWahlen[fix].Wuensche.W1, 3);
  EXPECT_EQ(w.asgKursWahlen()->cellText(fix, "W1"), "F-1");
  // "x" in the Fx column clears the flag, which the save then stores as "-".
  w.KursWahlZelleEingeben(fix, "Fx", "x");
  EXPECT_FALSE(KibDat.lstKursWahlen[fix].Fixiert);

  {
    // A single answer suffices because the save asks exactly one question.
    kibtest::DialogScript script({mrYes});
    w.Speicherung();
    EXPECT_EQ(script.shown().size(), 1);
  }
  // The same rows, with what the window does not show.
  EXPECT_EQ(IDs("KursWahlen"), "1,2,3,4,5");
  // The IDs are unchanged and the remark the fixture stored stays, so the save updates the
  // existing rows instead of writing them anew.
  EXPECT_EQ(Wert("SELECT Hinweise FROM KursWahlen WHERE Schueler_ID = 100").toString(), "alt");
  EXPECT_EQ(Wert("SELECT ZW || Note FROM KursWahlen WHERE Schueler_ID = 100").toString(), "3E1");
  EXPECT_EQ(Wert("SELECT Fixiert FROM KursWahlen WHERE Schueler_ID = 101").toString(), "-");
}

// The remark is put on every row before the window loads. The two answers cover the run's start
// question and its offer to open the protocol.
TEST_F(Optimierungsfenster, TheRunsResultIsSavedIntoTheSameRowsWithTheirRemarks) {
  db().exec("UPDATE KursWahlen SET Hinweise = 'Attest: kein Sport'");
  TfOptimierung w;
  const QList<TKursWahl> vorher = KibDat.lstKursWahlen;
  {
    kibtest::DialogScript script({mrYes, mrNo});
    w.Optimieren();
  }
  // If the run had changed no assignment, the checks that follow would prove nothing about saving
  // a result, so the test stops here.
  ASSERT_FALSE(std::equal(vorher.cbegin(), vorher.cend(), KibDat.lstKursWahlen.cbegin(),
                          [](const TKursWahl& a, const TKursWahl& b) { return a.Wuensche == b.Wuensche; }))
      << "the run changed no assignment";
  // Each save asks again, and the second finds nothing left to store twice: IDs and remarks stay
  // as they were.
  for (int mal = 0; mal < 2; ++mal) {  // a second save stores nothing twice
    kibtest::DialogScript script({mrYes});
    w.Speicherung();
    EXPECT_EQ(script.shown().size(), 1);
  }
  EXPECT_EQ(IDs("KursWahlen"), "1,2,3,4,5");
  EXPECT_EQ(Wert("SELECT COUNT(*) FROM KursWahlen WHERE Hinweise = 'Attest: kein Sport'").toInt(), 5);
  // IFNULL turns a stored NULL into 0, so a row without an assignment compares equal to a ZW of 0
  // in the working set.
  for (const TKursWahl& kw : std::as_const(KibDat.lstKursWahlen))
    EXPECT_EQ(Wert("SELECT IFNULL(ZW, 0) FROM KursWahlen WHERE ID = ?1", {kw.ID}).toInt(), kw.Wuensche.ZW)
        << "choice " << kw.ID;
  ASSERT_FALSE(Protokoll().isEmpty());
  EXPECT_EQ(Protokoll().last(), "Alle Optimierungsdaten wurden gespeichert.");
}

// The protocol line is out of sight: the window itself says that it saved,
// and says nothing when the user declined.
TEST_F(Optimierungsfenster, SavingSaysSoInTheInfoPanel) {
  // A change is made first so the save has something to store. The answer No leaves the info panel
  // empty; Yes sets the text.
  TfOptimierung w;
  w.KursWahlZelleEingeben(Zeile(100), "ZW", "2");
  for (const auto& [antwort, text] :
       {std::pair{mrNo, ""}, std::pair{mrYes, "Alle Optimierungsdaten wurden gespeichert."}}) {
    kibtest::DialogScript script({antwort});
    w.Speicherung();
    EXPECT_EQ(w.InfoPanelText(), QString::fromUtf8(text)) << "answer " << antwort;
  }
  // The value from the edit is stored only by the save answered Yes.
  EXPECT_EQ(Wert("SELECT ZW FROM KursWahlen WHERE Schueler_ID = 100").toInt(), 3);
}

// Another program stores while the window is open. What it stored in rows
// the run and the user did not change survives the save; a row it changed
// in a field the run changed, or deleted, is named and left as it stored it.
TEST_F(Optimierungsfenster, ASaveKeepsWhatAnotherProgramStoredMeanwhileAndNamesTheRowsLeftAlone) {
  // Rows 1 to 3 are compared with their loaded state to find one the run left alone. Another
  // program then gives that row a remark and W3 = 5, sets a ZW on row 4 that differs from the
  // run's, and deletes row 5, which the user has just fixed. The save must keep all three of its
  // changes and name rows 4 and 5 in a second dialog, answered with Ok.
  TfOptimierung w;
  const QList<TKursWahl> vorher = KibDat.lstKursWahlen;
  {
    kibtest::DialogScript script({mrYes, mrNo});
    w.Optimieren();
  }
  // Copies of the rows as loaded, looked up by ID, since the rows' positions in the list need not
  // match their IDs.
  auto geladen = [&](int id) {
    return *std::find_if(vorher.cbegin(), vorher.cend(), [id](const TKursWahl& kw) { return kw.ID == id; });
  };
  auto zeile = [](int id) {
    for (int r = 0; r < KibDat.lstKursWahlen.size(); ++r)
      if (KibDat.lstKursWahlen[r].ID == id) return r;
    return -1;
  };
  // Row 4 (Klein, no assignment) gets one from the run.
  const int zwLauf = KibDat.lstKursWahlen[zeile(4)].Wuensche.ZW;
  ASSERT_GT(zwLauf, 0);
  int unberuehrt = 0;
  for (int id : {1, 2, 3})
    if (KibDat.lstKursWahlen[zeile(id)].Wuensche == geladen(id).Wuensche && unberuehrt == 0) unberuehrt = id;
  ASSERT_GT(unberuehrt, 0) << "the run changed every row";
  // The user fixes row 5 (Özdemir).
  w.KursWahlZelleEingeben(zeile(5), "Fx", "+");
  ASSERT_TRUE(KibDat.lstKursWahlen[zeile(5)].Fixiert);

  // Always differs from the run's value: if the run gave 1 the other program writes 5, otherwise
  // 1, for example 1 when the run gave 3.
  const int zwAnders = zwLauf == 1 ? 5 : 1;
  kibtest::OtherProgramWrites(db().fileName(),
                              QString("UPDATE KursWahlen SET Hinweise = 'Attest: kein Sport', W3 = 5 WHERE ID = %1;"
                                      "UPDATE KursWahlen SET ZW = %2 WHERE ID = 4;"
                                      "DELETE FROM KursWahlen WHERE ID = 5;")
                                  .arg(unberuehrt)
                                  .arg(zwAnders));
  {
    kibtest::DialogScript script({mrYes, mrOk});
    w.Speicherung();
    ASSERT_EQ(script.shown().size(), 2);
    const QString meldung = script.shown()[1].instruction;
    // Row 4's entry ends with a carriage return, so each entry of the list stands on its own line;
    // the deleted row carries a marker, and the untouched row is not named.
    EXPECT_TRUE(meldung.contains(U("6b: Klein, Tom\r"))) << meldung.toStdString();
    EXPECT_TRUE(meldung.contains(U("6b: Özdemir, Ida (gelöscht)"))) << meldung.toStdString();
    EXPECT_FALSE(meldung.contains(U("Müller"))) << meldung.toStdString();
  }
  // Row 5 stays deleted, row 4 keeps the other program's ZW, and the untouched row keeps its
  // remark and W3; the loop checks that rows 1 to 3 hold the ZW of the working set.
  EXPECT_EQ(IDs("KursWahlen"), "1,2,3,4");
  EXPECT_EQ(Wert("SELECT ZW FROM KursWahlen WHERE ID = 4").toInt(), zwAnders);
  EXPECT_EQ(Wert("SELECT Hinweise || '/' || W3 FROM KursWahlen WHERE ID = ?1", {unberuehrt}).toString(),
            "Attest: kein Sport/5");
  for (int id : {1, 2, 3})
    EXPECT_EQ(Wert("SELECT IFNULL(ZW, 0) FROM KursWahlen WHERE ID = ?1", {id}).toInt(),
              KibDat.lstKursWahlen[zeile(id)].Wuensche.ZW)
        << "choice " << id << " is saved";
  ASSERT_FALSE(Protokoll().isEmpty());
  // The protocol line lists the rows left alone, separated by "; ", while the info panel reports
  // that only the rest was saved.
  EXPECT_TRUE(Protokoll().last().endsWith(U("blieben unverändert: 6b: Klein, Tom; 6b: Özdemir, Ida")))
      << Protokoll().last().toStdString();
  EXPECT_EQ(w.InfoPanelText(), U("Die übrigen Optimierungsdaten wurden gespeichert."));
}

// The date and time panels follow the clock like the main window's.
TEST_F(Optimierungsfenster, TheClockPanelsFollowTheTime) {
  // The destructor puts the real clock back even when an ASSERT ends the test early, so later
  // tests do not inherit the test time.
  struct Zurueck {
    ~Zurueck() { SetNowForTests(QDateTime()); }
  } zurueck;
  // The clock starts one minute before midnight and is then moved to midnight of the next day, so
  // a single tick has to update both the time panel and the date panel.
  SetNowForTests(QDateTime(QDate(2024, 3, 4), QTime(23, 59)));
  TfOptimierung w;
  w.show();
  QLabel* datum = StatusBarPanel(w.StatusBar(), 0);
  QLabel* zeit = StatusBarPanel(w.StatusBar(), 1);
  ASSERT_TRUE(datum && zeit);
  EXPECT_EQ(zeit->text(), "23:59");
  SetNowForTests(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
  auto* uhr = w.StatusBar()->findChild<QTimer*>(kStatusClockName);
  ASSERT_NE(uhr, nullptr);
  EXPECT_TRUE(uhr->isActive());
  // An interval of 0 makes the timer fire on the next pass of the event loop, which qWaitFor keeps
  // running until the text changes or it times out.
  uhr->setInterval(0);  // the next tick at once
  EXPECT_TRUE(QTest::qWaitFor([zeit] { return zeit->text() == "00:00"; })) << zeit->text().toStdString();
  EXPECT_EQ(datum->text(), "05.03.2024");
}

// Lauf is replaced by a lambda that records the context and counts its calls, so no real run takes
// place. With no filter IstSichtbar is left empty; with class 5a filtered it accepts pupil 100 and
// rejects pupil 102, matching the two visible rows.
TEST_F(Optimierungsfenster, TheRunGetsTheWindowAndItsFilter) {
  TfOptimierung w;
  TOptKontext gesehen;
  int laeufe = 0;
  w.Lauf = [&](const TOptKontext& k) {
    gesehen = k;
    ++laeufe;
    return TOptErgebnis{};
  };
  w.Optimieren();
  ASSERT_EQ(laeufe, 1);
  EXPECT_EQ(gesehen.Anzeige, static_cast<IOptAnzeige*>(&w));
  EXPECT_EQ(gesehen.Fortschritt, static_cast<IKibProgress*>(&w));
  EXPECT_FALSE(gesehen.IstSichtbar);  // no filter: every choice

  w.asgKursWahlenSetFilter("K", "5a");
  EXPECT_EQ(w.KursWahlenFilterLabel()->text(), "Filter: Kl. = 5a");
  EXPECT_EQ(w.asgKursWahlen()->visibleRowCount(), 2);
  w.Optimieren();
  ASSERT_TRUE(gesehen.IstSichtbar);
  EXPECT_TRUE(gesehen.IstSichtbar(100));
  EXPECT_FALSE(gesehen.IstSichtbar(102));

  // While a run is busy nothing starts and the window stays open.
  BeginGruppenProzess();
  // While a group process is active, Optimieren does not call Lauf, so the count stays at 2.
  w.Optimieren();
  EXPECT_EQ(laeufe, 2);
  // A QCloseEvent starts out accepted, so isAccepted() being false shows that the window ignored
  // the close. EndGruppenProzess must follow, or later tests would still see a process running.
  QCloseEvent schliessen;
  QCoreApplication::sendEvent(&w, &schliessen);
  EXPECT_FALSE(schliessen.isAccepted());
  EndGruppenProzess();
}

// The real run is used here. The two settings are set before the window opens; in the HTML
// protocol, after "Parameter", the test expects ">ja<" to come before ">nein<".
TEST_F(Optimierungsfenster, TheRealRunWritesTheSettingsIntoItsProtocolAndTheGridsShowItsResult) {
  KibDat.Parameter.UeberfuellteKurseUmverteilen = true;
  KibDat.Parameter.KurseMitZuWenigWuenschenUmverteilen = false;
  TfOptimierung w;
  const int r = Zeile(101);     // fixed, W1 F-1, no assignment
  const int frei = Zeile(103);  // W1 E-LK, W2 Bio-1, no assignment
  {
    kibtest::DialogScript script({mrYes, mrNo});
    w.Optimieren();
    ASSERT_EQ(script.shown().size(), 2);
  }
  // Row 101 is fixed without an assignment and stays empty, while the free row 103 gets a course
  // whose short name the grid shows.
  EXPECT_EQ(w.asgKursWahlen()->cellText(r, "ZW"), "");
  EXPECT_EQ(w.asgKursWahlen()->cellText(frei, "ZW"), GetKursKurzBezByID(KibDat.lstKursWahlen[frei].Wuensche.ZW));
  EXPECT_FALSE(w.asgKursWahlen()->cellText(frei, "ZW").isEmpty());
  QFile f(KibDat.ProtPath + KibDat.OptProtDatei);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(f.readAll());
  const qsizetype p = html.indexOf("Parameter");
  ASSERT_GE(p, 0);
  const qsizetype ja = html.indexOf(">ja<", p);
  const qsizetype nein = html.indexOf(">nein<", p);
  EXPECT_GT(ja, p);
  EXPECT_GT(nein, ja);
}

// Umwahlen and ZuwAlt are set directly in the working set and never shown in the grid, so the test
// can check that they survive the round trip through the backup file.
TEST_F(Optimierungsfenster, BackupIsWrittenAndReadBackIntoTheWorkingSet) {
  TfOptimierung w;
  const int r = Zeile(100);
  KibDat.lstKursWahlen[r].Umwahlen = 2;
  KibDat.lstKursWahlen[r].ZuwAlt = 3;
  {
    kibtest::DialogScript script({mrOk});
    w.SicherungErstellen();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, "Der Optimierungsstand wurde gesichert!");
  }
  // The name of the backup must match exactly, including its time part.
  const QString name = "Sicherung_2021_1_D_2026_03_02-10_11_12.OPS";
  ASSERT_TRUE(QFile::exists(KibDat.ArchivPath + name));
  ASSERT_FALSE(Protokoll().isEmpty());
  EXPECT_EQ(Protokoll().last(), "Sicherung erstellen: Die Optimierung: wurde gesichert nach: " + name);

  // Clearing ZW by entering empty text and resetting Umwahlen gives the restore something to bring
  // back.
  w.KursWahlZelleEingeben(r, "ZW", "");
  KibDat.lstKursWahlen[r].Umwahlen = 0;
  QStringList angeboten;
  // Handles the chooser when it opens: it collects every offered entry, selects the first and
  // accepts it. restore() is called once the read is done.
  kibtest::ModalHandler<TFAusWahl> chooser([&](TFAusWahl& f) {
    for (int i = 0; i < f.Tabelle().ListenAnzahl(); ++i) angeboten << f.Tabelle().Eintrag(i);
    f.SetAktuelleZeile(0);
    f.AuswahlUebernehmen();
  });
  {
    kibtest::DialogScript script({mrYes});
    w.SicherungEinlesen();
    EXPECT_EQ(script.shown().size(), 1);
  }
  chooser.restore();
  EXPECT_EQ(angeboten, QStringList{QString::fromUtf8("2021 / 1 — 2026.03.02 — 10:11:12")});
  ASSERT_EQ(KibDat.lstKursWahlen.size(), 5);
  EXPECT_EQ(KibDat.lstKursWahlen[r].Wuensche.ZW, 1);
  EXPECT_EQ(KibDat.lstKursWahlen[r].Umwahlen, 2);
  EXPECT_EQ(KibDat.lstKursWahlen[r].ZuwAlt, 3);
  EXPECT_EQ(w.asgKursWahlen()->cellText(r, "ZW"), "Bio-1");
}

// A backup row whose row the table no longer holds (deleted after the
// backup, before the window read the rows again) is stored as a new row,
// once however often the user saves.
TEST_F(Optimierungsfenster, ABackupRowTheTableLacksIsStoredOnceAsANewRow) {
  // Backup first, then row 4 is deleted in the database and the window reads the rows again (4
  // left). Restoring the backup brings 5 rows; saving twice must insert the missing row once, as
  // ID 6 with pupil 103's wishes 4 and 1, and the working set takes ID 6, so the second save
  // updates that row instead of adding another.
  TfOptimierung w;
  {
    kibtest::DialogScript script({mrOk});
    w.SicherungErstellen();
  }
  db().exec("DELETE FROM KursWahlen WHERE ID = 4");
  {
    kibtest::DialogScript script({mrYes});
    w.NeuEinlesen();
  }
  ASSERT_EQ(KibDat.lstKursWahlen.size(), 4);
  kibtest::ModalHandler<TFAusWahl> chooser([](TFAusWahl& a) {
    a.SetAktuelleZeile(0);
    a.AuswahlUebernehmen();
  });
  {
    kibtest::DialogScript script({mrYes});
    w.SicherungEinlesen();
  }
  chooser.restore();
  ASSERT_EQ(KibDat.lstKursWahlen.size(), 5);
  for (int mal = 0; mal < 2; ++mal) {
    kibtest::DialogScript script({mrYes});
    w.Speicherung();
    EXPECT_EQ(script.shown().size(), 1);
  }
  EXPECT_EQ(IDs("KursWahlen"), "1,2,3,5,6");
  EXPECT_EQ(Wert("SELECT Schueler_ID || '/' || W1 || '/' || W2 FROM KursWahlen WHERE ID = 6").toString(), "103/4/1");
  EXPECT_EQ(KibDat.lstKursWahlen[Zeile(103)].ID, 6);
}

// The file is written by hand: its first line is complete, its second holds only two fields. The
// read reports the line number in a second dialog and keeps the previous rows, with the same IDs
// in the same order, instead of taking part of the file.
TEST_F(Optimierungsfenster, ABackupWithAShortLineChangesNothing) {
  TfOptimierung w;
  QFile f(KibDat.ArchivPath + "Sicherung_2021_1_D_2026_01_01-00_00_00.OPS");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("1 \x97 100 \x97 1 \x97 0 \x97 0 \x97 1 \x97 0 \x97 0 \x97  \x97 - \x97 \r\n2 \x97 101 \x97 \r\n");
  f.close();
  const QList<TKursWahl> vorher = KibDat.lstKursWahlen;
  kibtest::ModalHandler<TFAusWahl> chooser([](TFAusWahl& a) {
    a.SetAktuelleZeile(0);
    a.AuswahlUebernehmen();
  });
  {
    kibtest::DialogScript script({mrYes, mrOk});
    w.SicherungEinlesen();
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_TRUE(script.shown()[1].instruction.contains("Zeile 2")) << script.shown()[1].instruction.toStdString();
  }
  chooser.restore();
  ASSERT_EQ(KibDat.lstKursWahlen.size(), vorher.size());
  for (int i = 0; i < vorher.size(); ++i) EXPECT_EQ(KibDat.lstKursWahlen[i].ID, vorher[i].ID);
}

// ShowOptimierung opens the window modally, and the handler triggers the colour action inside it,
// which moves the mode from 1 to 2. Once the window has closed, the global mode is back at 1,
// while the window's grid settings have been written.
TEST_F(Optimierungsfenster, TheColourModeChosenInsideIsNotKept) {
  KibDat.Parameter.KursWahlenFarbModus = 1;
  int gesehen = -1;
  kibtest::ModalHandler<TfOptimierung> optimisation([&](TfOptimierung& w) {
    kibtest::DialogScript script({mrOk});
    w.Aktion("Action_KursWahlenFarbigDarstellen")->trigger();
    gesehen = KibDat.Parameter.KursWahlenFarbModus;
    EXPECT_EQ(w.Aktion("Action_KursWahlenFarbigDarstellen")->toolTip(), "Farbauswahl: keine farbliche Darstellung");
  });
  ShowOptimierung();
  EXPECT_EQ(gesehen, 2);
  EXPECT_EQ(KibDat.Parameter.KursWahlenFarbModus, 1);
  EXPECT_EQ(KibDat.OptimierungsFenster.asgSettings[1].isEmpty(), false);
}

// TempPath is moved into the temporary archive so the export file lands there; the test restores
// it itself because TearDown does not. The text after "|" in HinweisZeigen is appended to the
// title.
TEST_F(Optimierungsfenster, ExcelExportGivesTheWindowsOwnMessageAndProtocolLine) {
  const QString tempVorher = KibDat.TempPath;
  KibDat.TempPath = KibDat.ArchivPath;
  TfOptimierung w;
  w.HinweisZeigen("kurz|Liste aller Kurse");
  EXPECT_EQ(w.windowTitle(), "Kursoptimierung - Liste aller Kurse");
  {
    kibtest::DialogScript script({mrOk});
    w.Aktion("Action_KursWahlenExcelExport")->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    const QString datei = KibDat.TempPath + "Optimierung-KursWahlen.xlsx";
    EXPECT_TRUE(QFile::exists(datei));
    EXPECT_EQ(script.shown()[0].title, "Kursoptimierung: Daten-Export");
    // The dialog breaks its lines with carriage returns, whereas the protocol line uses spaces.
    EXPECT_EQ(script.shown()[0].instruction, "Daten wurden nach\r" + datei + "\rexportiert.");
    EXPECT_EQ(script.shown()[0].content, "MS-Excel - Format");
    ASSERT_FALSE(Protokoll().isEmpty());
    EXPECT_EQ(Protokoll().last(),
              "Kursoptimierung: Datenexport: Daten wurden nach " + datei + " exportiert (MS-Excel - Format)");
  }
  EXPECT_FALSE(GruppenProzessAktiv());
  KibDat.TempPath = tempVorher;
}

// With no file, deleting only reports that it is missing. With an empty file, the answer No keeps
// it, and Yes deletes it and writes a protocol line.
TEST_F(Optimierungsfenster, DeletingTheRunsProtocol) {
  TfOptimierung w;
  const QString datei = KibDat.ProtPath + KibDat.OptProtDatei;
  {
    kibtest::DialogScript script({mrOk});
    w.ProtokollLoeschen();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, "Protokolldatei " + datei + " nicht gefunden!");
  }
  QFile f(datei);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  {
    kibtest::DialogScript script({mrNo});
    w.ProtokollLoeschen();
    EXPECT_EQ(script.shown().value(0).instruction, "Protokolldatei löschen?");
  }
  EXPECT_TRUE(QFile::exists(datei));
  {
    kibtest::DialogScript script({mrYes});
    w.ProtokollLoeschen();
  }
  EXPECT_FALSE(QFile::exists(datei));
  ASSERT_FALSE(Protokoll().isEmpty());
  EXPECT_EQ(Protokoll().last(), "Protokolldatei " + datei + " wurde gelöscht.");
}

// With DoppelKlickFilter false, a double click on W2 leaves ZW unchanged. With it true, W2's
// course (3) becomes ZW, Fx sets the fixed flag, a double click on a fixed row's W1 changes
// nothing, and one on K filters by the row's class.
TEST_F(Optimierungsfenster, DoubleClicksFollowTheSetting) {
  TfOptimierung w;
  const int r = Zeile(100);  // W1 Bio-1, W2 F-1, ZW Bio-1
  KibDat.Parameter.DoppelKlickFilter = false;
  w.KursWahlDoppelKlick(r, "W2");
  EXPECT_EQ(KibDat.lstKursWahlen[r].Wuensche.ZW, 1);

  KibDat.Parameter.DoppelKlickFilter = true;
  w.KursWahlDoppelKlick(r, "W2");  // the wish becomes the assignment
  EXPECT_EQ(KibDat.lstKursWahlen[r].Wuensche.ZW, 3);
  EXPECT_EQ(w.asgKursWahlen()->cellText(r, "ZW"), "F-1");
  w.KursWahlDoppelKlick(r, "Fx");
  EXPECT_TRUE(KibDat.lstKursWahlen[r].Fixiert);
  w.KursWahlDoppelKlick(r, "W1");  // fixed: no change
  EXPECT_EQ(KibDat.lstKursWahlen[r].Wuensche.ZW, 3);
  w.asgKursWahlen()->setCurrentCell(r, "K");
  w.KursWahlDoppelKlick(r, "K");
  EXPECT_EQ(w.KursWahlenFilterLabel()->text(), "Filter: Kl. = 5a");
  EXPECT_TRUE(w.Aktion("Action_KursWahlenFilterLoeschen")->isVisible());
  w.KursWahlenFilterLoeschen();
  EXPECT_TRUE(w.KursWahlenFilterLabel()->isHidden());
  EXPECT_EQ(w.asgKursWahlen()->visibleRowCount(), 5);

  // "Neu einlesen" takes the stored choices again.
  {
    // Reading again drops the unsaved changes: ZW goes back to 1 and the fixed flag back to false.
    kibtest::DialogScript script({mrYes});
    w.NeuEinlesen();
  }
  EXPECT_EQ(KibDat.lstKursWahlen[Zeile(100)].Wuensche.ZW, 1);
  EXPECT_FALSE(KibDat.lstKursWahlen[Zeile(100)].Fixiert);
}

// The window is shown and activated so the editor can take focus. KursWaehler is replaced to
// return Bio-2 and record its two arguments. Moving the focus back to the view commits the editor,
// which stores W3 as 5 and shows Bio-2.
TEST_F(Optimierungsfenster, TheEditButtonOfACourseCellOpensTheChooser) {
  TfOptimierung w;
  w.show();
  w.activateWindow();
  QApplication::processEvents();
  QStringList gefragt;
  w.KursWaehler = [&](const QString& name, const QString& jg) {
    gefragt << name + "|" + jg;
    return QStringLiteral("Bio-2");
  };
  const int r = Zeile(100);
  w.asgKursWahlen()->setCurrentCell(r, "W3");
  QTableView* view = w.asgKursWahlen()->view();
  view->setFocus();
  view->edit(view->currentIndex());
  QApplication::processEvents();
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  QAction* knopf = editor->findChild<QAction*>("KursWaehlenKnopf");
  ASSERT_NE(knopf, nullptr);
  knopf->trigger();
  EXPECT_EQ(editor->text(), "Bio-2");
  view->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(gefragt, QStringList({"|05"}));
  EXPECT_EQ(KibDat.lstKursWahlen[r].Wuensche.W3, 5);
  EXPECT_EQ(w.asgKursWahlen()->cellText(r, "W3"), "Bio-2");
}
