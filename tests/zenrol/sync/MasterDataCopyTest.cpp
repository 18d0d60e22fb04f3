// The planning copy of the Zenrol master tables on the tiny demo school:
// counting, copying all ten tables, the owner's rows in central mode, the
// column rules, and a table that fails or has no rows.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

#include <csignal>

#include "core/base/Messages.h"
#include "core/output/ChangeProtocol.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "tests/zenrol/sync/ProtocolText.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/sync/MasterDataCopy.h"

using namespace zenroltest;
using kib::demoschool::kAbschnitt;
using kib::demoschool::kSchuljahr;
using kib::demoschool::kSchulnrEigner;

namespace {

// Builds a QString from UTF-8 so literals with umlauts come out right.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Each test starts from a fresh planning database holding only the schema and one school row; the
// demo Zenrol database of the base fixture is the source of the copy.
class Stammdatenkopie : public ZenrolDemoTest {
 protected:
  void SetUp() override {
    ZenrolDemoTest::SetUp();
    // The global school and Zenrol data are changed by the tests, so they are saved here and put
    // back in TearDown.
    saved = KibDat.SchulDaten;
    savedZenrol = KibDat.ZenrolDaten;
    KibDat.ClearContainers();
    KibDat.SchulDaten = tZenroldaten{};
    // The planning period is one year after the Zenrol one, so the tests can tell which period a
    // copied value belongs to.
    KibDat.SchulDaten.Schuljahr = kSchuljahr + 1;
    KibDat.SchulDaten.Abschnitt = 1;
    KibDat.ZenrolDaten = tZenroldaten{};
    KibDat.ZenrolDaten.Schuljahr = kSchuljahr;
    KibDat.ZenrolDaten.Abschnitt = kAbschnitt;
    KibDat.ZenrolDaten.Schulbezeichnung1 = "Gesamtschule Musterstadt";
    // ReadWriteCreate makes plan.DB3 in the temporary folder.
    dm.conKib.open(tmp.filePath("plan.DB3"), QString(), kib::SqlDb::OpenMode::ReadWriteCreate);
    dm.conKib.exec(KibDBSchemaSql());
    dm.conKib.execute("INSERT INTO EigeneSchule (SchulNr, Schuljahr, SchuljahrAbschnitt) VALUES ('1', ?1, 1)",
                      {kSchuljahr + 1});
    // Taken after the schema has run, so it names every planning table; a test that drops a table
    // refreshes it.
    dm.slKibanoTabellen = dm.conKib.tableNames();
  }

  void TearDown() override {
    dm.CloseDBKib();
    KibDat.ClearContainers();
    KibDat.SchulDaten = saved;
    KibDat.ZenrolDaten = savedZenrol;
    ZenrolDemoTest::TearDown();
  }

  // Reads the single value of a query on the planning database as a number.
  int Anzahl(const QString& sql) { return dm.conKib.scalar(sql).toInt(); }

  // The entries of the change protocol that the copy wrote, in order.
  QStringList Kopiezeilen() const {
    // For each protocol line with both markers, cuts from "Stammdatenabgleich: " to the end of
    // "importiert.", whose 11 characters are added to its position so the cut ends after the dot.
    QStringList out;
    for (const QString& l : OhneEntities(protocolText()).split('\n')) {
      const int i = l.indexOf(S("Stammdatenabgleich: "));
      if (i >= 0 && l.contains(S("importiert."))) out << l.mid(i, l.indexOf(S("importiert.")) + 11 - i);
    }
    return out;
  }

