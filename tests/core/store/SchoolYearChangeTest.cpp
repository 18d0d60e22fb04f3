// The school-year change on a small planning file that holds every row of
// both decision tables: its protocol, the pupils, courses, choices and
// classes afterwards, the new pupils from the reader, and the result when a
// step fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/base/Messages.h"
#include "core/base/NumberDateUtils.h"
#include "core/base/TextUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "core/store/SchoolYearChange.h"
#include "platform/SqlDb.h"
#include "tests/support/DialogScript.h"

namespace {

// Records each StartProgress__ call as "maximum text" so a test can check how many items a step
// announced; advancing and stopping are ignored.
class RecordingProgress : public IKibProgress {
 public:
  void StartProgress__(int maximum, const QString& hinweis) override {
    starts << QStringLiteral("%1 %2").arg(maximum).arg(hinweis);
  }
  void AdvanceProgress__(const QString&) override {}
  void StoppProgress__() override {}
  QStringList starts;
};

// Each test builds a small planning file from the schema SQL with sample rows, after pointing the
// protocol into the temporary directory and fixing the clock; TearDown puts the global KibDat
// state back.
class Schuljahreswechsel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("Prot");
    // The KibDat fields changed below are saved first so TearDown can restore them for later
    // tests.
    saved.ProtPath = KibDat.ProtPath;
    saved.ProtDatei = KibDat.ProtDatei;
    saved.SchulDaten = KibDat.SchulDaten;
    saved.ZenrolDaten = KibDat.ZenrolDaten;
    KibDat.ProtPath = dir.filePath("Prot") + '/';
    KibDat.ProtDatei = "Prot.html";
    KibDat.SchulDaten = tZenroldaten{};
    KibDat.ZenrolDaten = tZenroldaten{};
    // Matches the SchulNrEigner of the EigeneSchule row inserted below.
    KibDat.ZenrolDaten.SchulNrEigner = 123456;
    // A fixed clock keeps the date and time lines of the protocol the same on every run.
    SetNowForTests(QDateTime(QDate(2026, 7, 1), QTime(8, 9, 10)));
    ResetGruppenProzess();
    KibDat.ClearContainers();
    // The name has the form KibDBLernabschnittAusDateiname accepts, and its year and period agree
    // with Schuljahr and SchuljahrAbschnitt in EigeneSchule.
    file = dir.filePath("Kibano_2026_1.DB3");
    // A local connection that ends with SetUp, so the file is no longer held open when a test
    // runs.
    kib::SqlDb db;
    db.open(file, QString(), kib::SqlDb::OpenMode::ReadWriteCreate);
    db.exec(KibDBSchemaSql());
    // Jahrgaenge chain 1→2→3→4 through Folgejahrgang_ID, with 4 and EF having no successor; each
    // pupil has a different LA_VersetzungKrz or LA_Folgeklasse case, including the unknown class
    // 9z; each Kurse row has a different Fortschreibungsart; Klassen 7b names the missing previous
    // class 6x and 8a is hidden.
    db.exec(QString::fromUtf8(
        "INSERT INTO EigeneSchule (SchulNrEigner, SchulNr, Schuljahr, SchuljahrAbschnitt) "
        " VALUES (123456, '123456', 2026, 1);"
        "INSERT INTO Jahrgaenge (ID, InternKrz, ASDJahrgang, SekStufe, Folgejahrgang_ID, Sichtbar) VALUES "
        " (1, '05', '05', 'SI', 2, '+'), (2, '06', '06', 'SI', 3, '+'), (3, '07', '07', 'SI', 4, '+'),"
        " (4, '08', '08', 'SI', NULL, '+'), (5, 'EF', 'EF', 'SII', NULL, '+');"
        "INSERT INTO Klassen (ID, Klasse, Jahrgang_ID, ASDJahrgang, KlassenlehrerKrz, StvKlassenlehrerKrz, VKlasse, "
        " Sichtbar) VALUES "
        " (1, '5a', 1, '05', 'AAA', 'BBB', NULL, '+'), (2, '6a', 2, '06', 'CCC', 'DDD', '5a', '+'),"
        " (3, '7a', 3, '07', 'EEE', NULL, '6a', '+'), (4, '7b', 3, '07', 'FFF', 'GGG', '6x', '+'),"
        " (5, 'EF', 5, 'EF', NULL, NULL, NULL, '+'), (6, '8a', 4, '08', 'HHH', NULL, '7a', '-');"
        "INSERT INTO Schueler (ID, Klasse, Nachname, Vorname, Geschlecht, Geburtsdatum, ASDJahrgang, Jahrgang, "
        " Status, LA_VersetzungKrz, LA_Folgeklasse) VALUES "
        " (1, '7a', 'Abel', 'Anna', '4', '01.02.2010', '07', 3, 2, 'N', '8a'),"
        " (2, '7b', 'Berg', 'Ben', '3', '03.03.2010', '07', 3, 2, 'V', NULL),"
        " (3, '5a', 'Dorn', 'Dana', '4', '04.04.2015', '05', 1, 2, '', '6a'),"
        " (4, '6a', 'Eck', 'Emil', '3', '05.05.2014', '06', 2, 2, 'FR', '7a'),"
        " (5, '6a', 'Fink', 'Fia', '4', '06.06.2014', '06', 2, 2, 'NP', '7a'),"
        " (6, '7a', 'Gans', 'Gil', '3', '07.07.2010', '07', 3, 2, 'A', NULL),"
        " (7, '7b', 'Hahn', 'Hans', '3', '08.08.2010', '07', 3, 2, 'V', '9z'),"
        " (8, '7a', 'Igel', 'Ina', '4', '09.09.2010', '07', 3, 2, NULL, 'EF');"
        "INSERT INTO Kurse (ID, KurzBez, KursArt, FachKrz, LehrerKrz, Fortschreibungsart, Jahrgang_ID, ASDJahrgang, "
        " Jahrgaenge, Sichtbar) VALUES "
        " (10, 'Inf', 'WP', 'IF', 'MUE', 'N', 3, '07', NULL, '+'),"
        " (11, 'Bio-B', 'WP', 'BI', NULL, 'B', 2, '06', NULL, '+'),"
        " (12, 'Ch-D', 'WP', 'CH', 'LEH', 'D', 2, '06', NULL, '+'),"
        " (13, 'Ku-K', 'WP', 'KU', 'KUN', 'K', 2, '06', '06,07', '+'),"
        " (14, 'Mu-D', 'WP', 'MU', NULL, 'D', 4, '08', NULL, '+');"
        "INSERT INTO KursWahlen (ID, Schueler_ID, Klasse, Nachname, Vorname, Geschlecht, Geburtsdatum, ASDJahrgang, "
        " W1, W2, ZW, KursArt, KursFach, Fixiert) VALUES "
        " (1, 1, '7a', 'Abel', 'Anna', 'w', '01.02.2010', '07', 10, NULL, NULL, 'WP', 'IF', '-'),"
        " (2, 4, '6a', 'Eck', 'Emil', 'm', '05.05.2014', '06', NULL, NULL, 11, 'WP', 'BI', '-'),"
        " (3, 5, '6a', 'Fink', 'Fia', 'w', '06.06.2014', '06', 12, 13, NULL, 'WP', 'CH', '+'),"
        " (4, 3, '5a', 'Dorn', 'Dana', 'w', '04.04.2015', '05', NULL, NULL, 13, 'WP', 'KU', '-');"));
  }

  // dm is closed before the containers are cleared and the saved globals restored; an invalid
  // QDateTime passed to SetNowForTests undoes the fixed clock.
  void TearDown() override {
    dm.CloseDBKib();
    KibDat.ClearContainers();
    KibDat.ProtPath = saved.ProtPath;
    KibDat.ProtDatei = saved.ProtDatei;
    KibDat.SchulDaten = saved.SchulDaten;
    KibDat.ZenrolDaten = saved.ZenrolDaten;
    SetNowForTests(QDateTime());
    ResetGruppenProzess();
  }

  // Reads the protocol as UTF-8 and splits it into lines; if the file cannot be opened the list is
  // empty, so every contains() check then fails.
  QStringList Protokoll() const {
    QFile f(SchuljahrWechselProtokollDatei());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n');
  }

  // The changed file, opened again as the start-up does.
  QString Frage(const QString& sql) {
    // The school-year change leaves conKib closed, so the first query opens the file the way
    // start-up does.
    if (!dm.conKib.isOpen()) {
      EXPECT_TRUE(dm.OpenDBKib(file));
    }
    // Returns the first value of the result as text, so each query is written to yield a single
    // value.
    return dm.conKib.scalar(sql).toString();
  }

  // Builds a new pupil of class 5a, ASDJahrgang 05, Jahrgang 1 with a fixed birth date; Geschlecht
  // 4 appears as "w" in the pupil's protocol line.
  static tZenrolSchueler Neu(int id, const char* name, const char* vorname) {
    tZenrolSchueler s;
    s.ID = id;
    s.NachName = U(name);
    s.Vorname = U(vorname);
    s.Klasse = "5a";
    s.ASDJahrgang = "05";
    s.Jahrgang = 1;
    s.Geburtsdatum = "03.03.2016";
    s.Geschlecht = 4;
    s.Status = 2;
    return s;
  }

  QTemporaryDir dir;
  QString file;
  TDMKib dm;
  RecordingProgress progress;

 private:
  struct {
    QString ProtPath, ProtDatei;
    tZenroldaten SchulDaten, ZenrolDaten;
  } saved;
};

