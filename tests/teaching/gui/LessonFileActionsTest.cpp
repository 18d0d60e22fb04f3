// The imports and exports of the teaching-assignment window on the tiny
// demo school: Kurse.Dat written and read back, the timetable file, the
// import from Zenrol's performance rows and the Excel workbook.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <optional>

#include "core/state/ProgramGlobals.h"
#include "teaching/LessonHelpers.h"
#include "tests/support/ModalScript.h"
#include "tests/support/XlsxTexts.h"
#include "tests/teaching/gui/DemoUVFixture.h"
#include "ui/ExportFormatDialog.h"
#include "ui/ImportFileDialog.h"

using namespace uvtest;

namespace {

// Takes the next chooser as preselected, except the rows of `abwaehlen`,
// and keeps what it showed.
class Auswahl {
 public:
  // The handler records the chooser's title, its headers (columns counted from 1) and its rows
  // (counted from 0), and folds each row's mark into alleMarkiert. Only then does it clear the
  // rows in abwaehlen and accept, so alleMarkiert reports the chooser's own preselection and not
  // the test's changes. The lambda captures this, so the object must stay where it is while a
  // chooser can still appear.
  explicit Auswahl(QList<int> abwaehlen = {}) {
    m_handler.emplace([this, abwaehlen](TFAusWahl& w) {
      titel = w.windowTitle();
      for (int s = 1; s <= w.Tabelle().SpaltenAnzahl(); ++s) kopf << w.Tabelle().Kopf(s);
      for (int z = 0; z < w.Tabelle().ListenAnzahl(); ++z) {
        zeilen << w.Tabelle().Eintrag(z);
        alleMarkiert = alleMarkiert && w.IsMarkiert(z);
      }
      // Indices are positions in the chooser's list. For example, {1} in the timetable test clears
      // the second row, "5a — E — PUK — MEI — 3 …".
      for (int z : abwaehlen) w.SetMarkiert(z, false);
      w.AuswahlUebernehmen();
    });
  }
  // This stays empty while no chooser has appeared. Tests use that to show that an import stopped
  // before the chooser.
  QString titel;
  QStringList kopf;
  QStringList zeilen;
  // Starts as true, so a chooser with no rows also leaves it true.
  bool alleMarkiert = true;

 private:
  // Held for the object's lifetime, so the handler stays active for exactly as long as its Auswahl
  // exists.
  std::optional<kibtest::ModalHandler<TFAusWahl>> m_handler;
};

// The file dialog answers with `datei` and keeps what it offered.
class DateiWahl {
 public:
  explicit DateiWahl(const QString& datei) {
    // Each call records the offered file type and mask and answers with datei, whatever was
    // offered. The chooser that was installed before is kept so that it can be put back later.
    m_previous = SetImportFileChooser([this, datei](QWidget*, const QString& typ, const QString& maske) {
      angeboten << typ + " " + maske;
      return datei;
    });
  }
  // Putting the previous chooser back on destruction ties the stubbed dialog to this object's
  // scope. Declared before an Auswahl, a DateiWahl outlives it.
  ~DateiWahl() { SetImportFileChooser(std::move(m_previous)); }
  // Holds one entry per time the dialog was opened, such as "Zenrol Kursdateien (\"Kurse.dat\")
  // Kurse.dat".
  QStringList angeboten;

 private:
  ImportFileChooser m_previous;
};

class LessonFileActionsUV : public DemoUV {
 protected:
  void SetUp() override {
    DemoUV::SetUp();
    // A fatal failure in the base setup leaves the demo school unusable, so nothing more is
    // prepared.
    if (HasFatalFailure()) return;
    // Exports put file names directly after this path (for example TempPath + "Kurse.Dat"), so the
    // trailing slash is required.
    KibDat.TempPath = tmp.path() + "/";
    // M is the subject left out of Gezeigt5a5b. Its lessons show that an import leaves subjects
    // that are not displayed untouched.
    m = GetFachIDByKrz("M");
    ASSERT_GT(m, 0);
  }

