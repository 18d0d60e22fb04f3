// Memberships and the master-data copy on the tiny demo school in a real
// PostgreSQL server in the central access mode: the owner conditions of the
// joined tables, the ID that the server's identity fills, and the copy of
// server types into the planning file. scripts/test starts the server
// (KIBANO_PG_*); without one the tests skip.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "core/store/Schema.h"
#include "tests/support/DialogScript.h"
#include "tests/zenrol/ZenrolFixtures.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/ZenrolReaders.h"
#include "zenrol/sync/MasterDataCopy.h"
#include "zenrol/sync/ZenrolMemberships.h"

using namespace zenroltest;
using kib::demoschool::kAbschnitt;
using kib::demoschool::kSchuljahr;
using kib::demoschool::kSchulnrEigner;

namespace {

// Saves the global school data, protocol path and auto-increment flag before the base fixture
// starts the server school, and TearDown restores them, so the planning section and owner set here
// never leak into other tests.
class ZenrolMembershipsPgTest : public PgTinySchoolTest {
 protected:
  void SetUp() override {
    saved = KibDat.SchulDaten;
    savedProt = KibDat.ProtPath;
    savedAutoInc = KibDat.ZenrolLDIDIsAutoInc;
    PgTinySchoolTest::SetUp();
    // Without a server the test is skipped before any global is changed; TearDown then writes back
    // the values saved above, which are the unchanged ones.
    if (IsSkipped() || HasFatalFailure()) return;
    // The protocol goes into the temporary folder; the path ends in '/' because a protocol file
    // name is appended to it directly.
    KibDat.ProtPath = tmp.path() + '/';
    KibDat.ClearContainers();
    KibDat.SchulDaten = tZenroldaten{};
    KibDat.SchulDaten.Schuljahr = kSchuljahr;
    KibDat.SchulDaten.Abschnitt = kAbschnitt;
    // With the owner set in the school data, the readers under test are expected to keep only the
    // owner's rows, which the count queries below mirror with their SchulnrEigner conditions.
    KibDat.SchulDaten.SchulNrEigner = int(kSchulnrEigner);
  }

  void TearDown() override {
    KibDat.ClearContainers();
    KibDat.SchulDaten = saved;
    KibDat.ProtPath = savedProt;
    KibDat.ZenrolLDIDIsAutoInc = savedAutoInc;
    PgTinySchoolTest::TearDown();
  }

  // Returns the first column of the first row as int; it is used only for count, MAX and
  // single-value queries that yield one row.
  int Zenrol(const QString& sql, const QVariantList& params = {}) {
    return conZenrol()->query(sql, params).rows[0][0].toInt();
  }