TEST_F(Schuljahreswechsel, EveryRuleOfBothTablesIsAppliedAndProtocolled) {
  // The reader fills the map keyed by pupil ID and returns true.
  TNeuaufnahmenLeser leser = [](QMap<int, tZenrolSchueler>& dic) {
    dic.insert(1, Neu(1, "Abel", "Doppelt"));  // the ID exists
    dic.insert(2, Neu(2, "Berg", "Ben"));      // deleted in step 1
    dic.insert(20, Neu(20, "Neu", "Nora"));
    tZenrolSchueler ohne = Neu(21, "Ohne", "Angabe");
    ohne.Geschlecht = -1;  // NULL in Zenrol
    dic.insert(21, ohne);
    return true;
  };
  // No error: pupils the file holds are no new pupils.
  kibtest::DialogScript dialoge({mrNo});
  ASSERT_TRUE(DBKibSchuljahrWechseln(dm, file, leser, &progress));
  EXPECT_EQ(dialoge.remaining(), 0);
  ASSERT_EQ(dialoge.shown().size(), 1);
  EXPECT_EQ(dialoge.shown()[0].instruction, "Prognose Lernabschnitt einrichten");
  // The change closes the planning connection before it returns.
  EXPECT_FALSE(dm.conKib.isOpen());

  const QStringList p = Protokoll();
  ASSERT_GT(p.size(), 6);
  EXPECT_EQ(p[0], "Prognose Lernabschnitt einrichten");
  // The header line is underlined with exactly 35 '=' characters.
  EXPECT_EQ(p[1], QString(35, '='));
  EXPECT_TRUE(p[2].startsWith("Datum   : "));
  EXPECT_TRUE(p[3].startsWith("Zeit    : "));
  EXPECT_TRUE(p[4].startsWith("Benutzer: "));
  // contains() on the list compares whole lines, so each text must be a complete protocol line;
  // their order is not checked.
  for (const char* zeile : {
           "1. Schritt: Schüler in Folgeklasse übertragen",
           "Nicht versetzt: 7a -> 7a: Verbleib in Klasse: Abel, Anna (01.02.2010, w)",
           "Löschen: 7b -> ??: Folgeklasse nicht angegeben: Berg, Ben (03.03.2010, m)",
           "Wechsel: 5a -> 6a: Dorn, Dana (04.04.2015, w)",
           "Freiwillig zurück: 6a -> 6a: Verbleib in Klasse: Eck, Emil (05.05.2014, m)",
           "N.v., Nachprüfung mögl.: 6a -> 6a: Verbleib in Klasse: Fink, Fia (06.06.2014, w)",
           "Abschluss: 7a -> 7a: Aus Schülerliste gelöscht: Gans, Gil (07.07.2010, m)",
           "Löschen: 7b -> 9z: Unbekannte Klasse: Hahn, Hans (08.08.2010, m)",
           "Löschen: 7a -> EF: Nicht in S1: Igel, Ina (09.09.2010, w)",
           "2. Schritt: Kurswahlen abgleichen",
           "Geändert: 3: 5a: Dorn, Dana (04.04.2015, 05, w) -> 6a: Dorn, Dana (04.04.2015, w)",
           "3. Schritt: Kurse fortschreiben",
           "Löschen Kurswahlen: Keine Fortschreibung der Kursbelegung: Inf (N, WP, IF, MUE)",
           "Löschen           : Keine Fortschreibung: Inf (N, WP, IF, MUE)",
           "Löschen Kurswahlen: Keine Fortschreibung der Kursbelegung: Bio-B (B, WP, BI, )",
           "Definition bleibt : Jg. beibehalten: Bio-B (B, WP, BI, )",
           "Definition bleibt : Jg. hochschreiben: Ch-D (D, WP, CH, LEH)",
           "Fortschreibung    : Komplett: Ku-K (K, WP, KU, KUN)",
           "4. Schritt: Neuaufnahmen importieren",
           "Neuaufnahme Schülerdaten: Neu, Nora (5a, 03.03.2016)",
           "Neuaufnahme übersprungen, Schüler bereits übernommen: Abel, Doppelt (5a, 03.03.2016)",
           "Neuaufnahme übersprungen, in Schritt 1 entfernt (Folgeklasse nicht angegeben): Berg, Ben (5a, 03.03.2016)",
           "Neuaufnahme Schülerdaten: Ohne, Angabe (5a, 03.03.2016)",
           "5. Schritt: Tabelle Klassen fortschreiben",
           "Klasse: 6a: Klassenleitung -> AAA, BBB",
           "Klasse: 7a: Klassenleitung -> CCC, DDD",
       })
    EXPECT_TRUE(p.contains(U(zeile))) << zeile;
  // A previous-year class that does not exist and a hidden class leave
  // their teachers.
  EXPECT_FALSE(p.join('\n').contains("Klasse: 7b"));
  EXPECT_FALSE(p.join('\n').contains("Klasse: 8a"));
  // 8 is the number of Schueler rows and 5 the number of Kurse rows in the file before the change.
  EXPECT_TRUE(progress.starts.contains(U("8 Schuljahreswechsel: Schüler in Folgeklasse übertragen ...")));
  EXPECT_TRUE(progress.starts.contains(U("5 Schuljahreswechsel: Kurse fortschreiben ...")));

  EXPECT_FALSE(p.join('\n').contains("Fehler"));
  // Pupils 2, 6, 7 and 8 were removed in step 1 and 20 and 21 added; ID 1 is kept and not
  // overwritten by the new pupil with the same ID, as the name check below shows.
  EXPECT_EQ(Frage("SELECT group_concat(ID) FROM (SELECT ID FROM Schueler ORDER BY ID)"), "1,3,4,5,20,21");
  // The sex as the master-data copy stores it: the number, NULL for none.
  EXPECT_EQ(Frage("SELECT Geschlecht FROM Schueler WHERE ID = 20"), "4");
  // Geschlecht -1 from the reader is stored as NULL.
  EXPECT_EQ(Frage("SELECT typeof(Geschlecht) FROM Schueler WHERE ID = 21"), "null");
  // Pupil 3 moved from 5a to 6a; Jahrgang 1 has Folgejahrgang_ID 2, so Jahrgang becomes 2 and
  // ASDJahrgang 06.
  EXPECT_EQ(Frage("SELECT Klasse || '|' || ASDJahrgang || '|' || Jahrgang || '|' || Geschlecht FROM Schueler "
                  "WHERE ID = 3"),
            "6a|06|2|4");
  EXPECT_EQ(Frage("SELECT Nachname || Vorname FROM Schueler WHERE ID = 1"), "AbelAnna");
  // Course 10 has Fortschreibungsart N and is deleted; the other four remain.
  EXPECT_EQ(Frage("SELECT group_concat(ID) FROM (SELECT ID FROM Kurse ORDER BY ID)"), "11,12,13,14");
  // Worked through: 11 (B) keeps 06; 12 (D) goes from 06 to 07; 13 (K) goes from 06 to 07 and from
  // 06,07 to 07,08; 14 (D) has Jahrgang 4 with no successor and ends with NULL, shown as '-'.
  EXPECT_EQ(Frage("SELECT group_concat(IFNULL(ASDJahrgang, '-') || '/' || IFNULL(Jahrgaenge, '-'), ' ') FROM "
                  "(SELECT * FROM Kurse ORDER BY ID)"),
            "06/- 07/- 07/07,08 -/-");
  // No choice keeps a course that is not carried forward with its members.
  EXPECT_EQ(Frage("SELECT count(*) FROM KursWahlen WHERE W1 IN (10, 11, 12) OR W2 IN (10, 11, 12) OR "
                  "ZW IN (10, 11, 12)"),
            "0");
  // Choice 3 loses W1 = 12 (course with D) but keeps W2 = 13 (course with K).
  EXPECT_EQ(Frage("SELECT IFNULL(W1, '') || '|' || IFNULL(W2, '') || '|' || KursArt || '|' || KursFach FROM "
                  "KursWahlen WHERE ID = 3"),
            "|13|WP|KU");
  // Choice 4's ZW stays 13 because K courses keep their members.
  EXPECT_EQ(Frage("SELECT ZW FROM KursWahlen WHERE ID = 4"), "13");
  // 6a takes 5a's teachers and 7a takes 6a's through VKlasse; 5a and EF have no previous class,
  // 7b's 6x does not exist and 8a is hidden, so these four keep what they had.
  EXPECT_EQ(Frage("SELECT group_concat(IFNULL(KlassenlehrerKrz, '-') || IFNULL(StvKlassenlehrerKrz, '-'), ' ') FROM "
                  "(SELECT * FROM Klassen ORDER BY ID)"),
            "AAABBB AAABBB CCCDDD FFFGGG -- HHH-");
}