  // The class lessons of a condition, each as "class subject kind/general
  // teacher hours additional-teacher hours report+epochal", sorted.
  QStringList Unterrichte(const QString& where) {
    // Each row becomes one string. Missing hours read as NULL and a missing teacher as empty, so
    // "5a E PUK/PUK SCH 3  NULL +-" has a double space for the empty additional teacher. The last
    // token joins AufZeugnis and VorherAbgeschl with no space between them. The text in where is
    // pasted into the SQL unchanged.
    const kib::SqlRows r = dm.conKib.query(
        "SELECT Klasse || ' ' || Krz || ' ' || Kursart || '/' || IFNULL(KursartAllg, '') || ' ' || "
        "IFNULL(FachLehrer, '') || ' ' || IFNULL(Wochenstunden, 'NULL') || ' ' || IFNULL(Zusatzkraft, '') || ' ' || "
        "IFNULL(WochenstdZusatzkraft, 'NULL') || ' ' || AufZeugnis || VorherAbgeschl FROM (SELECT UV.*, F.FachKrz "
        "AS Krz FROM UV INNER JOIN Faecher F ON F.ID = UV.Fach_ID) WHERE Art = 'K' AND " +
        where);
    QStringList out;
    for (const QVariantList& row : r.rows) out << row[0].toString();
    // Sorting makes the comparison independent of row IDs and insertion order.
    out.sort();
    return out;
  }
  // Every row of table UV that a condition leaves out, IDs included.
  QString Uebrige(const QString& where) {
    // Rows are ordered by ID and joined as "ID/Klasse/Fach_ID/FachLehrer". Comparing the result
    // before and after an action therefore also catches changed IDs. Uebrige("0") covers the whole
    // table, because NOT (0) holds for every row.
    return dm.conKib
        .query(
            "SELECT group_concat(Zeile, ';') FROM (SELECT ID || '/' || Klasse || '/' || Fach_ID || '/' || "
            "IFNULL(FachLehrer, '') AS Zeile FROM UV WHERE NOT (" +
            where + ") ORDER BY ID)")
        .rows[0][0]
        .toString();
  }
  static double Ist(const QString& k) { return KibDat.dicLehrerUV.value(k).UV.Ist; }
  // The accounts as a reload builds them.
  QMap<QString, double> KontenNachNeuladen() {
    // This rebuilds the lessons, the courses and then the teacher accounts from the database, in
    // that order. It replaces the in-memory state, so any snapshot taken with Konten() must be
    // taken before the call.
    LoadLstUVFromDB(dm, nullptr);
    GetLstUVKurse(dm, nullptr);
    DicLehrerUVBilden();
    QMap<QString, double> out;
    for (auto it = KibDat.dicLehrerUV.cbegin(); it != KibDat.dicLehrerUV.cend(); ++it) out[it.key()] = it->UV.Ist;
    return out;
  }
  static QMap<QString, double> Konten() {
    QMap<QString, double> out;
    for (auto it = KibDat.dicLehrerUV.cbegin(); it != KibDat.dicLehrerUV.cend(); ++it) out[it.key()] = it->UV.Ist;
    return out;
  }
  // Lessons 17 (two lines of 5a), 18 (5a and 5b at once), 20 and 21 (5a,
  // E, two teachers).
  QString StundenplanDatei() {
    // Fields separated by semicolons, with CRLF line ends. The first field is the lesson number,
    // then the class is fifth, the teacher sixth, the subject seventh and the hours eleventh. The
    // two lines of lesson 17 come back as one lesson, with SCH as additional teacher.
    const QString datei = tmp.filePath("GPU002.TXT");
    QFile f(datei);
    // EXPECT rather than ASSERT, because the gtest ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "17;;;1;\"5a\";\"MEI\";\"D\";;;;4.0;\"G1\"\r\n17;;;1;\"5a\";\"SCH\";\"D\";;;;2.0;\r\n"
        "18;;;1;\"5a\";\"MEI\";\"M\";;;;4.0;\r\n18;;;1;\"5b\";\"MEI\";\"M\";;;;4.0;\r\n"
        "20;;;1;\"5a\";\"MEI\";\"E\";;;;3;\r\n21;;;1;\"5a\";\"SCH\";\"E\";;;;2;\r\n");
    return datei;
  }
  // This matches the part shown by Oeffne("D;E;", "5a;5b;"): the subjects d and e in classes 5a
  // and 5b.
  QString Gezeigt5a5b() const { return QString("Klasse IN ('5a', '5b') AND Fach_ID IN (%1, %2)").arg(d).arg(e); }

