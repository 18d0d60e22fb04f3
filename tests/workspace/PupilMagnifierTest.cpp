// The pupil magnifier, driven offscreen on the tiny demo school with a few
// hand-made pupils added to its Zenrol database, and the plain functions
// that compute what it shows.
#include <gtest/gtest.h>

#include <QLabel>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include "core/output/ChangeProtocol.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestEnv.h"
#include "tools/demoschool/DemoSchool.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "workspace/dialogs/PupilMagnifier.h"
#include "workspace/dialogs/PupilMagnifierRules.h"
#include "zenrol/ZenrolDBUtils.h"

namespace {

// Turns a UTF-8 literal into a QString; every expected text with umlauts or ß goes through it.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// kAnna and kBen are added to dicSchueler and to the Zenrol tables in SetUp, while kFremd is added
// nowhere, so it is a pupil unknown to both the planning data and Zenrol.
constexpr int kAnna = 990001;   // current period and a history
constexpr int kBen = 990002;    // no current period
constexpr int kFremd = 990009;  // not in the planning data

// --- plain functions ---------------------------------------------------------------

TEST(SchuelerLupeDaten, GradeDigitOfACell) {
  struct Fall {
    const char* note;
    int ziffer;
  };
  // A digit from 1 to 6 counts even with an "E" before it or a "+" or "-" after it, while "0",
  // "7", a letter alone and the empty text all give 0.
  for (const Fall& f : {Fall{"1", 1}, Fall{"E3", 3}, Fall{"4-", 4}, Fall{"6", 6}, Fall{"A", 0}, Fall{"0", 0},
                        Fall{"7", 0}, Fall{"", 0}, Fall{"E", 0}, Fall{"2+", 2}})
    EXPECT_EQ(NotenZiffer(f.note), f.ziffer) << f.note;
}

TEST(SchuelerLupeDaten, ExportFileStaysInTheTempFolder) {
  struct Fall {
    const char* name;
    int seite;
    const char* datei;
  };
  // The file is folder + name + "_" + page + "_Leistungsdaten.xlsx", with every '.', '/', ':', '*'
  // and '?' of the name turned into '_', so "../../etc/x" becomes six underscores before "etc_x"
  // and cannot climb out of the folder; commas and spaces stay.
  for (const Fall& f : {Fall{"Meier, Anna", 0, "/t/Meier, Anna_0_Leistungsdaten.xlsx"},
                        Fall{"St. Clair, Jo", 2, "/t/St_ Clair, Jo_2_Leistungsdaten.xlsx"},
                        Fall{"../../etc/x", 1, "/t/______etc_x_1_Leistungsdaten.xlsx"},
                        Fall{"A/B:C*?", 0, "/t/A_B_C___0_Leistungsdaten.xlsx"}})
    EXPECT_EQ(LeistungsdatenExportDatei("/t/", S(f.name), f.seite), S(f.datei)) << f.name;
}

TEST(SchuelerLupeDaten, LongitudinalSectionAlongASubjectRow) {
  // Rows 0 to 3 are the header rows (period, class, absences, other) and row 4 is the subject D,
  // with one period in columns 1 and 2 and the next in columns 3 and 4.
  QList<QStringList> rows{{"Sj./Abschnitt", "2024/25", "1. Halbjahr", "2024/25", "2. Halbjahr"},
                          {"Klasse/KL.", "7a", "MUE", "7a", "MUE"},
                          {"Fehl.", "", "", "", ""},
                          {"sonst.", "", "[+]", "", "[+]"},
                          {"D", "", "!5", "", "A"}};
  const kib::GridTable t = kib::GridTable::FromTexts(rows, false);
  // Along row 4 only "!5" yields a point, at X 1 with grade 5; its label joins the class of column
  // 1, the short year "24" from "2024/25" and the period name, with a "\r" between them.
  const tNotenLaengsschnitt l = NotenLaengsschnittUebersicht(t, 4);
  EXPECT_EQ(l.Titel, S("Notenlängsschnitt Übersicht (Fach: D)"));
  ASSERT_EQ(l.Werte.size(), 1) << "a non-grade gives no point";
  EXPECT_EQ(l.Werte[0].X, 1);
  EXPECT_EQ(l.Werte[0].Note, 5);
  EXPECT_EQ(l.Werte[0].Label, S("7a / 24\r1. Halbjahr"));
  // Column 1 is an information column, so the cross section reads grade column 2 instead; its one
  // grade 5 lands at index 4 of Verteilung, and the average is written with a German decimal
  // comma.
  const tNotenQuerschnitt q = NotenQuerschnittUebersicht(t, 1, 4);  // information column -> its grade column
  EXPECT_EQ(q.Verteilung[4], 1);
  EXPECT_EQ(q.Titel, S("Notenquerschnitt Übersicht (Schnitt: 5,00)"));

  // A table 101 columns wide with a grade in every cell of the subject row gives the error title
  // instead of a chart.
  QList<QStringList> breit{QStringList(101, "x"), QStringList(101), QStringList(101), QStringList(101),
                           QStringList(101, "1")};
  EXPECT_EQ(NotenLaengsschnittUebersicht(kib::GridTable::FromTexts(breit, false), 4).Titel,
            S("Fehler: Zu viele Datenpunkte"));
}

TEST(SchuelerLupeDaten, RemarkTextOnlyForPeriodsWithRemarks) {
  tSchuelerLeistungsdaten ld;
  // Two periods of 2024, and only the second one has class data and a remark.
  ld.AnzahlLA = 2;
  ld.LD[0].Jahr = 2024;
  ld.LD[0].Abschnitt = 1;
  ld.LD[1].Jahr = 2024;
  ld.LD[1].Abschnitt = 2;
  ld.LD[1].Klasse = "7a";
  ld.LD[1].KLehrer = "KLA";
  // With no remark in any period, no lines at all are produced, not even headings.
  EXPECT_TRUE(BemerkungsZeilen(ld, "T", "U", "Z").isEmpty()) << "no remark at all: no text";
  ld.LD[1].AUEBem = "Schulsanitäter";
  QStringList texte;
  for (const TBemerkungsZeile& z : BemerkungsZeilen(ld, "T", "U", "Z")) texte << z.Text;
  EXPECT_TRUE(texte.contains(S("Bemerkung zum ausserunterrichtlichen Engagement in der Schule")));
  EXPECT_TRUE(texte.contains(S("Schulsanitäter")));
  // The heading of a remark kind appears only when that remark is set; here only AUEBem is set.
  EXPECT_FALSE(texte.contains(S("Zeugnisbemerkung")));
  EXPECT_EQ(texte.count(S("Bemerkungen:")), 1);
  // Year 2024 is shown as "2024/25", and period 1, which has no remark, gets no heading line.
  EXPECT_TRUE(texte.filter("2024/25 / ").size() == 1) << "only the period with a remark gets a heading";
}

// --- the window -----------------------------------------------------------------------

class SchuelerLupeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp saves every KibDat field the window reads or writes before overwriting it, and
    // TearDown puts them back, so tests do not leak into each other.
    ASSERT_TRUE(tmp.isValid());
    // The settings path points to a file that SetUp never creates.
    LoadKibConf(tmp.filePath("keine.conf"));
    InitZenrolDBUtils();
    // No Zenrol access from an earlier test is carried over.
    ZenrolZugriffAktiv = tZenrolZugriff{};
    saved.ProtPath = KibDat.ProtPath;
    saved.TempPath = KibDat.TempPath;
    saved.SchulDaten = KibDat.SchulDaten;
    saved.ZenrolDaten = KibDat.ZenrolDaten;
    saved.Lupe = KibDat.SchuelerLupeParameter;
    saved.Fenster = KibDat.SLupeFormularfenster;
    // Reset after saving, so each test starts from an empty tFormular rather than a width stored
    // by an earlier test (SwitchesAreStoredWhenTheWindowCloses stores one).
    KibDat.SLupeFormularfenster = tFormular{};
    saved.Ohne = KibDat.OhneZenrolZugriff;
    saved.dm = DMKib;
    // The trailing '/' matters because export names are appended directly to TempPath (the export
    // test expects TempPath + name).
    KibDat.ProtPath = tmp.path() + '/';
    KibDat.TempPath = tmp.filePath("Temp") + '/';
    QDir().mkpath(KibDat.TempPath);
    KibDat.ClearContainers();
    KibDat.SchulDaten = tZenroldaten{};
    // School year 2026 period 1 matches Anna's period 880003, which makes it her current one;
    // Ben's newest period, 2025/2, is older, so he has none.
    KibDat.SchulDaten.Schuljahr = 2026;
    KibDat.SchulDaten.Abschnitt = 1;
    KibDat.ZenrolDaten = tZenroldaten{};
    KibDat.ZenrolDaten.SchulformKrz = "GE";
    // Period names for periods 1 and 2; they appear in overview headers and chart labels such as
    // "1. Halbjahr".
    KibDat.ZenrolDaten.AbschnittsBez = {S("1. Halbjahr"), S("2. Halbjahr"), QString(), QString()};
    KibDat.OhneZenrolZugriff = false;
    // Five of the six switches are on, so the panels the tests inspect start shown.
    KibDat.SchuelerLupeParameter = tSchuelerLupeParameter{true, true, true, true, true, false};
    // No bulk operation is active at the start, which FillingNeverEndsTheCallersBulkOperation
    // relies on.
    ResetGruppenProzess();