// Step 1 removes every pupil without a next class; the new pupils take
// again only those that held no section data of the period (the intake
// entered early), never a leaver nor a pupil the file still holds.
TEST_F(Schuljahreswechsel, NewPupilsTakeTheEarlyIntakeButNoLeaverNorAPupilTheFileHolds) {
  {
    // Adds two pupils of year 5 with no next class: 9 with code V and 10 with a NULL code.
    kib::SqlDb db;
    db.open(file);
    db.exec(
        "INSERT INTO Schueler (ID, Klasse, Nachname, Vorname, Geschlecht, Geburtsdatum, ASDJahrgang, Jahrgang, Status, "
        " LA_VersetzungKrz, LA_Folgeklasse) VALUES "
        " (9, '5a', 'Jung', 'Jan', '3', '03.03.2016', '05', 1, 2, 'V', NULL),"
        " (10, '5a', 'Kern', 'Kim', '4', '03.03.2016', '05', 1, 2, NULL, NULL);");
  }
  TNeuaufnahmenLeser leser = [](QMap<int, tZenrolSchueler>& dic) {
    for (const tZenrolSchueler& s : {Neu(3, "Dorn", "Dana"), Neu(6, "Gans", "Gil"), Neu(7, "Hahn", "Hans"),
                                     Neu(9, "Jung", "Jan"), Neu(10, "Kern", "Kim"), Neu(20, "Neu", "Nora")})
      dic.insert(s.ID, s);
    return true;
  };
  kibtest::DialogScript dialoge({mrNo});
  // A null progress pointer is accepted.
  ASSERT_TRUE(DBKibSchuljahrWechseln(dm, file, leser, nullptr));
  EXPECT_EQ(dialoge.remaining(), 0);
  const QStringList p = Protokoll();
  EXPECT_FALSE(p.join('\n').contains("Fehler"));
  struct Fall {
    int id;
    const char* klasse;  // class and year group afterwards, empty: not in the file
    const char* zeile;
  } faelle[] = {
      // A leaver of year 5 (section data, no next class).
      {9, "",
       "Neuaufnahme übersprungen, in Schritt 1 entfernt (Folgeklasse nicht angegeben): Jung, Jan (5a, 03.03.2016)"},
      // Removed by step 1: the line gives step 1's reason.
      {6, "",
       "Neuaufnahme übersprungen, in Schritt 1 entfernt (Aus Schülerliste gelöscht): Gans, Gil (5a, 03.03.2016)"},
      {7, "", "Neuaufnahme übersprungen, in Schritt 1 entfernt (Unbekannte Klasse): Hahn, Hans (5a, 03.03.2016)"},
      // Moved on in step 1 and still in the file.
      {3, "6a|06", "Neuaufnahme übersprungen, Schüler bereits übernommen: Dorn, Dana (5a, 03.03.2016)"},
      // The intake the master-data copy had entered: removed, taken again.
      {10, "5a|05", "Neuaufnahme Schülerdaten: Kern, Kim (5a, 03.03.2016)"},
      {20, "5a|05", "Neuaufnahme Schülerdaten: Neu, Nora (5a, 03.03.2016)"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.id);
    // IFNULL turns a missing row into an empty string, which matches an empty klasse entry.
    EXPECT_EQ(
        Frage(
            QString("SELECT IFNULL((SELECT Klasse || '|' || ASDJahrgang FROM Schueler WHERE ID = %1), '')").arg(f.id)),
        U(f.klasse));
    EXPECT_TRUE(p.contains(U(f.zeile))) << f.zeile;
  }
  // Pupil 10 is removed in step 1 and then taken again in step 4.
  EXPECT_TRUE(p.contains(U("Löschen: 5a -> ??: Folgeklasse nicht angegeben: Kern, Kim (03.03.2016, w)")));
}