  // Stays -1 until SetUp finds subject M. SetUp asserts that the ID is positive.
  int m = -1;
};

}  // namespace

TEST_F(LessonFileActionsUV, ActionsOfTheFilePage) {
  TFUV* w = Oeffne();
  ASSERT_TRUE(w);
  // Each row gives an action's object name, its caption, its shortcut in portable text ("" for
  // none) and whether it is visible. Untis export is the only action expected to be hidden.
  const struct {
    const char* name;
    const char* caption;
    const char* keys;
    bool sichtbar;
  } cases[] = {
      {"Action_ExportUVExcel", "Excel", "", true},
      {"Action_ExportUVStandard", "Standard Export", "Ctrl+X", true},
      {"Action_ExportUVSchnittstelleZenrol", "Export: Schnittstelle Zenrol", "", true},
      {"Action_ExportUVUntis", "Export: Untis", "", false},
      {"Action_ImportUVZenrol", "Import: Zenrol", "", true},
      {"Action_ImportUVSchnittstelleZenrol", "Import: Schnittstelle Zenrol", "", true},
      {"Action_ImportUVUntis", "Import: Untis", "", true},
  };
  for (const auto& c : cases) {
    QAction* a = w->Aktion(c.name);
    ASSERT_TRUE(a) << c.name;
    EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(a->shortcut().toString(QKeySequence::PortableText), c.keys) << c.name;
    EXPECT_EQ(a->isVisible(), c.sichtbar) << c.name;
  }
  EXPECT_EQ(w->Aktion("Action_ImportUVUntis")->toolTip(), "Import der UV aus Untis (\"GPU002.Txt\")");
  EXPECT_EQ(w->Aktion("Action_ImportUVZenrol")->toolTip(), "Direktimport der UV aus Zenrol");
}