    // Zenrol: the tiny demo school plus our pupils.
    const QString zenrol = tmp.filePath("zenrol.mdb");
    QString error;
    // The tiny demo school is written as SQLite into a file named .mdb and then opened with the
    // ztMDB access type.
    ASSERT_TRUE(kib::demoschool::WriteSqliteFile(zenrol, kib::demoschool::ZenrolSchemaSql(),
                                                 kib::demoschool::Generate(*kib::demoschool::ParseSize("tiny")).zenrol,
                                                 &error))
        << error.toStdString();
    tZenrolZugriff a;
    a.ZugriffTyp = ztMDB;
    a.DBDateiname = zenrol;
    {
      // The open runs under a DialogScript with no answers, so a dialog from it cannot leave the
      // test waiting on a user.
      kibtest::DialogScript noDialogs;
      ASSERT_TRUE(OpenZenrolDB(a, false));
    }
    // Sortierung equals the ID, so the current grid lists the subjects as D, M, E, BI.
    for (auto [id, krz] : {std::pair{901, "D"}, {902, "M"}, {903, "E"}, {904, "BI"}}) {
      tFach f;
      f.ID = id;
      f.FachKrz = krz;
      f.Sortierung = id;
      KibDat.dicFaecher.insert(id, f);
    }
    tJahrgang j;
    j.ID = 7;
    j.ASDJahrgang = "07";
    j.SekStufe = "SI";
    KibDat.dicJahrgaenge.insert(7, j);
    // Both pupils are in class 7a with year group "07", matching the year group 7 above and the
    // periods written by Abschnitt.
    for (auto [id, nach, vor] : {std::tuple{kAnna, "Meier", "Anna"}, {kBen, "Berg", "Ben"}}) {
      tSchueler s;
      s.ID = id;
      s.Nachname = nach;
      s.Vorname = vor;
      s.VorNachName = QString::fromUtf8(nach) + ", " + vor;
      s.Klasse = "7a";
      s.ASDJahrgang = "07";
      KibDat.dicSchueler.insert(id, s);
    }
    // Anna: 2025/1 does not count ("[-]"), 2025/2 has D twice, 2026/1 is current.
    Abschnitt(880001, kAnna, 2025, 1, "-");
    Note(880001, 901, "3", "AAA");
    Abschnitt(880002, kAnna, 2025, 2, "+");
    Note(880002, 901, "2", "AAA");
    // Two D grades in one period make the overview split D into rows "D/1" and "D/2".
    Note(880002, 901, "4", "BBB");
    Abschnitt(880003, kAnna, 2026, 1, "+");
    Note(880003, 901, "1", "AAA");
    // "E3", "4-" and "A" exercise the digit rules: the average is (1+3+4)/3 = 2,67, while the
    // count of 4 still includes "A".
    Note(880003, 902, "E3", "BBB");
    Note(880003, 903, "4-", "CCC");
    Note(880003, 904, "A", "DDD");
    // Ben: only an old period.
    Abschnitt(880010, kBen, 2025, 2, "+");
    Note(880010, 902, "5", "AAA");