TEST_F(Schuljahreswechsel, WithoutZenrolTheOtherStepsRun) {
  kibtest::DialogScript dialoge({mrNo});
  // An empty reader skips the new pupils; the other steps still write their protocol lines.
  EXPECT_TRUE(DBKibSchuljahrWechseln(dm, file, {}, nullptr));
  const QString p = Protokoll().join('\n');
  EXPECT_TRUE(p.contains(U("Wechsel: 5a -> 6a: Dorn, Dana")));
  EXPECT_TRUE(p.contains(U("Fortschreibung    : Komplett: Ku-K")));
  EXPECT_TRUE(p.contains(U("Klasse: 6a: Klassenleitung -> AAA, BBB")));
  EXPECT_FALSE(p.contains(U("Neuaufnahme Schülerdaten")));
  // Only pupils 1, 3, 4 and 5 are left after step 1, and none are added.
  EXPECT_EQ(Frage("SELECT count(*) FROM Schueler"), "4");
}

// The trigger makes every DELETE on Kurse fail, so step 3 cannot remove its courses.
TEST_F(Schuljahreswechsel, AFailedStepMakesTheResultFalseAndTheLaterStepsStillRun) {
  {
    kib::SqlDb db;
    db.open(file);
    db.exec("CREATE TRIGGER keinLoeschen BEFORE DELETE ON Kurse BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;");
  }
  // mrOk answers the error dialog and mrNo the closing dialog.
  kibtest::DialogScript dialoge({mrOk, mrNo});
  EXPECT_FALSE(DBKibSchuljahrWechseln(dm, file, {}, nullptr));
  ASSERT_EQ(dialoge.shown().size(), 2);
  EXPECT_EQ(dialoge.shown()[0].instruction, "Fehler beim Zugriff auf die Tabelle Kurse.");
  // Step 5 still ran after step 3 failed.
  EXPECT_TRUE(Protokoll().contains(U("Klasse: 6a: Klassenleitung -> AAA, BBB")));
}

