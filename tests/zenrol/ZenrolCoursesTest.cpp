// Zenrol courses and their additional teachers against the tiny demo school
// (its Kurse and KursLehrer emptied where a test needs a clean table) and a
// small planning file.
#include <gtest/gtest.h>

#include <QDir>
#include <QTextDocumentFragment>

#include "core/base/NumberDateUtils.h"
#include "core/output/ChangeProtocol.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "platform/Dataset.h"
#include "tests/zenrol/ZenrolQueriesFixture.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/sync/ZenrolCourses.h"

using namespace zenroltest;

namespace {

// Converts UTF-8 literals so the umlauts in expected protocol texts and table names compare equal
// to the QStrings the code under test produces.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The fixture runs on the demo Zenrol database of ZenrolDemoTest. It swaps in its own planning
// module and fresh KibDat containers: three teachers, two year groups and one subject. TearDown
// puts the saved globals back.
class ZenrolKurseTest : public ZenrolDemoTest {
 protected:
  void SetUp() override {
    ZenrolDemoTest::SetUp();
    // SchulDaten and DMKib are globals shared with other tests, so they are saved here before
    // being overwritten and restored in TearDown.
    savedSchul = KibDat.SchulDaten;
    savedDm = DMKib;
    // The code under test reaches the planning file through the global DMKib, so it must point at
    // this fixture's dm before any export or import runs.
    DMKib = &dm;
    KibDat.ClearContainers();
    KibDat.SchulDaten = tZenroldaten{};
    // Schuljahr 2026 / Abschnitt 1 is the planning period. Exported courses get Jahr 2026 and
    // Abschnitt 1, and only courses of this period are found, read or bulk-deleted (course 903 of
    // 2025 survives).
    KibDat.SchulDaten.Schuljahr = 2026;
    KibDat.SchulDaten.Abschnitt = 1;
    // A fixed clock keeps time-dependent output identical on every run. TearDown clears it again
    // with a null QDateTime.
    SetNowForTests(QDateTime(QDate(2026, 3, 2), QTime(10, 11, 12)));
    ResetGruppenProzess();
    // These teacher IDs are what KursLehrer stores: additional teacher SCH becomes Lehrer_ID 72
    // and KLA becomes 73.
    for (auto [id, krz] : {std::pair{71, "MUE"}, {72, "SCH"}, {73, "KLA"}}) {
      tLehrer l;
      l.ID = id;
      l.Kuerzel = krz;
      KibDat.dicLehrer.insert(id, l);
    }
    // Year groups 7 and 8 map ASD codes to IDs. Planning Jahrgaenge "07,08" is written to Zenrol
    // as "7,8", and a code with no entry here, such as "99", is dropped.
    for (auto [id, asd] : {std::pair{7, "07"}, {8, "08"}}) {
      tJahrgang j;
      j.ID = id;
      j.ASDJahrgang = asd;
      j.SekStufe = "SI";
      KibDat.dicJahrgaenge.insert(id, j);
    }
    tFach f;
    f.ID = 12;
    f.FachKrz = "IF";
    KibDat.dicFaecher.insert(12, f);

    // The planning file is created fresh in the temp dir with the full schema. slKibanoTabellen is
    // refreshed afterwards so it lists the tables that now exist.
    dm.conKib.open(tmp.filePath("plan.DB3"), QString(), kib::SqlDb::OpenMode::ReadWriteCreate);
    dm.conKib.exec(KibDBSchemaSql());
    RegisterKibSqlFunctions(dm.conKib);
    dm.slKibanoTabellen = dm.conKib.tableNames();
    // Both Zenrol tables start empty, so the first exported course gets ID 1 and the KursLehrer
    // counts start at zero.
    con().execute("DELETE FROM KursLehrer");
    con().execute("DELETE FROM Kurse");
  }

  void TearDown() override {
    // The planning file is closed while DMKib still points at dm; the fixture's dm is destroyed
    // with the fixture.
    dm.CloseDBKib();
    DMKib = savedDm;
    KibDat.ClearContainers();
    KibDat.SchulDaten = savedSchul;
    SetNowForTests(QDateTime());
    ZenrolDemoTest::TearDown();
  }

  // Dereferences the demo fixture's connection unchecked, so it may only be used between SetUp and
  // TearDown.
  static kib::ZenrolConnection& con() { return *conZenrol(); }

  // The protocol as the reader sees it (umlauts and "<", ">" decoded).
  QString Prot() const { return QTextDocumentFragment::fromHtml(protocolText()).toPlainText(); }

