// The planning-database template built from the schema script, the SQL
// functions of a planning connection and the learning period in a file name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/store/Schema.h"
#include "platform/SqlDb.h"

namespace {

// Every table and column that the program reads or writes, as the program
// names them (letter case is not significant in SQLite).
struct TableColumns {
  // Compared exactly, letter case included, with the name checkedTableName reports, so a change of
  // spelling in the schema fails the first test.
  const char* table;
  // Compared without regard to case; an empty list, as for LehrerFaecher and AGWahlen, checks only
  // that the table exists and holds no rows.
  QStringList columns;
};

// Built once on first call and returned by reference; its size must equal that of
// KibDBSchemaTabellen(), so a table added to the schema also needs an entry here.
const QList<TableColumns>& ExpectedTables() {
  static const QList<TableColumns> tables = {
      {"Kurse", {"ID",          "KurzBez",     "KursArt",
                 "Fach_ID",     "FachKrz",     "WochenStd",
                 "LehrerKrz",   "Zusatzkraft", "Fortschreibungsart",
                 "Zeugnisbez",  "AufZeugnis",  "WochenstdKL",
                 "WochenstdZK", "Min",         "Max",
                 "Tag",         "Ort",         "Jahrgang_ID",
                 "ASDJahrgang", "Jahrgaenge",  "Farbe",
                 "RK_ID",       "Sortierung",  "Sichtbar",
                 "EpochU",      "Hinweise",    "Update"}},
      {"KursWahlen",
       {"ID", "Schueler_ID", "Klasse", "Nachname", "Vorname", "Geschlecht", "Geburtsdatum", "ASDJahrgang", "W1", "W2",
        "W3", "ZW", "Note", "KursArt", "KursFach", "Fixiert", "Hinweise", "Update"}},
      {"Schueler",
       {"ID", "Klasse", "Nachname", "Vorname", "Geschlecht", "Geburtsdatum", "ASDJahrgang", "Jahrgang", "Status",
        "GSEmpfehlung", "Geloescht", "Gesperrt", "FotoVorhanden", "LA_Folgeklasse", "LA_VersetzungKrz"}},
      {"Klassen",
       {"ID", "Klasse", "ASDKlasse", "Bezeichnung", "Jahrgang_ID", "KlassenlehrerKrz", "StvKlassenlehrerKrz", "FKlasse",
        "VKlasse", "Sichtbar", "ASDJahrgang", "OrgFormKrz", "PruefOrdnung", "Sortierung", "Klassenart",
        "Restabschnitte"}},
      {"Jahrgaenge",
       {"ID", "InternKrz", "ASDJahrgang", "ASDBezeichnung", "SekStufe", "Sichtbar", "Sortierung", "SGL",
        "Restabschnitte", "Folgejahrgang_ID"}},
      {"Faecher",
       {"ID", "FachKrz", "StatistikKrz", "Bezeichnung", "Sortierung", "SortierungS2", "AufZeugnis", "BasisFach",
        "Fachgruppe_ID", "Sichtbar"}},
      {"Kursart", {"ID", "InternBez", "Bezeichnung", "Kursart", "KursartAllg", "Sortierung"}},
      {"Lehrer",
       {"ID",
        "Sortierung",
        "Kuerzel",
        "LIDKrz",
        "Nachname",
        "Vorname",
        "Anrede",
        "Titel",
        "Geburtsdatum",
        "Geschlecht",
        "Rechtsverhaeltnis",
        "Beschaeftigungsart",
        "Einsatzstatus",
        "PflichtstdSoll",
        "UnterrichtsStd",
        "Strasse",
        "PLZ",
        "Ort",
        "Tel",
        "Handy",
        "Statistik",
        "SchulFunktion",
        "MehrleistungStd",
        "EntlastungStd",
        "AnrechnungStd",
        "RestStd",
        "Amtsbezeichnung",
        "GU_ID",
        "Faecher",
        "PersonTyp",
        "EMailDienstlich",
        "EMail",
        "XNMPassword",
        "XNMPassword2",
        "PANr",
        "LBVNr",
        "VSchluessel",
        "Sichtbar"}},
      {"LehrerLehramtLehrbef", {"Lehrer_ID", "LehramtKrz", "LehrbefKrz", "LehrbefAnerkennungKrz"}},
      {"LehrerFaecher", {}},
      {"Stundentafel",
       {"ID", "Bezeichnung", "Jahrgang_ID", "ASDJahrgang", "Klasse", "SGL", "Fachklasse_ID", "Sortierung",
        "SchulnrEigner"}},
      {"Stundentafel_Faecher",
       {"ID", "Stundentafel_ID", "Fach_ID", "KursartAllg", "LehrerKrz", "WochenStd", "Gewichtung", "EpochenUnterricht",
        "Sortierung", "SchulnrEigner"}},
      {"EigeneSchule",
       {"Bezeichnung1",
        "Bezeichnung2",
        "Bezeichnung3",
        "Strasse",
        "PLZ",
        "Ort",
        "SchulformNr",
        "SchulformKrz",
        "SchulformBez",
        "Schuljahr",
        "SchuljahrAbschnitt",
        "AnzahlAbschnitte",
        "AbschnittBez",
        "BezAbschnitt1",
        "BezAbschnitt2",
        "BezAbschnitt3",
        "BezAbschnitt4",
        "SchulNr",
        "SchulNrEigner",
        "Einstellungen",
        "SchulLogo",
        "Telefon",
        "Fax",
        "EMail",
        "NotenGesperrt",
        "SchulleiterName",
        "SchulleiterVorname",
        "SchulleiterAmtsBez",
        "SchulleiterGeschlecht",
        "StvSchulleiterName",
        "StvSchulleiterVorname",
        "StvSchulleiterAmtsBez",
        "StvSchulleiterGeschlecht",
        "LogoFormat"}},
      {"UV",
       {"ID", "Art", "Klasse", "FachLehrer", "Zusatzkraft", "Kursart", "KursartAllg", "AufZeugnis", "VorherAbgeschl",
        "Fach_ID", "Kurs_ID", "Wochenstunden", "WochenstdZusatzkraft", "AnzahlSchueler"}},
      {"AGWahlen", {}},
  };
  return tables;
}

// Lower-cases every name so the column check ignores case as SQLite does, e.g. "AufZeugnis" and
// "aufzeugnis" match.
QStringList Lower(const QStringList& names) {
  QStringList out;
  for (const QString& n : names) out << n.toLower();
  return out;
}

// Each test gets a fresh temporary directory holding a template written by CreateKibDBVorlage,
// opened read-only so checks cannot alter it; tests that write reopen the same path in a writable
// mode.
class KibDBVorlageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An assertion in SetUp ends the test before the template is written if no temporary directory
    // could be made.
    ASSERT_TRUE(dir.isValid());
    file = dir.filePath("Kibano_DB.Vorlage");
    CreateKibDBVorlage(file);
    db.open(file, {}, kib::SqlDb::OpenMode::ReadOnly);
  }
  // Declared before db so it is destroyed after it; the directory and its files are removed only
  // once db has gone.
  QTemporaryDir dir;
  QString file;
  kib::SqlDb db;
};

}  // namespace