// A path that does not exist returns false before any protocol file is created.
TEST_F(Schuljahreswechsel, AMissingFileIsRefusedBeforeAnythingIsWritten) {
  EXPECT_FALSE(DBKibSchuljahrWechseln(dm, dir.filePath("fehlt.DB3"), {}, nullptr));
  EXPECT_FALSE(QFile::exists(SchuljahrWechselProtokollDatei()));
}

// Each Fortschreibungsart gives a fixed decision; Aktion is padded to the width of "Löschen
// Kurswahlen" so the course lines of the protocol line up. An empty or unlisted code removes the
// course from the choices and changes nothing else.
TEST(SchuljahreswechselRegeln, CourseKindsDecideMembersDeletionAndYearGroups) {
  struct Fall {
    const char* art;
    const char* aktion;
    bool ausKurswahlen, loeschen, hoch;
  } faelle[] = {
      {"N", "Löschen           ", true, true, false},
      {"B", "Definition bleibt ", true, false, false},
      {"D", "Definition bleibt ", true, false, true},
      {"K", "Fortschreibung    ", false, false, true},
      {"", "", true, false, false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.art);
    const TKursFortschreibung k = KursFortschreibung(U(f.art));
    EXPECT_EQ(k.Aktion, U(f.aktion));
    EXPECT_EQ(k.AusKurswahlen, f.ausKurswahlen);
    EXPECT_EQ(k.Loeschen, f.loeschen);
    EXPECT_EQ(k.Hochschreiben, f.hoch);
  }
}