    // Planning data: one course and Anna's choice.
    DMKib = &dm;
    dm.conKib.open(tmp.filePath("plan.DB3"), QString(), kib::SqlDb::OpenMode::ReadWriteCreate);
    // The schema and the SQL functions are in place before any insert, and the table list is read
    // after the schema is created.
    dm.conKib.exec(KibDBSchemaSql());
    RegisterKibSqlFunctions(dm.conKib);
    dm.slKibanoTabellen = dm.conKib.tableNames();
    // Course 1 ("IF-7a") and Anna's choice with W1 = 1; the "1. W." column resolves that ID to
    // "IF-7a" through dicKursDaten, and Fixiert '+' shows in "Fix.".
    dm.conKib.execute(
        "INSERT INTO Kurse (ID, KurzBez, KursArt, Fach_ID, FachKrz, Sichtbar) VALUES (1, 'IF-7a', 'WP', "
        "12, 'IF', '+')");
    dm.conKib.execute(QString::fromUtf8("INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, W1, ZW, "
                                        "KursArt, KursFach, Fixiert) VALUES (1, %1, '7a', 'Meier', 'Anna', 1, 1, 'WP', "
                                        "'IF', '+')")
                          .arg(kAnna));
    tKursDaten k;
    k.ID = 1;
    k.KurzBez = "IF-7a";
    k.SichtBar = true;
    KibDat.dicKursDaten.insert(1, k);
  }

  void TearDown() override {
    // The window is closed and its deferred deletion is run before the data module and the Zenrol
    // connection it reads from are closed.
    CloseSchuelerLupe();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dm.CloseDBKib();
    DMKib = saved.dm;
    DoneZenrolDBUtils();
    ZenrolZugriffAktiv = tZenrolZugriff{};
    KibDat.ClearContainers();
    KibDat.ProtPath = saved.ProtPath;
    KibDat.TempPath = saved.TempPath;
    KibDat.SchulDaten = saved.SchulDaten;
    KibDat.ZenrolDaten = saved.ZenrolDaten;
    KibDat.SchuelerLupeParameter = saved.Lupe;
    KibDat.SLupeFormularfenster = saved.Fenster;
    KibDat.OhneZenrolZugriff = saved.Ohne;
  }

  // Writes one period row with class 7a, year group "07" and class teacher "KLA"; wertung becomes
  // SemesterWertung.
  static void Abschnitt(int laID, int sid, int jahr, int abschnitt, const char* wertung) {
    conZenrol()->execute(
        "INSERT INTO SchuelerLernabschnittsdaten (ID, Schueler_ID, Jahr, Abschnitt, Klasse, "
        "ASDJahrgang, KlassenLehrer, SemesterWertung) VALUES (?, ?, ?, ?, '7a', '07', 'KLA', ?)",
        {laID, sid, jahr, abschnitt, QString::fromLatin1(wertung)});
  }
  // Writes one grade of a subject into period laID, always marked AufZeugnis '+'.
  static void Note(int laID, int fach, const char* note, const char* fl) {
    conZenrol()->execute(
        "INSERT INTO SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, NotenKrz, FachLehrer, AufZeugnis) "
        "VALUES (?, ?, ?, ?, '+')",
        {laID, fach, QString::fromLatin1(note), QString::fromLatin1(fl)});
  }

  // The texts of a grid column (by header text) from top to bottom.
  static QStringList Spalte(QTableWidget* g, const QString& kopf) {
    // If no header matches, the list is empty, which is how removed columns are detected; if
    // several headers match, their texts follow one another.
    QStringList out;
    for (int c = 0; c < g->columnCount(); ++c)
      if (g->horizontalHeaderItem(c) && g->horizontalHeaderItem(c)->text() == kopf)
        for (int r = 0; r < g->rowCount(); ++r) out << (g->item(r, c) ? g->item(r, c)->text() : QString());
    return out;
  }

  QTemporaryDir tmp;
  TDMKib dm;
  struct {
    QString ProtPath, TempPath;
    tZenroldaten SchulDaten, ZenrolDaten;
    tSchuelerLupeParameter Lupe;
    tFormular Fenster;
    bool Ohne = false;
    TDMKib* dm = nullptr;
  } saved;
};