// The three new 5b rows are D for MEI with NULL hours, E for SCH off the report ('-') and M for
// SCH with 5 hours. The M row lies outside Gezeigt5a5b.
TEST_F(LessonFileActionsUV, KurseDatWrittenAndReadBackGivesTheShownClassLessonsOnTheReport) {
  // 5b: an epochal lesson without hours, one off the report, and one of a
  // subject that is not shown.
  dm.conKib.execute(
      "INSERT INTO UV (Art, Klasse, FachLehrer, Kursart, KursartAllg, AufZeugnis, VorherAbgeschl, Fach_ID, "
      "Wochenstunden) VALUES ('K', '5b', 'MEI', 'PUK', 'PUK', '+', '+', ?, NULL), ('K', '5b', 'SCH', 'PUK', 'PUK', "
      "'-', '-', ?, 2), ('K', '5b', 'SCH', 'PUK', 'PUK', '+', '-', ?, 5)",
      {d, e, m});
  // The baseline is checked before export, so that the later differences can be read as effects of
  // the round trip: NULL hours become 0 and the 5b E lesson goes back on the report.
  ASSERT_EQ(Unterrichte(Gezeigt5a5b()), (QStringList{"5a D PUK/PUK MEI 4 SCH 2 +-", "5a E PUK/PUK SCH 3  NULL +-",
                                                     "5b D PUK/PUK MEI NULL  NULL ++", "5b E PUK/PUK SCH 2  NULL --"}));
  TFUV* w = Oeffne("D;E;", "5a;5b;");
  ASSERT_TRUE(w);
  const QString datei = KibDat.TempPath + "Kurse.Dat";
  {
    // One OK answers the export's success message, whose content is the written path.
    kibtest::DialogScript script({mrOk});
    w->Aktion("Action_ExportUVSchnittstelleZenrol")->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].title, "Datenexport");
    EXPECT_EQ(script.shown()[0].instruction, "Daten wurden exportiert (Format: \"Kurse.dat\")");
    EXPECT_EQ(script.shown()[0].content, datei);
  }
  ASSERT_TRUE(QFileInfo::exists(datei));
  // Taken after the export and before the import, so the later equality proves that the import
  // replaced only the shown lessons.
  const QString uebrige = Uebrige(Gezeigt5a5b());

  DateiWahl wahl(datei);
  Auswahl auswahl;
  {
    // Only the current section; delete the stored lessons first.
    kibtest::DialogScript script({mrYes, mrYes});
    w->Aktion("Action_ImportUVSchnittstelleZenrol")->trigger();
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown()[0].instruction, "Nur Daten des aktuellen Abschnitts einlesen?");
    EXPECT_EQ(script.shown()[1].instruction, "Alle bereits gespeicherten Daten zur Unterrichtsverteilung löschen?");
  }
  EXPECT_EQ(wahl.angeboten, QStringList{"Zenrol Kursdateien (\"Kurse.dat\") Kurse.dat"});
  EXPECT_EQ(auswahl.titel, "Unterrichtsdaten wählen");
  EXPECT_EQ(auswahl.kopf.join(";"), "Kl.;Fa.;Art;LK;Wst.;ZK;ZWS;E.;Sj.;LA");
  // Four rows: one per lesson in the shown part, while the M lesson and the other classes stay out
  // of the file.
  EXPECT_EQ(auswahl.zeilen.size(), 4);
  EXPECT_TRUE(auswahl.alleMarkiert);

  // The same lessons, all on the report; unset hours come back as 0.
  EXPECT_EQ(Unterrichte(Gezeigt5a5b()), (QStringList{"5a D PUK/PUK MEI 4 SCH 2 +-", "5a E PUK/PUK SCH 3  NULL +-",
                                                     "5b D PUK/PUK MEI 0  NULL ++", "5b E PUK/PUK SCH 2  NULL +-"}));
  EXPECT_EQ(Uebrige(Gezeigt5a5b()), uebrige);
  // The cell text has the form "K: teacher (hours) kind", and it shows the hours converted from
  // NULL to 0.
  EXPECT_EQ(w->ZellenText("5b", "D"), "K: MEI (0) PUK");
  const QMap<QString, double> konten = Konten();
  // The accounts updated during the import must match a full rebuild from the database.
  EXPECT_EQ(konten, KontenNachNeuladen());

  // A file that cannot be written is reported.
  KibDat.TempPath = tmp.filePath("fehlt/");
  kibtest::DialogScript script({mrOk});
  w->Aktion("Action_ExportUVSchnittstelleZenrol")->trigger();
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction,
            "Die Datei '" + KibDat.TempPath + "Kurse.Dat' konnte nicht geschrieben werden!");
}