// Birth dates kept in ISO form (a Zenrol date-time for a new pupil) are
// protocolled as German dates; the rows keep what they stored.
TEST_F(Schuljahreswechsel, TheProtocolShowsIsoBirthDatesAsGermanDates) {
  {
    kib::SqlDb db;
    db.open(file);
    db.exec(
        "UPDATE Schueler SET Geburtsdatum = '2015-04-04' WHERE ID = 3;"
        "UPDATE KursWahlen SET Geburtsdatum = '2015-04-04' WHERE Schueler_ID = 3;");
  }
  TNeuaufnahmenLeser leser = [](QMap<int, tZenrolSchueler>& dic) {
    tZenrolSchueler neu = Neu(20, "Neu", "Nora");
    // A date-time as Zenrol supplies it; only the date part is shown in the protocol.
    neu.Geburtsdatum = "2016-03-03 00:00:00";
    dic.insert(neu.ID, neu);
    return true;
  };
  kibtest::DialogScript dialoge({mrNo});
  ASSERT_TRUE(DBKibSchuljahrWechseln(dm, file, leser, nullptr));
  const QStringList p = Protokoll();
  for (const char* zeile : {
           "Wechsel: 5a -> 6a: Dorn, Dana (04.04.2015, w)",
           "Geändert: 3: 5a: Dorn, Dana (04.04.2015, 05, w) -> 6a: Dorn, Dana (04.04.2015, w)",
           "Neuaufnahme Schülerdaten: Neu, Nora (5a, 03.03.2016)",
       })
    EXPECT_TRUE(p.contains(U(zeile))) << zeile;
  // The stored value stays ISO; only the protocol text is converted.
  EXPECT_EQ(Frage("SELECT Geburtsdatum FROM Schueler WHERE ID = 3"), "2015-04-04");
  EXPECT_EQ(Frage("SELECT Geburtsdatum FROM Schueler WHERE ID = 20"), "2016-03-03 00:00:00");
}