TEST_F(SchuelerLupeTest, CurrentGradesTheirDistributionAndColours) {
  OpenSchuelerLupe(kAnna, QString());
  TFSchuelerLupe* l = SchuelerLupe();
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(l->isVisible());
  EXPECT_EQ(l->windowTitle(), S("Schülerdaten: 7a, Meier, Anna"));
  EXPECT_EQ(l->Chart()->title(), S("Notenquerschnitt aktuell (Schnitt: 2,67)"));
  // The bars run from grade 6 down to grade 1: grades 1, 3 and 4 fill positions 5, 3 and 2.
  EXPECT_EQ(l->Balkenwerte(), (QList<double>{0, 0, 1, 1, 0, 1}));
  EXPECT_EQ(l->Querschnitt().NAnzahl, 4) << "\"A\" counts only as a cell";
  QTableWidget* g = l->GridAktuell();
  EXPECT_EQ(Spalte(g, "Fach"), (QStringList{"D", "M", "E", "BI"}));
  EXPECT_EQ(Spalte(g, "Note"), (QStringList{"1", "E3", "4-", "A"}));
  // Row 2 is E with "4-" and row 0 is D with "1"; column 2 is the grade column.
  EXPECT_EQ(g->item(2, 2)->foreground().color(), QColor(255, 0, 0)) << "4- is red";
  EXPECT_EQ(g->item(0, 2)->foreground().color(), QColor(0, 128, 0));
  EXPECT_TRUE(Spalte(g, "EFach").isEmpty()) << "empty columns are removed";
  EXPECT_EQ(Spalte(l->GridKurswahlen(), "1. W."), QStringList{"IF-7a"});
  // The eight course-choice columns are listed in OfflineOnlyTheCourseChoicesAndUnknownPupil.
  EXPECT_EQ(l->GridKurswahlen()->columnCount(), 8);
}