TEST_F(LessonFileActionsUV, TimetableFileThroughTheChooserIntoTheTableAndTheAccounts) {
  const QString datei = StundenplanDatei();
  // Subject M is shown too. Even so, the chooser rows do not include lesson 18.
  TFUV* w = Oeffne("D;E;M;", "5a;5b;");
  ASSERT_TRUE(w);
  const double mei = Ist("MEI");
  const double sch = Ist("SCH");
  // Every row outside 5a and 5b, to be compared after the import.
  const QString uebrige = Uebrige("Klasse IN ('5a', '5b')");
  DateiWahl wahl(datei);
  // The lesson of MEI in E is left out.
  Auswahl auswahl({1});
  {
    kibtest::DialogScript script({mrYes});
    w->Aktion("Action_ImportUVUntis")->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, "Alle bereits gespeicherten Daten zur Unterrichtsverteilung löschen?");
  }
  // The Untis dialog offers a "*.txt" mask, while the Zenrol import offers the fixed name
  // Kurse.dat.
  EXPECT_EQ(wahl.angeboten, QStringList{"Untis UV-Dateien (\"GPU002.txt\") *.txt"});
  EXPECT_EQ(auswahl.kopf.join(";"), "Kl.;Fa.;Art;LK;Wst.;ZK;ZWS;UUNr");
  EXPECT_EQ(auswahl.zeilen, (QStringList{"5a — D — PUK — MEI — 4 — SCH — 2 — 17", "5a — E — PUK — MEI — 3 —  —  — 20",
                                         "5a — E — PUK — SCH — 2 —  —  — 21"}));
  // After the deletion, 5b has no lessons left in D or E, and 5a keeps only the lessons accepted
  // in the chooser.
  EXPECT_EQ(Unterrichte("Klasse IN ('5a', '5b')"),
            (QStringList{"5a D PUK/PUK MEI 4 SCH 2 +-", "5a E PUK/PUK SCH 2  NULL +-"}));
  EXPECT_EQ(Uebrige("Klasse IN ('5a', '5b')"), uebrige);
  EXPECT_EQ(w->ZellenText("5a", "E"), "K: SCH (2) PUK");
  // The accounts count the new lessons without a reload: SCH had 2 + 3
  // hours in 5a and now has 2 + 2; MEI keeps its 4.
  EXPECT_DOUBLE_EQ(Ist("MEI"), mei);
  EXPECT_DOUBLE_EQ(Ist("SCH"), sch - 1);
  EXPECT_EQ(Konten(), KontenNachNeuladen());
}

// A lesson that cannot be written after "Ja" to the deletion: the shown
// lessons are not lost, and nothing of the file is half in.
TEST_F(LessonFileActionsUV, AFailedWriteLeavesTheLessonsAsTheyWere) {
  TFUV* w = Oeffne("D;E;M;", "5a;5b;");
  ASSERT_TRUE(w);
  // Uebrige("0") takes the whole table, so a deletion that went through without its imports would
  // show here.
  const QString vorher = Uebrige("0");
  const QMap<QString, double> konten = Konten();
  // Inserts of SCH lessons are aborted by a trigger. Lesson 17's additional teacher and lesson 21
  // therefore fail partway through the write.
  dm.conKib.exec(
      "CREATE TRIGGER nein BEFORE INSERT ON UV WHEN NEW.FachLehrer = 'SCH' BEGIN SELECT RAISE(ABORT, 'gesperrt'); "
      "END");
  DateiWahl wahl(StundenplanDatei());
  Auswahl auswahl;
  {
    // Yes to the deletion, then OK to as many error messages as appear. Only the first dialog's
    // presence is asserted, so the number of messages is not pinned down.
    kibtest::DialogScript script({mrYes, mrOk, mrOk, mrOk});
    w->Aktion("Action_ImportUVUntis")->trigger();
    ASSERT_GE(script.shown().size(), 1);
  }
  // Dropped before the checks, so the rebuild in KontenNachNeuladen reads the table without the
  // trigger in place.
  dm.conKib.exec("DROP TRIGGER nein");
  EXPECT_EQ(Uebrige("0"), vorher);
  EXPECT_EQ(Konten(), konten);
  EXPECT_EQ(Konten(), KontenNachNeuladen());
}

TEST_F(LessonFileActionsUV, BadLinesAreNamedBeforeTheChooserAndNoStopsTheImport) {
  const QString datei = tmp.filePath("GPU002.txt");
  {
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("20;;;1;5a;MEI;E;;;;3;\r\n21;;;1;5a;SCH;XX;;;;2;\r\n22;;;1\r\n");
  }
  TFUV* w = Oeffne("D;E;", "5a;");
  ASSERT_TRUE(w);
  const QString tabelle = Uebrige("0");
  DateiWahl wahl(datei);
  Auswahl auswahl;
  {
    // No to the single message about the bad lines ends the import before the file chooser: the
    // table is unchanged and auswahl never sees a chooser.
    kibtest::DialogScript script({mrNo});
    w->Aktion("Action_ImportUVUntis")->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].content, "Zeile 2: Fach 'XX' unbekannt\rZeile 3: zu wenige Felder");
  }
  EXPECT_TRUE(auswahl.titel.isEmpty());
  EXPECT_EQ(Uebrige("0"), tabelle);

  // An empty file has no data.
  {
    QFile f(datei);
    // Truncate empties the existing file. Closing it at the end of the block leaves zero bytes
    // behind, and the same DateiWahl still offers that file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  }
  kibtest::DialogScript script({mrOk});
  w->Aktion("Action_ImportUVUntis")->trigger();
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Keine Daten zur Unterrichtsverteilung gefunden.");
  EXPECT_TRUE(auswahl.titel.isEmpty());
}