  TDMKib dm;
  tZenroldaten saved, savedZenrol;
};

TEST_F(Stammdatenkopie, AllTenTablesAreCopiedWithTheirRules) {
  // A new planning file: the year groups are not in memory yet.
  ASSERT_TRUE(KibDat.dicJahrgaenge.isEmpty());
  kibtest::DialogScript keine;
  ASSERT_TRUE(Stammdatenabgleichen(dm, KibDat, nullptr));
  // One entry per table, in the order of the copy.
  EXPECT_EQ(Kopiezeilen(), (QStringList{S("Stammdatenabgleich: Daten aus EigeneSchule wurden aus Zenrol importiert."),
                                        S("Stammdatenabgleich: Lehrerdaten wurden aus Zenrol importiert."),
                                        S("Stammdatenabgleich: LehrerLehramtLehrbef wurden aus Zenrol importiert."),
                                        S("Stammdatenabgleich: Fächerdaten wurden aus Zenrol importiert."),
                                        S("Stammdatenabgleich: Schülerdaten wurden aus Zenrol importiert."),
                                        S("Stammdatenabgleich: Klassendaten wurden aus Zenrol importiert."),
                                        S("Stammdatenabgleich: Jahrgangsdaten wurden aus Zenrol importiert."),
                                        S("Stammdatenabgleich: Kursart-Daten wurden aus Zenrol importiert."),
                                        S("Stammdatenabgleich: Stundentafeln wurden aus Zenrol importiert."),
                                        S("Stammdatenabgleich: Stundentafel-Fächer wurden aus Zenrol importiert.")}));

  // Only active pupils, Status 2 and not deleted, are copied.
  const int schueler = CountDemoRows("Schueler", [](const Table& t, size_t i) {
    return Int(t.at(i, u"Status")) == 2 && Text(t.at(i, u"Geloescht")) == "-";
  });
  EXPECT_EQ(Anzahl("SELECT count(*) FROM Schueler"), schueler);
  // The demo school also has other pupils, so the filter is really exercised.
  EXPECT_LT(schueler, int(DemoTable("Schueler").rows.size()));
  EXPECT_EQ(Anzahl("SELECT count(*) FROM Lehrer"),
            CountDemoRows("K_Lehrer", [](const Table& t, size_t i) { return Text(t.at(i, u"Sichtbar")) == "+"; }));
  // One class per row of Zenrol's Versetzung table.
  EXPECT_EQ(Anzahl("SELECT count(*) FROM Klassen"), int(DemoTable("Versetzung").rows.size()));
  // Course kinds: the skipped codes compare exactly.
  EXPECT_EQ(Anzahl("SELECT count(*) FROM Kursart WHERE InternBez = 'LK1'"), 0);
  // 'lk1' is copied while 'LK1' is not, so the skipped codes are compared with their case.
  EXPECT_EQ(Anzahl("SELECT count(*) FROM Kursart WHERE InternBez = 'lk1'"), 1);
  // Flags are "+" or "-", whatever Zenrol holds (NULL included).
  for (const char* sql :
       {"SELECT count(*) FROM Klassen WHERE Sichtbar IS NULL OR Sichtbar NOT IN ('+', '-')",
        "SELECT count(*) FROM Schueler WHERE Gesperrt IS NULL OR Gesperrt NOT IN ('+', '-')",
        "SELECT count(*) FROM Schueler WHERE FotoVorhanden IS NULL OR FotoVorhanden NOT IN ('+', '-')"})
    EXPECT_EQ(Anzahl(sql), 0) << sql;
  // Every class that is not "+" in Zenrol, whatever it held, becomes "-".
  EXPECT_EQ(Anzahl("SELECT count(*) FROM Klassen WHERE Sichtbar = '-'"),
            CountDemoRows("Versetzung", [](const Table& t, size_t i) { return Text(t.at(i, u"Sichtbar")) != "+"; }));
  // Renamed columns, an empty LIDKrz, the class's year-group code.
  EXPECT_EQ(Anzahl("SELECT count(*) FROM Schueler WHERE Nachname IS NULL OR Nachname = ''"), 0);
  EXPECT_EQ(Anzahl("SELECT count(*) FROM Lehrer WHERE LIDKrz = ''"), 0);
  // Every class linked to a year group carries that year group's two-character code.
  EXPECT_EQ(Anzahl("SELECT count(*) FROM Klassen k JOIN Jahrgaenge j ON j.ID = k.Jahrgang_ID "
                   "WHERE k.ASDJahrgang = j.ASDJahrgang AND length(k.ASDJahrgang) = 2"),
            Anzahl("SELECT count(*) FROM Klassen k JOIN Jahrgaenge j ON j.ID = k.Jahrgang_ID"));
  EXPECT_GT(Anzahl("SELECT count(*) FROM Klassen WHERE ASDJahrgang = '05'"), 0);
  // The section record's next class and promotion code come with the pupil.
  EXPECT_EQ(Anzahl("SELECT count(*) FROM Schueler WHERE LA_Folgeklasse IS NOT NULL"),
            conZenrol()
                ->query("SELECT count(*) FROM SchuelerLernabschnittsdaten WHERE Jahr = ?1 AND Abschnitt = ?2 AND "
                        "FolgeKlasse <> '' AND Schueler_ID IN (SELECT ID FROM Schueler WHERE Status = 2 AND "
                        "Geloescht = '-')",
                        {kSchuljahr + 1, 1})
                .rows[0][0]
                .toInt());
  // The planning school record keeps its own period.
  EXPECT_EQ(Anzahl("SELECT Schuljahr FROM EigeneSchule"), kSchuljahr + 1);
  // The school data in memory keep the planning period but take the school name from the Zenrol
  // data set up in SetUp.
  EXPECT_EQ(KibDat.SchulDaten.Schuljahr, kSchuljahr + 1);
  EXPECT_EQ(KibDat.SchulDaten.Abschnitt, 1);
  EXPECT_EQ(KibDat.SchulDaten.Schulbezeichnung1, "Gesamtschule Musterstadt");
  // After a full copy the planning data count as complete.
  EXPECT_FALSE(StammdatenUnvollstaendig(dm, KibDat));
}

TEST_F(Stammdatenkopie, CentralModeCopiesAndCountsTheOwnersRowsOnly) {
  // In central mode for the owner number, only that owner's rows are counted and copied.
  central(kSchulnrEigner);
  TZenrolQuery q(TZenrolQuery::Target::Zenrol, zcForwardOnly, false);
  const int eigene = CountDemoRows("Schueler", [](const Table& t, size_t i) {
    return Int(t.at(i, u"SchulnrEigner")) == kSchulnrEigner && Int(t.at(i, u"Status")) == 2 &&
           Text(t.at(i, u"Geloescht")) == "-";
  });
  EXPECT_EQ(OpenQryZenrolStammdaten("Schueler", "ID", q), eigene);
  // An unknown table, or a key column text that is more than a column name, gives -1 instead of a
  // count.
  EXPECT_EQ(OpenQryZenrolStammdaten("Unbekannt", "ID", q), -1);
  EXPECT_EQ(OpenQryZenrolStammdaten("Schueler", "ID; DROP TABLE Schueler", q), -1);
  kibtest::DialogScript keine;
  ASSERT_TRUE(Stammdatenabgleichen(dm, KibDat, nullptr));
  EXPECT_EQ(Anzahl("SELECT count(*) FROM Schueler"), eigene);
  // The Stundentafel rows are also restricted to the owner.
  EXPECT_EQ(Anzahl("SELECT count(*) FROM Stundentafel WHERE SchulnrEigner <> " + QString::number(kSchulnrEigner)), 0);
  EXPECT_FALSE(StammdatenUnvollstaendig(dm, KibDat));
}

TEST_F(Stammdatenkopie, AFailingTableKeepsItsOldRowsAndTheOthersAreCopied) {
  // The trigger lets only the row ALT into Lehrer, so the teachers' copy fails while the old row
  // is still there.
  dm.conKib.exec(
      "INSERT INTO Lehrer (ID, Kuerzel) VALUES (1, 'ALT');"
      "CREATE TRIGGER keinLehrer BEFORE INSERT ON Lehrer WHEN NEW.Kuerzel <> 'ALT' "
      "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;");
  kibtest::DialogScript fehler({mrOk});
  // One failing table makes the whole result false and shows one box.
  EXPECT_FALSE(Stammdatenabgleichen(dm, KibDat, nullptr));
  ASSERT_EQ(fehler.shown().size(), 1);
  EXPECT_EQ(fehler.shown()[0].instruction, "Stammdatenabgleich: Tabelle Lehrer: Fehler beim Abgleich");
  EXPECT_EQ(dm.conKib.scalar("SELECT group_concat(Kuerzel) FROM Lehrer").toString(), "ALT");
  // The other tables are still copied.
  EXPECT_GT(Anzahl("SELECT count(*) FROM Schueler"), 0);
  // No protocol entry claims that the teachers were imported.
  EXPECT_FALSE(Kopiezeilen().contains(S("Stammdatenabgleich: Lehrerdaten wurden aus Zenrol importiert.")));
  // The school record stays the planning one.
  EXPECT_TRUE(KibDat.SchulDaten.Schulbezeichnung1.isEmpty());
}

TEST_F(Stammdatenkopie, AZenrolTableWithoutRowsLeavesItsCopyAndTheResultFalse) {
  // A row that the planning copy holds before the run.
  dm.conKib.exec("INSERT INTO Stundentafel (ID, Bezeichnung) VALUES (77, 'Alt')");
  // With every Zenrol Stundentafel row hidden there is nothing to copy: the old row stays and the
  // result is false, while Stundentafel_Faecher is still copied.
  conZenrol()->execute("UPDATE Stundentafel SET Sichtbar = '-'");
  kibtest::DialogScript keine;
  EXPECT_FALSE(Stammdatenabgleichen(dm, KibDat, nullptr));
  EXPECT_EQ(dm.conKib.scalar("SELECT group_concat(ID) FROM Stundentafel").toString(), "77");
  EXPECT_GT(Anzahl("SELECT count(*) FROM Stundentafel_Faecher"), 0);
}

TEST_F(Stammdatenkopie, IncompletenessIsTestedOutsidePlanningModeOnly) {
  kibtest::DialogScript keine;
  // The fresh planning file has no copied data, so it counts as incomplete.
  EXPECT_TRUE(StammdatenUnvollstaendig(dm, KibDat));
  KibDat.SchulDaten.PlanungsModus = true;
  // In planning mode the test is not made and reports complete.
  EXPECT_FALSE(StammdatenUnvollstaendig(dm, KibDat));
  KibDat.SchulDaten.PlanungsModus = false;
  dm.CloseDBKib();
  // Without an open planning database both the test and the copy give false.
  EXPECT_FALSE(StammdatenUnvollstaendig(dm, KibDat));
  EXPECT_FALSE(Stammdatenabgleichen(dm, KibDat, nullptr));
}

TEST_F(Stammdatenkopie, AMissingPlanningTableIsReportedWhenCounting) {
  // The list is refreshed so the count sees Schueler missing; it shows one box naming the table
  // and still reports incomplete.
  dm.conKib.exec("DROP TABLE Schueler");
  dm.slKibanoTabellen = dm.conKib.tableNames();
  kibtest::DialogScript fehler({mrOk});
  EXPECT_TRUE(StammdatenUnvollstaendig(dm, KibDat));
  ASSERT_EQ(fehler.shown().size(), 1);
  EXPECT_EQ(fehler.shown()[0].instruction, "Fehler beim Zugriff auf die Tabelle: Schueler");
}

// A planning file without its period in the school row (made from the
// template) gets the period it is open for, and the pupils' next classes
// of that period.
TEST_F(Stammdatenkopie, ASchoolRowWithoutPeriodGetsTheOpenPeriod) {
  // Removes the school row, as in a file made from the template.
  dm.conKib.exec("DELETE FROM EigeneSchule");
  // The period the file is open for, here equal to Zenrol's.
  KibDat.SchulDaten.Schuljahr = kSchuljahr;
  KibDat.SchulDaten.Abschnitt = kAbschnitt;
  kibtest::DialogScript keine;
  ASSERT_TRUE(Stammdatenabgleichen(dm, KibDat, nullptr));
  EXPECT_EQ(dm.conKib.scalar("SELECT Schuljahr || '/' || SchuljahrAbschnitt FROM EigeneSchule").toString(),
            QString::number(kSchuljahr) + "/" + QString::number(kAbschnitt));
  EXPECT_EQ(KibDat.SchulDaten.Schuljahr, kSchuljahr);
  EXPECT_EQ(KibDat.SchulDaten.Abschnitt, kAbschnitt);
  // The pupils get next classes of that period.
  EXPECT_GT(Anzahl("SELECT count(*) FROM Schueler WHERE LA_Folgeklasse IS NOT NULL"), 0);
}

// In planning mode the copy refuses and changes nothing; outside it, the
// pupils in memory are those of the copy, for the check that follows.
TEST_F(Stammdatenkopie, PlanningModeRefusesAndACopyReloadsThePupils) {
  // A planning pupil that Zenrol does not have, loaded into memory.
  dm.conKib.exec("INSERT INTO Schueler (ID, Klasse, Nachname) VALUES (999999, '9z', 'Alt')");
  ASSERT_TRUE(dm.GetDicSchueler());
  ASSERT_EQ(KibDat.dicSchueler.size(), 1);
  KibDat.SchulDaten.PlanungsModus = true;
  {
    kibtest::DialogScript hinweis({mrOk});
    EXPECT_FALSE(Stammdatenabgleichen(dm, KibDat, nullptr));
    ASSERT_EQ(hinweis.shown().size(), 1);
    EXPECT_EQ(hinweis.shown()[0].instruction + hinweis.shown()[0].content,
              S("Im Planungsmodus ist der Stammdatenabgleich nicht verfügbar!"));
    // The refused copy left the planning pupils as they were.
    EXPECT_EQ(Anzahl("SELECT count(*) FROM Schueler"), 1);
  }
  KibDat.SchulDaten.PlanungsModus = false;
  kibtest::DialogScript keine;
  ASSERT_TRUE(Stammdatenabgleichen(dm, KibDat, nullptr));
  // After the copy the pupils in memory are exactly the copied rows, and the old one is gone.
  EXPECT_EQ(KibDat.dicSchueler.size(), Anzahl("SELECT count(*) FROM Schueler"));
  EXPECT_FALSE(KibDat.dicSchueler.contains(999999));
}

// Ends the process hard (kill -9) when the copy reaches the named table.
class AbbruchBeiTabelle : public IKibProgress {
 public:
  // Waits for the progress step whose detail equals the table name.
  explicit AbbruchBeiTabelle(QString tabelle) : m_tabelle(std::move(tabelle)) {}
  void StartProgress__(int, const QString&) override {}
  void AdvanceProgress__(const QString& detail) override {
    // SIGKILL cannot be caught, so the process ends at once without running destructors or exit
    // handlers.
    if (detail == m_tabelle) ::kill(::getpid(), SIGKILL);
  }
  void StoppProgress__() override {}