TEST_F(SchuelerLupeTest, OverviewNumbersRepeatedSubjectsAndGreysAPeriodThatDoesNotCount) {
  OpenSchuelerLupe(kAnna, QString());
  TFSchuelerLupe* l = SchuelerLupe();
  ASSERT_NE(l, nullptr);
  // Page 1 is built on first display, not when the window opens.
  EXPECT_FALSE(l->UebersichtBestimmt()) << "built only when shown";
  l->Seiten()->setCurrentIndex(1);
  ASSERT_TRUE(l->UebersichtBestimmt());
  const kib::GridTable& t = l->SeitenTabelle(1);
  QStringList faecher;
  // Rows 0 to 3 are header rows and column 0 holds the subject name; text takes the column first
  // and then the row.
  for (int r = 4; r < t.rowCount(); ++r) faecher << t.text(0, r);
  EXPECT_TRUE(faecher.contains("D/1") && faecher.contains("D/2")) << faecher.join(',').toStdString();
  EXPECT_EQ(t.text(2, 3), "[-]");
  // The first period column is the oldest period, 2025/1, shown as "2025/26".
  EXPECT_EQ(t.text(1, 0), "2025/26");
  EXPECT_EQ(t.text(2, 0), S("1. Halbjahr"));
  const int d = int(faecher.indexOf("D")) + 4;
  ASSERT_GE(d, 4);
  EXPECT_EQ(t.text(2, d), "3");
  // Column 2 (2025/1, marked "-") is grey, while column 4 (2025/2, which counts) is not.
  EXPECT_EQ(t.rows[d][2].background, kLupeGrau);
  EXPECT_NE(t.rows[d][4].background, kLupeGrau);
  EXPECT_TRUE(l->AktionLaengsschnitt()->isEnabled());
  // Longitudinal section along the row of D.
  l->SetzeQuerschnittModus(false);
  l->GridS1()->setCurrentCell(d, 2);
  EXPECT_EQ(l->Chart()->title(), S("Notenlängsschnitt Übersicht (Fach: D)"));
  EXPECT_EQ(l->Laengsschnitt().NAnzahl, 2);
}