// The template must pass SQLite's integrity check, use UTF-8, contain every listed table and
// column and have no rows in any table.
TEST_F(KibDBVorlageTest, HasEveryTableAndColumnAndNoRows) {
  EXPECT_EQ(db.integrityCheck(), "ok");
  EXPECT_EQ(db.scalar("PRAGMA encoding").toString(), "UTF-8");
  for (const TableColumns& t : ExpectedTables()) {
    SCOPED_TRACE(t.table);
    // checkedTableName returns the name as the file stores it; the next check demands the exact
    // spelling from ExpectedTables.
    const QString name = db.checkedTableName(t.table);
    EXPECT_EQ(name, QString::fromLatin1(t.table));  // spelled as the program writes it
    const QStringList have = Lower(db.columnNames(name));
    for (const QString& c : t.columns) EXPECT_TRUE(have.contains(c.toLower())) << c.toStdString();
    // quoteIdentifier lets the table name be spliced into the statement; any row left in the
    // template fails here.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM " + kib::SqlDb::quoteIdentifier(name)).toInt(), 0);
  }
  EXPECT_EQ(KibDBSchemaTabellen().size(), ExpectedTables().size());
  // Compares whole lists, so the order of tableNames() must also match the order of
  // KibDBSchemaTabellen().
  EXPECT_EQ(db.tableNames(), KibDBSchemaTabellen());
}

// The template must give KursWahlen rows an ID when none is supplied and fill AufZeugnis in Kurse
// by default.
TEST_F(KibDBVorlageTest, CourseChoiceWithoutIdGetsOneAndNewCourseIsOnReport) {
  // Reopened writable because SetUp opened the file read-only.
  db.open(file, {}, kib::SqlDb::OpenMode::ReadWrite);
  db.execute("INSERT INTO KursWahlen (ID, Klasse) VALUES (41, '7a')");
  db.execute("INSERT INTO KursWahlen (Klasse) VALUES ('7b')");
  // The row without an ID gets one more than the highest existing ID: 41 was inserted, so 42.
  EXPECT_EQ(db.lastInsertRowId(), 42);
  db.execute("INSERT INTO Kurse (KurzBez) VALUES ('E-Kurs')");
  // AufZeugnis was not given, so 1 comes from the column's default in the schema.
  EXPECT_EQ(db.scalar("SELECT AufZeugnis FROM Kurse").toInt(), 1);
}