 private:
  QString m_tabelle;
};

// The copy is one unit: killed halfway, every table keeps its old rows.
TEST_F(Stammdatenkopie, AKilledCopyLeavesAllOldTables) {
  // Old rows in three planning tables that the copy would replace.
  dm.conKib.exec(
      "INSERT INTO Lehrer (ID, Kuerzel) VALUES (1, 'ALT');"
      "INSERT INTO Faecher (ID, FachKrz) VALUES (1, 'ALT');"
      "INSERT INTO Schueler (ID, Klasse, Nachname) VALUES (999999, '9z', 'Alt');");
  const QString datei = tmp.filePath("plan.DB3");
  // Closed here so the child opens its own connection to the file.
  dm.CloseDBKib();
  // The copy runs in a child process so that the kill does not end the test itself.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    kibtest::DialogScript keine;
    dm.conKib.open(datei);
    // The child's table list comes from its own connection.
    dm.slKibanoTabellen = dm.conKib.tableNames();
    // By the protocol order shown above, teachers and subjects come before pupils, so their copies
    // had already run when the kill came.
    AbbruchBeiTabelle abbruch("Schueler");
    Stammdatenabgleichen(dm, KibDat, &abbruch);
    ::_exit(0);  // never reached when the kill came
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // Requires the kill to have happened; a copy that ended before reaching Schueler would prove
  // nothing here.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // The parent reopens the file to look at what the killed copy left.
  dm.conKib.open(datei);
  EXPECT_EQ(dm.conKib.scalar("SELECT group_concat(Kuerzel) FROM Lehrer").toString(), "ALT");
  EXPECT_EQ(dm.conKib.scalar("SELECT group_concat(FachKrz) FROM Faecher").toString(), "ALT");
  EXPECT_EQ(dm.conKib.scalar("SELECT group_concat(ID) FROM Schueler").toString(), "999999");
  // Even the school row keeps its school number.
  EXPECT_EQ(dm.conKib.scalar("SELECT SchulNr FROM EigeneSchule").toString(), "1");
}

}  // namespace