TEST_F(SchuelerLupeTest, ExcelExportOfThePageWithItsDialog) {
  OpenSchuelerLupe(kAnna, QString());
  TFSchuelerLupe* l = SchuelerLupe();
  ASSERT_NE(l, nullptr);
  kibtest::DialogScript dialogs({1});
  const QString datei = l->ExcelExport();
  // Page 0 of the window is the "_0_" in the file name.
  EXPECT_EQ(datei, KibDat.TempPath + S("Meier, Anna_0_Leistungsdaten.xlsx"));
  EXPECT_TRUE(QFile::exists(datei));
  ASSERT_EQ(dialogs.shown().size(), 1);
  EXPECT_EQ(dialogs.shown()[0].title, "Export");
  EXPECT_EQ(dialogs.shown()[0].instruction, "Leistungsdaten wurden nach " + datei + " exportiert!");
  EXPECT_EQ(dialogs.shown()[0].content, "MS-Excel - Format");
  // A second export asks before overwriting; No keeps the file.
  kibtest::DialogScript nein({7});
  // When the file is refused, the export returns an empty name.
  EXPECT_TRUE(l->ExcelExport().isEmpty());
  ASSERT_EQ(nein.shown().size(), 1);
  EXPECT_TRUE(nein.shown()[0].content.contains(S("existiert bereits - Überschreiben ?")) ||
              nein.shown()[0].instruction.contains(S("existiert bereits - Überschreiben ?")));
}

// A warning grade is stored as "!5" and shown as "5": the exports write
// what the grid shows, and the file in the temporary folder is the
// signed-in account's alone.
TEST_F(SchuelerLupeTest, ExportsWriteWhatTheGridShows) {
  // The stored grade of E becomes a plain "5" with a warning flag and date; the page table then
  // holds it with a leading "!".
  conZenrol()->execute(
      "UPDATE SchuelerLeistungsdaten SET NotenKrz = '5', Warnung = '+', Warndatum = '01.12.2025' "
      "WHERE Abschnitt_ID = 880003 AND Fach_ID = 903");
  OpenSchuelerLupe(kAnna, QString());
  TFSchuelerLupe* l = SchuelerLupe();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(Spalte(l->GridAktuell(), "Note"), (QStringList{"1", "E3", "5", "A"}));
  ASSERT_TRUE(l->SeitenTabelle(0).text(2, 3).startsWith("!")) << "the stored marker";
  const kib::GridTable t = l->ExportTabelle();
  QStringList noten;
  // Row 0 of the export table is its header, and the grades are in column 2.
  for (int r = 1; r < t.rowCount(); ++r) noten << t.text(2, r);
  EXPECT_EQ(noten, (QStringList{"1", "E3", "5", "A"}));
  kibtest::DialogScript dialogs({1});
  const QString datei = l->ExcelExport();
  ASSERT_FALSE(datei.isEmpty());
  // The exported file can be read and written by its owner alone.
  EXPECT_EQ(kibtest::FileMode(datei), 0600);
}