// Writing the template over an existing file must leave a fresh, empty file and no extra file
// beside it.
TEST_F(KibDBVorlageTest, RewritingReplacesTheTemplateWhole) {
  // The fixture's read-only handle is closed before the file is written again.
  db.close();
  {
    // Kept in its own block so w no longer exists when CreateKibDBVorlage rewrites the file.
    kib::SqlDb w;
    w.open(file, {}, kib::SqlDb::OpenMode::ReadWrite);
    w.execute("INSERT INTO Schueler (ID, Nachname) VALUES (1, 'Alt')");
  }
  CreateKibDBVorlage(file);
  db.open(file, {}, kib::SqlDb::OpenMode::ReadOnly);
  // The row written through w is gone, so the file was replaced rather than added to.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM Schueler").toInt(), 0);
  // Hidden files are counted too, so a leftover journal or temporary copy beside the template
  // fails the check.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// Uses an in-memory SQLite database; UCase exists there only after RegisterKibSqlFunctions has
// run.
TEST(KibDBFunctions, UCaseUpperCasesLikeTheProgram) {
  kib::SqlDb db;
  db.open(":memory:", {}, kib::SqlDb::OpenMode::ReadWriteCreate);
  RegisterKibSqlFunctions(db);
  // ?1 binds the first argument; ä, ö and ü become upper case while ß is kept as it is.
  EXPECT_EQ(db.scalar("SELECT UCase(?1)", {QString::fromUtf8("müßig Äpfel öde")}).toString(),
            QString::fromUtf8("MÜßIG ÄPFEL ÖDE"));
  // A NULL argument gives NULL, not an empty string.
  EXPECT_FALSE(db.scalar("SELECT UCase(NULL) IS NOT NULL").toBool());
  // SQLite's own upper() leaves the umlauts alone, which is why the
  // function is needed at all.
  EXPECT_EQ(db.scalar("SELECT upper(?1)", {QString::fromUtf8("ü")}).toString(), QString::fromUtf8("ü"));
}

TEST(KibDBFunctions, LikePatternEscapesWildcards) {
  EXPECT_EQ(LikePrefixPattern("Mü"), QString::fromUtf8("Mü%"));
  EXPECT_EQ(LikePrefixPattern("10%_a\\"), "10\\%\\_a\\\\%");
}

// The year must lie between 2001 and 2099 and the period between 1 and 4, as the cases show; only
// the file's own name counts, and a text after .DB3 is accepted.
TEST(KibDBDateiname, SchoolYearAndPeriodFromTheName) {
  struct Case {
    const char* file;
    bool ok;
    const char* jahr;
    const char* abschnitt;
  };
  const Case cases[] = {
      {"Kibano_2020_1.DB3", true, "2020", "1"},
      {"/daten/Kibano/DB/Kibano_2021_4.DB3", true, "2021", "4"},
      {"/a_b/c_d/Kibano_2019_2.DB3", true, "2019", "2"},  // folders do not count
      {"Kibano_2020_1.DB3_tmp", true, "2020", "1"},       // the rebuild's copy
      {"Kibano_2001_1.DB3", true, "2001", "1"},
      {"Kibano_2099_4.DB3", true, "2099", "4"},
      {"Kibano_2020_5.DB3", false, "", ""},
      {"Kibano_2020_0.DB3", false, "", ""},
      {"Kibano_1999_1.DB3", false, "", ""},
      {"Kibano_2100_1.DB3", false, "", ""},
      {"Kibano2020.DB3", false, "", ""},
      {"Kibano_2020.DB3", false, "", ""},
      {"Kibano_2020_1", false, "", ""},
      {"Kibano_20a0_1.DB3", false, "", ""},
      {"Kibano__1.DB3", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Filled with markers so the failure cases can show that a rejected name leaves both outputs
    // unchanged.
    QString jahr = "x", abschnitt = "y";
    EXPECT_EQ(KibDBLernabschnittAusDateiname(c.file, jahr, abschnitt), c.ok);
    if (c.ok) {
      EXPECT_EQ(jahr, c.jahr);
      EXPECT_EQ(abschnitt, c.abschnitt);
    } else {
      EXPECT_EQ(jahr, "x");
      EXPECT_EQ(abschnitt, "y");
    }
  }
}