  tZenroldaten saved;
  QString savedProt;
  bool savedAutoInc = false;
};

TEST_F(ZenrolMembershipsPgTest, MembershipsOfTheOwnerAndAnIDFilledByTheServer) {
  kibtest::DialogScript noDialogs;
  TDicZenrolSchueler zs;
  // Status "2" selects the same pupils as S.Status = 2 in the count below; the planning pupils are
  // built from these Zenrol pupils.
  ASSERT_TRUE(LoadDicZenrolSchueler(zs, "2", QString(), QString()));
  for (const tZenrolSchueler& z : zs) {
    tSchueler s;
    s.ID = z.ID;
    s.Klasse = z.Klasse;
    s.Nachname = z.NachName;
    s.Vorname = z.Vorname;
    KibDat.dicSchueler.insert(s.ID, s);
  }
  // A profile of "alle" for course kinds, year groups and users filters nothing, so the membership
  // list should match the plain server count.
  KibDat.KursProfil = TKursProfil{};
  KibDat.KursProfil.KursArten = "alle";
  KibDat.KursProfil.ASDJahrgaenge = "alle";
  KibDat.KursProfil.UserList = "alle";
  ASSERT_TRUE(GetDicZenrolLADaten(KibDat));
  ASSERT_FALSE(KibDat.dicZenrolLADaten.isEmpty());
  ASSERT_TRUE(GetLstZenrolKursWahlen(KibDat));
  // The owner condition is checked on both joined tables, on the section records and on the
  // memberships.
  EXPECT_EQ(KibDat.lstZenrolKursWahlen.size(),
            Zenrol("SELECT count(*) FROM SchuelerLernabschnittsdaten AD JOIN SchuelerLeistungsdaten LD "
                   "ON AD.ID = LD.Abschnitt_ID JOIN Schueler S ON S.ID = AD.Schueler_ID WHERE AD.Jahr = ? AND "
                   "AD.Abschnitt = ? AND AD.SchulnrEigner = ? AND LD.SchulnrEigner = ? AND S.Status = 2 AND "
                   "S.Geloescht = '-'",
                   {kSchuljahr, kAbschnitt, kSchulnrEigner, kSchulnrEigner}));

  // On the server the membership ID must be an identity column, so the insert leaves the number to
  // the server and reads it back.
  KibDat.ZenrolLDIDIsAutoInc = IsZenrolAutoIncField("SchuelerLeistungsdaten", "ID");
  ASSERT_TRUE(KibDat.ZenrolLDIDIsAutoInc);
  const kib::SqlRows k =
      conZenrol()->query("SELECT ID, KurzBez FROM Kurse WHERE SchulnrEigner = ? ORDER BY ID", {kSchulnrEigner});
  tZenrolKurs kurs;
  kurs.ID = k.rows[0][0].toInt();
  kurs.KurzBez = k.rows[0][1].toString();
  KibDat.dicZenrolKurse.insert(kurs.ID, kurs);
  // Empties the owner's course with the lowest ID, so the membership inserted below is its only
  // one.
  ASSERT_TRUE(LeereZenrolKurs(kurs, true));
  EXPECT_EQ(Zenrol("SELECT count(*) FROM SchuelerLeistungsdaten WHERE Kurs_ID = ?", {kurs.ID}), 0);
  const tZenrolLADaten la = KibDat.dicZenrolLADaten.first();
  ASSERT_TRUE(KibDat.dicSchueler.contains(la.Schueler_ID));
  TZenrolKursWahl w;
  w.Schueler = KibDat.dicSchueler.value(la.Schueler_ID);
  w.Abschnitt_ID = la.ID;
  w.Kurs_ID = kurs.ID;
  w.KursartAllg = "WP";
  QMap<int, TZenrolKursWahl> dic;
  dic.insert(1, w);
  qint64 id = -1;
  ASSERT_TRUE(InsertZenrolLeistungsdaten(KibDat, dic, id));
  // The ID passed back is the one the server gave, which is the largest after the insert.
  EXPECT_EQ(id, Zenrol("SELECT MAX(ID) FROM SchuelerLeistungsdaten"));
  // A new membership gets Sortierung 32000.
  EXPECT_EQ(Zenrol("SELECT Sortierung FROM SchuelerLeistungsdaten WHERE ID = ?", {id}), 32000);
  qint64 gefunden = 0;
  // Action '-' deletes the membership: gefunden receives the ID of the row found, and the row is
  // gone afterwards.
  ASSERT_TRUE(EditZenrolLeistungsdaten(KibDat, kurs, w, gefunden, '-'));
  EXPECT_EQ(gefunden, id);
  EXPECT_EQ(Zenrol("SELECT count(*) FROM SchuelerLeistungsdaten WHERE ID = ?", {id}), 0);
}

TEST_F(ZenrolMembershipsPgTest, TheCopyTakesTheOwnersRowsFromTheServer) {
  TDMKib dm;
  dm.conKib.open(tmp.filePath("plan.DB3"), QString(), kib::SqlDb::OpenMode::ReadWriteCreate);
  dm.conKib.exec(KibDBSchemaSql());
  dm.slKibanoTabellen = dm.conKib.tableNames();
  kibtest::DialogScript noDialogs;
  // A planning file made from the bare schema counts as incomplete until the master data are
  // copied in.
  EXPECT_TRUE(StammdatenUnvollstaendig(dm, KibDat));
  ASSERT_TRUE(Stammdatenabgleichen(dm, KibDat, nullptr));
  EXPECT_FALSE(StammdatenUnvollstaendig(dm, KibDat));
  // Only the owner's active, not deleted pupils are copied.
  EXPECT_EQ(dm.conKib.scalar("SELECT count(*) FROM Schueler").toInt(),
            Zenrol("SELECT count(*) FROM Schueler WHERE Status = 2 AND Geloescht = '-' AND SchulnrEigner = ?",
                   {kSchulnrEigner}));
  EXPECT_EQ(dm.conKib.scalar("SELECT count(*) FROM Kursart WHERE InternBez = 'LK1'").toInt(), 0);
  // The owner number is written into EigeneSchule of the planning file.
  EXPECT_EQ(dm.conKib.scalar("SELECT SchulNrEigner FROM EigeneSchule").toInt(), int(kSchulnrEigner));
  EXPECT_GT(dm.conKib.scalar("SELECT count(*) FROM Lehrer WHERE PflichtstdSoll > 0").toInt(), 0);
  dm.CloseDBKib();
}

}  // namespace