// Names are data: a name that looks like markup is shown as it is written,
// in the name panel and in the title.
TEST_F(SchuelerLupeTest, NamesAreShownAsText) {
  const QString name = "<h1 style=\"color:red\">GROSS</h1>";
  KibDat.dicSchueler[kBen].Nachname = name;
  KibDat.dicSchueler[kBen].VorNachName = name + ", Ben";
  OpenSchuelerLupe(kBen, QString());
  TFSchuelerLupe* l = SchuelerLupe();
  ASSERT_NE(l, nullptr);
  QStringList texte;
  for (QLabel* label : l->NamenPanel()->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    texte << label->text();
    // Every non-empty label of the name panel must use plain text, so the markup is shown and not
    // rendered.
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
  }
  EXPECT_TRUE(texte.contains(name)) << texte.join('|').toStdString();
  EXPECT_TRUE(l->windowTitle().contains(name));
}

TEST_F(SchuelerLupeTest, SamePupilAgainOnlyMarksTheSubject) {
  OpenSchuelerLupe(kAnna, QString());
  TFSchuelerLupe* l = SchuelerLupe();
  ASSERT_NE(l, nullptr);
  l->Seiten()->setCurrentIndex(1);
  ASSERT_TRUE(l->UebersichtBestimmt());
  l->Seiten()->setCurrentIndex(0);
  // The record now holds the whole history; a reload would cut it to one period.
  const int anzahl = KibDat.SchuelerLeistungsdaten.AnzahlLA;
  OpenSchuelerLupe(kAnna, "M");
  EXPECT_EQ(SchuelerLupe(), l);
  EXPECT_EQ(KibDat.SchuelerLeistungsdaten.AnzahlLA, anzahl);
  EXPECT_TRUE(l->UebersichtBestimmt());
  EXPECT_EQ(l->FachMarkierung(), "M");
  // Row 1 is M; marking colours its subject cell yellow.
  EXPECT_EQ(l->GridAktuell()->item(1, 0)->background().color(), QColor(255, 255, 0));
}

TEST_F(SchuelerLupeTest, APupilWithoutCurrentPeriodShowsNoneOfTheFormerGrades) {
  OpenSchuelerLupe(kAnna, QString());
  TFSchuelerLupe* l = SchuelerLupe();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->GridAktuell()->rowCount(), 4);
  OpenSchuelerLupe(kBen, QString());
  EXPECT_EQ(l->windowTitle(), S("Schülerdaten: 7a, Berg, Ben"));
  // The same window is filled again for Ben, and nothing from Anna's current period remains.
  EXPECT_EQ(l->GridAktuell()->rowCount(), 0);
  EXPECT_EQ(l->LDAktuellAnzahlFaecher(), 0);
  EXPECT_EQ(l->Querschnitt().NAnzahl, 0);
  EXPECT_EQ(l->Balkenwerte(), (QList<double>{0, 0, 0, 0, 0, 0}));
  // With no grades the average shows as 0,00.
  EXPECT_EQ(l->Chart()->title(), S("Notenquerschnitt aktuell (Schnitt: 0,00)"));
}

// A pupil of the planning data keeps its class in the title, also after
// Zenrol's performance data (whose name has no class) were loaded.
TEST_F(SchuelerLupeTest, TitleKeepsTheClassOfAKnownPupil) {
  struct Fall {
    int id;
    bool ohneZenrol;
    const char* titel;
  } faelle[] = {
      {kAnna, false, "Schülerdaten: 7a, Meier, Anna"},
      {kBen, false, "Schülerdaten: 7a, Berg, Ben"},
      {kAnna, true, "Schülerdaten: 7a, Meier, Anna"},
      {kFremd, true, "Schülerdaten: ???"},
  };
  // Each case closes the window and runs its deferred deletion, so the next open builds a new
  // window.
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.titel);
    KibDat.OhneZenrolZugriff = f.ohneZenrol;
    OpenSchuelerLupe(f.id, QString());
    ASSERT_NE(SchuelerLupe(), nullptr);
    EXPECT_EQ(SchuelerLupe()->windowTitle(), S(f.titel));
    CloseSchuelerLupe();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(SchuelerLupeTest, OfflineOnlyTheCourseChoicesAndUnknownPupil) {
  KibDat.OhneZenrolZugriff = true;
  // Offline and with a pupil that is known to no source, only the course-choice panel is shown.
  OpenSchuelerLupe(kFremd, QString());
  TFSchuelerLupe* l = SchuelerLupe();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->windowTitle(), S("Schülerdaten: ???"));
  EXPECT_TRUE(l->KurswahlPanel()->isVisible());
  EXPECT_FALSE(l->NamenPanel()->isVisible());
  EXPECT_FALSE(l->Seiten()->isVisible());
  EXPECT_FALSE(l->Schalter(0)->isVisible());
  EXPECT_EQ(l->GridKurswahlen()->columnCount(), 8);
  QStringList kopf;
  for (int c = 0; c < 8; ++c) kopf << l->GridKurswahlen()->horizontalHeaderItem(c)->text();
  EXPECT_EQ(kopf, (QStringList{"#", "1. W.", "2. W.", "3. W.", "Zuw.", "Fix.", "Art", "Fach"}));
  // Opening a known pupil in the same window fills the course choices.
  OpenSchuelerLupe(kAnna, QString());
  EXPECT_EQ(Spalte(l->GridKurswahlen(), "Fix."), QStringList{"+"});
}