  // The planned course 5 "IF-7a" of the examples, also stored in the planning file.
  tKursDaten IF7a() {
    tKursDaten k;
    k.ID = 5;
    k.sID = "5";
    k.KurzBez = "IF-7a";
    k.KursArt = "WP";
    k.Fach_ID = 12;
    k.FachKrz = "IF";
    k.WochenStd = 3;
    k.LehrerKrz = "MUE";
    k.Zusatzkraft = "SCH";
    k.WochenstdZK = 1.5;
    k.ASDJahrgang = "07";
    k.Jahrgang_ID = 7;
    k.Jahrgaenge = "07,08";
    // RK_ID -1 means no linked Zenrol course. The first export therefore creates one and stores
    // its ID in the planning row's RK_ID.
    k.RK_ID = -1;
    k.SichtBar = true;
    // OR IGNORE lets a test call IF7a() after row 5 already exists without a key conflict; the row
    // then keeps its current values.
    dm.conKib.execute(
        "INSERT OR IGNORE INTO Kurse (ID, KurzBez, KursArt, Fach_ID, Sichtbar) VALUES (5, 'IF-7a', 'WP', 12, '+')");
    return k;
  }

  // Renders a result as text, with cells joined by '|', rows by newlines and null cells written as
  // NULL, so one EXPECT_EQ checks a whole table. For example, two rows give "72|2.5\n73|1".
  QString Zeile(const QString& sql, const QVariantList& p = {}) {
    const kib::SqlRows r = con().query(sql, p);
    QStringList out;
    for (const QVariantList& row : r.rows) {
      QStringList cells;
      for (const QVariant& v : row) cells << (v.isNull() ? "NULL" : v.toString());
      out << cells.join('|');
    }
    return out.join('\n');
  }