// Two valid 60-hour lines of one class, subject and teacher merge into 120
// hours, more than a week holds: the lesson is named with both lines
// before the chooser, not offered and not stored; the other lesson is.
TEST_F(LessonFileActionsUV, AMergedLessonBeyondTheHoursRangeIsNamedAndNotStored) {
  const QString datei = tmp.filePath("GPU002.txt");
  {
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("20;;;1;5a;MEI;E;;;;60;\r\n21;;;1;5a;SCH;D;;;;2;\r\n22;;;1;5a;MEI;E;;;;60;\r\n");
  }
  TFUV* w = Oeffne("D;E;", "5a;");
  ASSERT_TRUE(w);
  DateiWahl wahl(datei);
  Auswahl auswahl;
  {
    // The first Yes continues with the remaining lines, and the second confirms the deletion.
    kibtest::DialogScript script({mrYes, mrYes});
    w->Aktion("Action_ImportUVUntis")->trigger();
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown()[0].instruction,
              "Einige Zeilen der Datei können nicht übernommen werden - mit den übrigen Zeilen fortfahren?");
    EXPECT_EQ(script.shown()[0].content, "Zeilen 1, 3 (zusammengefasst): Klasse: 5a, Fach: " + GetFachBezByID(e) +
                                             ", LK: MEI: Wochenstunden 120 ungültig (erlaubt: 0 bis 99)");
    EXPECT_EQ(script.shown()[1].instruction, "Alle bereits gespeicherten Daten zur Unterrichtsverteilung löschen?");
  }
  EXPECT_EQ(auswahl.zeilen, QStringList{"5a — D — PUK — SCH — 2 —  —  — 21"});
  EXPECT_EQ(Unterrichte("Klasse = '5a'"), QStringList{"5a D PUK/PUK SCH 2  NULL +-"});
  EXPECT_EQ(dm.conKib.query("SELECT COUNT(*) FROM UV WHERE Wochenstunden > 99").rows[0][0].toInt(), 0);
  // The old 5a E lesson was deleted and the merged one was refused, so the cell stays empty.
  EXPECT_EQ(w->ZellenText("5a", "E"), "");
}

// A file the system refuses to read (procfs refuses even root) is named as
// unreadable, not reported as a file without lessons.
TEST_F(LessonFileActionsUV, AnUnreadableFileIsNamed) {
  TFUV* w = Oeffne("D;E;", "5a;");
  ASSERT_TRUE(w);
  // The answer is a path that exists but cannot be read. The message shows that path as its
  // content.
  DateiWahl wahl("/proc/self/mem");
  Auswahl auswahl;
  kibtest::DialogScript script({mrOk});
  w->Aktion("Action_ImportUVUntis")->trigger();
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Die Datei kann nicht gelesen werden!");
  EXPECT_EQ(script.shown()[0].content, "/proc/self/mem");
  EXPECT_TRUE(auswahl.titel.isEmpty());
}