// The pupil's line shows the sex as "m"/"w" whichever code the row stores;
// a code that is neither stays as it is.
TEST(SchuljahreswechselRegeln, PupilLineShowsTheSexAsMOrW) {
  // Codes 3 and 4 and the letters m and w in either case become "m" or "w"; empty and 5 stay as
  // they are.
  const std::pair<const char*, const char*> faelle[] = {{"3", "m"}, {"4", "w"}, {"m", "m"},
                                                        {"W", "w"}, {"", ""},   {"5", "5"}};
  // Only Aktion and KlasseNach are set, the fields the line needs besides the arguments.
  TSchuelerFortschreibung f;
  f.Aktion = U("Wechsel");
  f.KlasseNach = U("6a");
  for (const auto& [code, text] : faelle) {
    SCOPED_TRACE(code);
    EXPECT_EQ(SchuelerFortschreibungZeile(f, U("5a"), U("Dorn"), U("Dana"), U("04.04.2015"), U(code)),
              U("Wechsel: 5a -> 6a: Dorn, Dana (04.04.2015, ") + U(text) + U(")"));
  }
}

// The database ends the transaction of step 4 itself (here a trigger, as a
// full disk would): the step stops, keeps none of its pupils and says so;
// no pupil is written outside the transaction.
TEST_F(Schuljahreswechsel, NewPupilsStopWhenTheDatabaseEndedTheTransaction) {
  {
    kib::SqlDb db;
    db.open(file);
    // RAISE(ROLLBACK) ends the open transaction when pupil 21 is inserted, so pupil 20, inserted
    // before it, is undone too.
    db.exec(
        "CREATE TRIGGER voll BEFORE INSERT ON Schueler WHEN NEW.ID = 21 "
        "BEGIN SELECT RAISE(ROLLBACK, 'database or disk is full'); END;");
  }
  TNeuaufnahmenLeser leser = [](QMap<int, tZenrolSchueler>& dic) {
    dic.insert(20, Neu(20, "Neu", "Nora"));
    dic.insert(21, Neu(21, "Voll", "Vera"));
    dic.insert(22, Neu(22, "Nach", "Nils"));
    return true;
  };
  kibtest::DialogScript dialoge({mrOk, mrNo});
  // Unlike the failed course deletion, this error leaves the overall result true.
  EXPECT_TRUE(DBKibSchuljahrWechseln(dm, file, leser, nullptr));
  ASSERT_EQ(dialoge.shown().size(), 2);
  EXPECT_EQ(dialoge.shown()[0].instruction, U("Neuaufnahme von Schülerdaten: Fehler beim Einfügen"));
  const QString p = Protokoll().join('\n');
  // The error line states that nothing from the step was saved.
  EXPECT_TRUE(p.contains(U("Fehler: Neuaufnahme von Schülerdaten: Fehler beim Einfügen: nichts gespeichert")));
  EXPECT_FALSE(p.contains(U("Neuaufnahme Schülerdaten:")));
  // No pupil of step 4 remains, not 20 before the error nor 22 after it.
  EXPECT_EQ(Frage("SELECT count(*) FROM Schueler WHERE ID >= 20"), "0");
  // The step after still ran.
  EXPECT_TRUE(p.contains(U("Klasse: 6a: Klassenleitung -> AAA, BBB")));
}

}  // namespace