  TDMKib dm;
  TDMKib* savedDm = nullptr;
  tZenroldaten savedSchul;
};

TEST_F(ZenrolKurseTest, ExportCreatesThenFindsNoDifferenceThenReplacesTheAdditionalTeacher) {
  tKursDaten k = IF7a();
  int zid = 0;
  QString text;
  kibtest::DialogScript noDialogs;
  // Result 1 means a new Zenrol course was created; zid receives its ID.
  ASSERT_EQ(ExportKursToZenrolKurse(dm, k, zid, text), 1);
  EXPECT_EQ(zid, 1);
  EXPECT_EQ(Zeile("SELECT ID, Jahr, Abschnitt, Sichtbar, KurzBez, Fach_ID, WochenStd, LehrerKrz, Jahrgaenge, "
                  "KursartAllg FROM Kurse"),
            "1|2026|1|+|IF-7a|12|3|MUE|7,8|WP");
  // The additional teacher SCH becomes a KursLehrer row for teacher 72 with the share WochenstdZK
  // 1.5.
  EXPECT_EQ(Zeile("SELECT Kurs_ID, Lehrer_ID, Anteil FROM KursLehrer"), "1|72|1.5");
  EXPECT_EQ(dm.conKib.scalar("SELECT RK_ID FROM Kurse WHERE ID = 5").toInt(), 1) << "the planned course keeps its link";
  const QString prot = Prot();
  EXPECT_TRUE(prot.contains(S("ZenrolKurs - Import aus Kurs: 5, IF-7a: Neuer Zenrol-Kurs wurde angelegt.")));
  EXPECT_TRUE(prot.contains(S("ZenrolKursLehrer - Import: 1, SCH: Neue Kurslehrerdaten wurden angelegt.")));

  // Once linked to Zenrol course 1, the same data finds no difference: result 0, and nothing is
  // written.
  k.RK_ID = 1;
  ASSERT_EQ(ExportKursToZenrolKurse(dm, k, zid, text), 0);
  EXPECT_EQ(text, S("Zenrol-Kurs: keine Unterschiede, keine Speicherung notwendig."));
  EXPECT_TRUE(Prot().contains(S("IF-7a: Zenrol-Kurs: keine Unterschiede, keine Speicherung notwendig.")));
  EXPECT_TRUE(Prot().contains(S("Kurslehrerdaten: Keine Unterschiede, keine Speicherung notwendig.")));

  // Another additional teacher: exactly the new row remains; a teacher's row
  // that Zenrol holds beside it (lower priority) stays.
  k.Zusatzkraft = "KLA";
  k.WochenstdZK = 2;
  // Replacing the additional teacher still returns 0 for the course itself; only the KursLehrer
  // row for 73 with share 2 remains.
  EXPECT_EQ(ExportKursToZenrolKurse(dm, k, zid, text), 0);
  EXPECT_EQ(Zeile("SELECT Kurs_ID, Lehrer_ID, Anteil FROM KursLehrer"), "1|73|2");
  // No additional teacher any more: the row goes.
  k.Zusatzkraft.clear();
  ExportKursToZenrolKurse(dm, k, zid, text);
  EXPECT_EQ(Zeile("SELECT COUNT(*) FROM KursLehrer"), "0");
  EXPECT_EQ(noDialogs.remaining(), 0);
}

TEST_F(ZenrolKurseTest, ExportWritesChangedFieldsAndLeavesUnknownYearGroupsOut) {
  tKursDaten k = IF7a();
  k.Zusatzkraft.clear();
  int zid = 0;
  QString text;
  // Without an additional teacher, the create path writes no KursLehrer row.
  ASSERT_EQ(ExportKursToZenrolKurse(dm, k, zid, text), 1);
  k.RK_ID = zid;
  k.WochenStd = 4;
  k.Jahrgaenge = "07,99";
  // Result 2 means the linked course was updated. Of "07,99", only the known year group 7 is
  // stored, hence "4|7".
  ASSERT_EQ(ExportKursToZenrolKurse(dm, k, zid, text), 2);
  EXPECT_EQ(text, S("Zenrol-Kurs: Daten wurden bearbeitet und gespeichert."));
  EXPECT_EQ(Zeile("SELECT WochenStd, Jahrgaenge FROM Kurse"), "4|7");
  EXPECT_EQ(Zeile("SELECT COUNT(*) FROM KursLehrer"), "0") << "no additional teacher, no row";
}

TEST_F(ZenrolKurseTest, AStaleLinkOfAnotherPeriodUpdatesNothingThere) {
  // Zenrol course 40 of the previous period has the ID that the planned
  // course still carries as its link.
  con().execute(
      "INSERT INTO Kurse (ID, Jahr, Abschnitt, KurzBez, Fach_ID, WochenStd, LehrerKrz, KursartAllg, "
      "ASDJahrgang, Sichtbar) VALUES (40, 2025, 2, 'ALT', 12, 2, 'KLA', 'WP', '07', '+')");
  tKursDaten k = IF7a();
  k.Zusatzkraft.clear();
  k.RK_ID = 40;
  int zid = 0;
  QString text;
  // Course 40 lies outside the planning period, so the stale link does not count. A new course is
  // created with the next ID, 41 (one above the highest, 40), and row 40 keeps 'ALT' and 2025.
  ASSERT_EQ(ExportKursToZenrolKurse(dm, k, zid, text), 1);
  EXPECT_EQ(zid, 41);
  EXPECT_EQ(Zeile("SELECT KurzBez, Jahr FROM Kurse WHERE ID = 40"), "ALT|2025");
}

TEST_F(ZenrolKurseTest, EmptyAsdCodeMatchesOnlyNullOrEmptyInZenrol) {
  con().execute(
      "INSERT INTO Kurse (ID, Jahr, Abschnitt, KurzBez, Fach_ID, WochenStd, LehrerKrz, KursartAllg, "
      "ASDJahrgang, Sichtbar) VALUES "
      "(1, 2026, 1, 'IF-7a', 12, 3, 'MUE', 'WP', '07', '+'),"
      "(2, 2026, 1, 'IF-7a', 12, 3, 'MUE', 'WP', NULL, '+'),"
      "(3, 2026, 1, 'IF-7a', 12, 3, 'MUE', 'WP', '', '+')");
  tKursDaten k = IF7a();
  k.ASDJahrgang.clear();
  auto q = CreateZenrolQuery(zcForwardOnly);
  // With an empty ASD code, the match takes rows 2 (NULL) and 3 (''), but not row 1 with '07'.
  ASSERT_TRUE(FindKursInZenrolKurse(k, *q));
  QStringList ids;
  for (int i = 0; i < q->recordCount(); ++i) ids << q->rows().rows[i][q->rows().columnIndex("ID")].toString();
  EXPECT_EQ(ids.join(','), "2,3");
  // No match: False, and the query stands on all courses.
  k.KurzBez = "gibt-es-nicht";
  // A failed search leaves the query open on all three courses of the period rather than on an
  // empty result.
  EXPECT_FALSE(FindKursInZenrolKurse(k, *q));
  EXPECT_EQ(q->recordCount(), 3);
  int id = 0;
  // ExistZenrolKurs signals "not found" by returning false and setting the ID to -1.
  EXPECT_FALSE(ExistZenrolKurs(k, id));
  EXPECT_EQ(id, -1);
}

TEST_F(ZenrolKurseTest, PlanningFilterAddsNoAsdConditionForAnEmptyCode) {
  IF7a();
  dm.conKib.execute(
      "UPDATE Kurse SET FachKrz = 'IF', WochenStd = 3, LehrerKrz = 'MUE', ASDJahrgang = '07' WHERE ID = 5");
  tZenrolKurs z;
  z.KurzBez = "IF-7a";
  z.Fach_ID = 12;
  z.WochenStd = 3;
  z.KursartAllg = "WP";
  z.LehrerKrz = "MUE";
  z.Kurs_ID = -1;
  kib::Dataset q;
  // An empty z.ASDJahrgang adds no ASD condition, so planning row 5 with '07' matches. Setting
  // "08" then excludes it.
  EXPECT_TRUE(FindZenrolKursInKurse(dm, z, q));
  z.ASDJahrgang = "08";
  EXPECT_FALSE(FindZenrolKursInKurse(dm, z, q));
  EXPECT_EQ(q.recordCount(), 1) << "reopened on all courses";
}

TEST_F(ZenrolKurseTest, ImportResultsAndTexts) {
  tZenrolKurs z;
  z.ID = 9;
  z.KurzBez = "IF-8";
  z.Fach_ID = 12;
  z.FachKrz = "IF";
  z.WochenStd = 2;
  z.KursartAllg = "WP";
  z.LehrerKrz = "KLA";
  z.Zusatzkraft = "SCH";
  z.WochenstdZK = 1;
  z.ASDJahrgang = "08";
  z.Kurs_ID = -1;
  int ki = -7;
  QString text;
  kibtest::DialogScript noDialogs;
  // An unlinked Zenrol course creates planning course 1. ki receives the new ID, replacing the -7
  // passed in.
  ASSERT_EQ(ImportKursFromZenrolKurs(dm, z, ki, text), 1);
  EXPECT_EQ(text, S("Neuer Kurs wurde angelegt."));
  EXPECT_EQ(ki, 1);
  const kib::SqlRows r =
      dm.conKib.query("SELECT Min, Max, Farbe, Sichtbar, RK_ID, WochenstdZK FROM Kurse WHERE ID = 1");
  ASSERT_EQ(r.size(), 1);
  // The new planning row gets Min 0, Max 30 and Sichtbar '+', and RK_ID links it back to Zenrol
  // course 9.
  EXPECT_EQ(r.rows[0][0].toInt(), 0);
  EXPECT_EQ(r.rows[0][1].toInt(), 30);
  EXPECT_EQ(r.rows[0][2].toInt(), 0xFFFFFF);
  EXPECT_EQ(r.rows[0][3].toString(), "+");
  EXPECT_EQ(r.rows[0][4].toInt(), 9);

  ki = -7;
  // An unchanged import returns 0 and leaves ki as passed in.
  EXPECT_EQ(ImportKursFromZenrolKurs(dm, z, ki, text), 0);
  EXPECT_EQ(ki, -7) << "KI keeps the value passed in";
  // A changed share alone is an update.
  z.WochenstdZK = 2;
  EXPECT_EQ(ImportKursFromZenrolKurs(dm, z, ki, text), 2);
  EXPECT_EQ(dm.conKib.scalar("SELECT WochenstdZK FROM Kurse WHERE ID = 1").toDouble(), 2.0);

  dm.conKib.execute("UPDATE Kurse SET Sichtbar = '-', Zeugnisbez = 'bleibt' WHERE ID = 1");
  z.Zeugnisbez = "neu";
  // Result 3 means a hidden planning course was found. It is left unchanged (Zeugnisbez stays
  // 'bleibt'), and the refusal is only logged.
  EXPECT_EQ(ImportKursFromZenrolKurs(dm, z, ki, text), 3);
  EXPECT_EQ(dm.conKib.scalar("SELECT Zeugnisbez FROM Kurse WHERE ID = 1").toString(), "bleibt");
  EXPECT_TRUE(Prot().contains(
      S("Kursimport aus Zenrol-Kurs: 9, IF-8: Nicht sichtbare Kursdaten gefunden, Daten wurden nicht bearbeitet.")));
  EXPECT_EQ(noDialogs.remaining(), 0);
}

TEST_F(ZenrolKurseTest, EditKursLehrerResults) {
  struct Fall {
    const char* krz;
    double anteil;
    int ergebnis;
  };
  // An empty or unknown abbreviation gives -2; SCH first creates its row (1), then the same share
  // changes nothing (0) and share 2.5 updates it (2); KLA adds a second row (1).
  for (const Fall& f : {Fall{"", 1, -2}, Fall{"XYZ", 1, -2}, Fall{"SCH", 1, 1}, Fall{"SCH", 1, 0}, Fall{"SCH", 2.5, 2},
                        Fall{"KLA", 1, 1}}) {
    EXPECT_EQ(EditKursLehrer(3, f.krz, f.anteil), f.ergebnis) << f.krz << " " << f.anteil;
  }
  EXPECT_EQ(Zeile("SELECT Lehrer_ID, Anteil FROM KursLehrer WHERE Kurs_ID = 3 ORDER BY Lehrer_ID"), "72|2.5\n73|1");
  // DeleteKursLehrer removes every teacher row of course 3.
  EXPECT_TRUE(DeleteKursLehrer(3));
  EXPECT_EQ(Zeile("SELECT COUNT(*) FROM KursLehrer"), "0");
}

TEST_F(ZenrolKurseTest, ReaderTakesTheFirstTeacherRowByTeacherID) {
  con().execute(
      "INSERT INTO Kurse (ID, Jahr, Abschnitt, KurzBez, Fach_ID, Jahrgaenge, Sichtbar) VALUES "
      "(1, 2026, 1, 'A', 12, '7,8', '+'), (2, 2026, 1, 'B', 12, NULL, '-'), (3, 2025, 1, 'C', 12, NULL, '+')");
  // Rows are inserted as 73 before 72. The reader still takes teacher 72 (SCH, share 1) because it
  // orders by Lehrer_ID.
  con().execute("INSERT INTO KursLehrer (Kurs_ID, Lehrer_ID, Anteil) VALUES (1, 73, 2), (1, 72, 1)");
  // With the second argument true, only course 1 of the planning period is read. The reader turns
  // Zenrol's "7,8" back into the ASD codes "07,08".
  ASSERT_TRUE(GetDicZenrolKurse(false, true));
  ASSERT_EQ(KibDat.dicZenrolKurse.keys(), QList<int>{1});
  EXPECT_EQ(KibDat.dicZenrolKurse[1].Zusatzkraft, "SCH");
  EXPECT_EQ(KibDat.dicZenrolKurse[1].WochenstdZK, 1.0);
  EXPECT_EQ(KibDat.dicZenrolKurse[1].Jahrgaenge, "07,08");
  ASSERT_TRUE(GetDicZenrolKurse(false, false));
  // With false, course 3 of 2025 is read too, while hidden course 2 is left out either way.
  EXPECT_EQ(KibDat.dicZenrolKurse.keys(), (QList<int>{1, 3})) << "hidden courses are never read";
}

TEST_F(ZenrolKurseTest, EditAndDeleteZenrolCourses) {
  con().execute(
      "INSERT INTO Kurse (ID, Jahr, Abschnitt, KurzBez, Fach_ID, WochenStd, LehrerKrz, KursartAllg, "
      "Sichtbar) VALUES (901, 2026, 1, 'A', 12, 2, 'MUE', 'WP', '+'), (902, 2026, 1, 'B', 12, 2, 'MUE', 'WP', '+'),"
      "(903, 2025, 2, 'ALT', 12, 2, 'MUE', 'WP', '+')");
  con().execute(
      "INSERT INTO SchuelerLeistungsdaten (Abschnitt_ID, Fach_ID, Kurs_ID, FachLehrer, Wochenstunden) VALUES "
      "(900001, 12, 901, 'MUE', 2), (900002, 12, 902, 'MUE', 2)");
  GetDicZenrolKurse(false, false);
  tZenrolKurs a = KibDat.dicZenrolKurse[901];
  a.LehrerKrz = "KLA";
  a.WochenStd = 4;
  a.Sortierung = 0;
  kibtest::DialogScript noDialogs;
  // The changed teacher and hours are also written to the pupils' rows of course 901. Sortierung 0
  // arrives there as 32000.
  EXPECT_TRUE(EditZenrolKurs(a, false, u'e', true));
  EXPECT_EQ(Zeile("SELECT LehrerKrz, WochenStd FROM Kurse WHERE ID = 901"), "KLA|4");
  EXPECT_EQ(Zeile("SELECT FachLehrer, Wochenstunden, Sortierung FROM SchuelerLeistungsdaten WHERE Kurs_ID = 901"),
            "KLA|4|32000");
  EXPECT_TRUE(Prot().contains(S("Zenrol-Kurs - ändern: 901, A: Kursdaten wurden geändert.")));
  EXPECT_TRUE(EditZenrolKurs(a, false, u'e', false));
  EXPECT_TRUE(Prot().contains(S("keine Unterschiede -> Kursdaten nicht geändert.")));
  // The action code 'x' is not accepted and returns false.
  EXPECT_FALSE(EditZenrolKurs(a, false, u'x', false));

  // Deleting course 902 also removes its pupils' SchuelerLeistungsdaten rows.
  EXPECT_TRUE(EditZenrolKurs(KibDat.dicZenrolKurse[902], true, u'-', false));
  EXPECT_EQ(Zeile("SELECT COUNT(*) FROM SchuelerLeistungsdaten WHERE Kurs_ID = 902"), "0");
  EXPECT_EQ(Zeile("SELECT group_concat(ID) FROM Kurse"), "901,903");

  EXPECT_TRUE(LoescheAlleZenrolLAKurse(nullptr, QString()));
  EXPECT_EQ(Zeile("SELECT group_concat(ID) FROM Kurse"), "903") << "only the planning period's courses";
  EXPECT_EQ(Zeile("SELECT COUNT(*) FROM SchuelerLeistungsdaten WHERE Kurs_ID = 901"), "0");
  EXPECT_TRUE(Prot().contains(S("Alle Zenrol-Kurse wurden gelöscht.")));
  // The next free ID is one above the highest remaining, 903.
  EXPECT_EQ(GetNextZenrolKurseID(), 904);
  EXPECT_EQ(noDialogs.remaining(), 0);
}

TEST_F(ZenrolKurseTest, CentralModeWithoutOwnerNumberRefusesTheExport) {
  ZenrolZugriffAktiv.ZugriffTyp = ztZentral;
  ZenrolZugriffAktiv.SchulNrEigner = "";
  tKursDaten k = IF7a();
  int zid = 0;
  QString text;
  // In central mode an empty owner number makes the export fail with -1 and an error text before
  // any row is written.
  EXPECT_EQ(ExportKursToZenrolKurse(dm, k, zid, text), -1);
  EXPECT_EQ(text, S("Fehler beim Zugriff auf die Tabelle Kurse."));
  EXPECT_EQ(Zeile("SELECT COUNT(*) FROM Kurse"), "0");
}

// Records the progress calls: start and stop go into log with their arguments, and each advance
// increments schritte.
class RecordingProgress : public IKibProgress {
 public:
  void StartProgress__(int maximum, const QString& hinweis) override {
    log << QStringLiteral("start %1 %2").arg(maximum).arg(hinweis);
  }
  void AdvanceProgress__(const QString&) override { ++schritte; }
  void StoppProgress__() override { log << "stop"; }
  QStringList log;
  int schritte = 0;
};

TEST_F(ZenrolKurseTest, DeletingAllLeavesCoursesOutsideTheProfile) {
  con().execute(
      "INSERT INTO Kurse (ID, Jahr, Abschnitt, KurzBez, KursartAllg, Sichtbar) VALUES "
      "(901, 2026, 1, 'A', 'WP', '+'), (902, 2026, 1, 'B', 'PUK', '+'), (903, 2026, 1, 'C', 'WP', '-')");
  // The profile filter lets only WP rows through. PUK course 902 is kept, hidden course 903 is not
  // among the courses deleted, and only 901 goes.
  SetZenrolProfilFilter([](const kib::SqlRows& rows, int row) {
    return rows.rows[row][rows.columnIndex("KursartAllg")].toString() == "WP";
  });
  RecordingProgress p;
  const bool ok = LoescheAlleZenrolLAKurse(&p, "Kurse löschen");
  // The global filter is reset straight after the call so it cannot leak into later tests.
  SetZenrolProfilFilter({});
  EXPECT_TRUE(ok);
  EXPECT_EQ(Zeile("SELECT group_concat(ID) FROM (SELECT ID FROM Kurse ORDER BY ID)"), "902,903");
  // The progress maximum is the number of courses to delete (1), with one step per deleted course.
  EXPECT_EQ(p.log, (QStringList{S("start 1 Kurse löschen"), "stop"}));
  EXPECT_EQ(p.schritte, 1);
}

}  // namespace