TEST_F(SchuelerLupeTest, NothingForMinusOneOrInPlanningModeAndClosedWithoutZenrol) {
  OpenSchuelerLupe(-1, QString());
  EXPECT_EQ(SchuelerLupe(), nullptr);
  // The planning mode flag is cleared again before the Zenrol connection is closed, so the third
  // case checks the missing connection alone.
  KibDat.SchulDaten.PlanungsModus = true;
  OpenSchuelerLupe(kAnna, QString());
  EXPECT_EQ(SchuelerLupe(), nullptr);
  KibDat.SchulDaten.PlanungsModus = false;
  CloseZenrolDB();
  OpenSchuelerLupe(kAnna, QString());
  EXPECT_EQ(SchuelerLupe(), nullptr) << "without a Zenrol connection the window closes itself";
}

TEST_F(SchuelerLupeTest, SwitchesAreStoredWhenTheWindowCloses) {
  OpenSchuelerLupe(kAnna, QString());
  TFSchuelerLupe* l = SchuelerLupe();
  ASSERT_NE(l, nullptr);
  // The switches act at once on their panels.
  l->Schalter(4)->setChecked(false);
  EXPECT_FALSE(l->Diagramm()->isVisible());
  l->Schalter(2)->setChecked(false);
  EXPECT_FALSE(l->ZeugnisPanel()->isVisible());
  l->resize(500, 600);
  CloseSchuelerLupe();
  EXPECT_EQ(SchuelerLupe(), nullptr);
  // Closing the window stores every switch and the window size; the switch left on stays true.
  EXPECT_FALSE(KibDat.SchuelerLupeParameter.ZeigeChartVerteilung);
  EXPECT_FALSE(KibDat.SchuelerLupeParameter.ZeigegbZAInfo);
  EXPECT_TRUE(KibDat.SchuelerLupeParameter.ZeigegbKurswahlen);
  EXPECT_EQ(KibDat.SLupeFormularfenster.W, 500);
}

TEST_F(SchuelerLupeTest, NoRemarksGivesTheMessage) {
  // None of the periods written in SetUp has a remark.
  OpenSchuelerLupe(kAnna, QString());
  kibtest::DialogScript dialogs({1});
  SchuelerLupe()->ZeigeBemerkungen();
  ASSERT_EQ(dialogs.shown().size(), 1);
  EXPECT_TRUE(dialogs.shown()[0].instruction.contains("Keine Bemerkungen gefunden!") ||
              dialogs.shown()[0].content.contains("Keine Bemerkungen gefunden!"));
}

TEST_F(SchuelerLupeTest, FillingNeverEndsTheCallersBulkOperation) {
  BeginGruppenProzess();
  OpenSchuelerLupe(kAnna, QString());
  // The window fills inside the caller's bulk operation and leaves it active; only the caller's
  // EndGruppenProzess ends it.
  EXPECT_TRUE(GruppenProzessAktiv());
  EndGruppenProzess();
  EXPECT_FALSE(GruppenProzessAktiv());
}

}  // namespace