TEST_F(LessonFileActionsUV, ZenrolImportReplacesTheShownLessonsWithNewIDs) {
  // Every planning pupil of 5a has the same D and E rows in Zenrol.
  const kib::SqlRows la = conZenrol()->query(
      "SELECT ID, Schueler_ID, SchulnrEigner FROM SchuelerLernabschnittsdaten WHERE Jahr = ? AND Abschnitt = ? AND "
      "Klasse = '5a'",
      {KibDat.SchulDaten.Schuljahr, KibDat.SchulDaten.Abschnitt});
  int schueler = 0;
  // Only section rows of pupils in dicSchueler are counted and rewritten. For each of them, the D
  // and E rows are replaced by D for MEI with 3 hours and E for SCH with 2 hours plus MEI as
  // additional teacher for 1 hour.
  for (const QVariantList& row : la.rows) {
    if (!KibDat.dicSchueler.contains(row[1].toInt())) continue;
    ++schueler;
    conZenrol()->execute("DELETE FROM SchuelerLeistungsdaten WHERE Abschnitt_ID = ? AND Fach_ID IN (?, ?)",
                         {row[0], d, e});
    conZenrol()->execute(
        "INSERT INTO SchuelerLeistungsdaten (Abschnitt_ID, SchulnrEigner, Fach_ID, Kursart, KursartAllg, FachLehrer, "
        "Zusatzkraft, Wochenstunden, WochenstdZusatzkraft, AufZeugnis, VorherAbgeschl) VALUES (?, ?, ?, 'PUK', 'PUK', "
        "'MEI', NULL, 3, NULL, '+', '-'), (?, ?, ?, 'PUK', 'PUK', 'SCH', 'MEI', 2, 1, '+', '+')",
        {row[0], row[2], d, row[0], row[2], e});
  }
  // The imported lessons must show AnzahlSchueler equal to this count, which has to be at least 2.
  ASSERT_GE(schueler, 2) << "the demo school has too few planning pupils in 5a";
  // 5a keeps a lesson of a subject that is not shown; it has the highest ID.
  dm.conKib.execute(
      "INSERT INTO UV (Art, Klasse, FachLehrer, Kursart, KursartAllg, AufZeugnis, VorherAbgeschl, "
      "Fach_ID, Wochenstunden) VALUES ('K', '5a', 'SCH', 'PUK', 'PUK', '+', '-', ?, 5)",
      {m});
  const qint64 maxID = dm.conKib.query("SELECT MAX(ID) FROM UV").rows[0][0].toLongLong();
  const QString gezeigt = QString("Klasse = '5a' AND Fach_ID IN (%1, %2)").arg(d).arg(e);
  const QString uebrige = Uebrige(gezeigt);
  TFUV* w = Oeffne("D;E;", "5a;");
  ASSERT_TRUE(w);
  const double mei = Ist("MEI");
  const double sch = Ist("SCH");
  {
    // Yes to determining the lessons, Yes to importing only the shown subjects, and Yes to the
    // deletion.
    kibtest::DialogScript script({mrYes, mrYes, mrYes});
    w->Aktion("Action_ImportUVZenrol")->trigger();
    ASSERT_EQ(script.shown().size(), 3);
    EXPECT_EQ(script.shown()[0].instruction, "Unterrichtsverteilung aus Zenrol-Lernabschnittsdaten bestimmen?");
    EXPECT_EQ(script.shown()[1].title, "Import");
    EXPECT_EQ(script.shown()[1].instruction, "Nur die angezeigten Fächer importieren?");
    EXPECT_EQ(script.shown()[1].content, "bei \"Nein\" werden alle Fächer der Klasse importiert");
    EXPECT_EQ(script.shown()[2].instruction,
              "Alle bereits gespeicherten Daten zur Unterrichtsverteilung werden gelöscht - Bitte bestätigen!");
  }
  EXPECT_EQ(Unterrichte(gezeigt), (QStringList{"5a D PUK/PUK MEI 3  NULL +-", "5a E PUK/PUK SCH 2 MEI 1 ++"}));
  const kib::SqlRows neu =
      dm.conKib.query("SELECT MIN(ID), MAX(AnzahlSchueler), MIN(AnzahlSchueler) FROM UV WHERE " + gezeigt);
  // New lessons start just above the highest existing ID rather than reusing the deleted IDs.
  EXPECT_EQ(neu.rows[0][0].toLongLong(), maxID + 1);
  EXPECT_EQ(neu.rows[0][1].toInt(), schueler);
  EXPECT_EQ(neu.rows[0][2].toInt(), schueler);
  EXPECT_EQ(Uebrige(gezeigt), uebrige);
  EXPECT_EQ(w->ZellenText("5a", "D"), "K: MEI (3) PUK");
  // MEI: 4 hours of D became 3, and 1 as additional teacher of E; SCH: 2
  // as additional teacher of D and 3 of E became 2 of E.
  EXPECT_DOUBLE_EQ(Ist("MEI"), mei);
  EXPECT_DOUBLE_EQ(Ist("SCH"), sch - 3);
  EXPECT_EQ(Konten(), KontenNachNeuladen());

  // "Nein" to the deletion changes nothing and reloads.
  const QString tabelle = Uebrige("0");
  // Yes, then No to "only the shown subjects", then No to the deletion. All three questions
  // appear, and the whole table stays as it was.
  kibtest::DialogScript script({mrYes, mrNo, mrNo});
  w->Aktion("Action_ImportUVZenrol")->trigger();
  EXPECT_EQ(script.shown().size(), 3);
  EXPECT_EQ(Uebrige("0"), tabelle);
}

TEST_F(LessonFileActionsUV, ExcelWorkbookHoldsBothHeaderRowsAndTheMatrixStaysAsItWas) {
  TFUV* w = Oeffne("D;E;", "5a;5b;");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->GeheZuZelle("5a", "E"));
  // The current row and column are recorded to show that exporting does not move the matrix
  // cursor.
  const int zeile = w->Matrix()->currentSourceRow();
  const QString spalte = w->Matrix()->currentKey();
  const QString datei = KibDat.TempPath + "Unterrichtsverteilung.xlsx";
  {
    kibtest::DialogScript script({mrOk});
    w->Aktion("Action_ExportUVExcel")->trigger();
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].title, "UV - Export");
    EXPECT_EQ(script.shown()[0].instruction, "Daten wurden exportiert! (Format: MS-Excel)");
    EXPECT_EQ(script.shown()[0].content, datei);
  }
  // One string list per sheet row: the header, the sum row, then 5a and 5b, which makes four rows.
  const QList<QStringList> mappe = kibtest::XlsxSheetTexts(datei);
  ASSERT_EQ(mappe.size(), 4);
  EXPECT_EQ(mappe[0], (QStringList{"Kl.", "Sum.", "D", "E"}));
  EXPECT_EQ(mappe[1].value(0), "Sum.");
  EXPECT_EQ(mappe[1].value(2), w->FachSumme("D"));
  EXPECT_EQ(mappe[2], (QStringList{"5a", w->KlassenSumme("5a"), w->ZellenText("5a", "D"), w->ZellenText("5a", "E")}));
  EXPECT_EQ(w->Matrix()->currentSourceRow(), zeile);
  EXPECT_EQ(w->Matrix()->currentKey(), spalte);
  // Row 0 of the matrix is still the sum row after the export.
  EXPECT_EQ(w->Matrix()->cellText(0, "Kl."), "Sum.");

  // An existing workbook is only replaced after the question.
  kibtest::DialogScript script({mrNo});
  w->Aktion("Action_ExportUVExcel")->trigger();
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Datei <" + datei + "> existiert bereits - Überschreiben ?");
}

TEST_F(LessonFileActionsUV, StandardExportGoesThroughTheExportFormatDialog) {
  TFUV* w = Oeffne("D;E;", "5a;");
  ASSERT_TRUE(w);
  const QString datei = tmp.filePath("uv.csv");
  bool gesehen = false;
  // The format dialog runs as a real modal window. The single-shot timer fires only once its event
  // loop is running.
  kibtest::RealModalWindows shownForReal;  // driven below once its loop runs
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<TFSaveTo*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    gesehen = true;
    // Choosing the format with key 'C', giving the path and pressing Export closes the dialog. The
    // one OK then answers the success message.
    dlg->formatButton(ExportFormatIndex('C'))->click();
    dlg->E_FN()->setText(datei);
    dlg->BExport()->click();
  });
  kibtest::DialogScript script({mrOk});
  w->Aktion("Action_ExportUVStandard")->trigger();
  EXPECT_TRUE(gesehen);
  QFile f(datei);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.contains("Kl.")) << text.toStdString();
  EXPECT_TRUE(text.contains("5a")) << text.toStdString();
}
