// The readers, the sign-in and the engine tests on the demo school in a real
// PostgreSQL server, reached through a data-link file as a school would.
// scripts/test starts the server (KIBANO_PG_*); without one the tests skip.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/settings/InstallationSettings.h"
#include "core/state/ProgramGlobals.h"
#include "tests/support/DialogScript.h"
#include "tests/zenrol/ZenrolFixtures.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolLogin.h"
#include "zenrol/ZenrolQueries.h"
#include "zenrol/ZenrolReaders.h"

using namespace zenroltest;
using kib::demoschool::kSchulnrEigner;
using kib::demoschool::kSecondSchulnrEigner;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

class ZenrolQueriesPgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    LoadKibConf(tmp.filePath("keine.conf"));
    // Without all four connection values the test is skipped. If KIBANO_PG_REQUIRED is set, it
    // fails instead, so a missing server cannot pass silently.
    if (host.isEmpty() || port.isEmpty() || user.isEmpty() || db.isEmpty()) {
      if (qEnvironmentVariableIsSet("KIBANO_PG_REQUIRED")) FAIL() << "KIBANO_PG_REQUIRED is set but no server runs";
      GTEST_SKIP() << "No PostgreSQL test server (KIBANO_PG_HOST/PORT/USER/DB unset)";
    }
    // Every test creates its own freshly named database. created is set straight after creation so
    // that TearDown drops it even when a later step fails.
    database = PgTestServer::NewDatabaseName(S("kibq_"));
    psql(db, {S("-c"), S("CREATE DATABASE ") + database});
    created = true;
    const QString script = tmp.filePath("demo.sql");
    // The demo school is turned into one PostgreSQL script and loaded with psql -f into the new
    // database.
    WriteBytes(script, kib::demoschool::PostgresScript(S("Demo-Schule (tiny)"), kib::demoschool::ZenrolSchemaSql(),
                                                       TinySchool().zenrol));
    psql(database, {S("-f"), script});

    const QString udl = tmp.filePath("zenrol.udl");
    // The connection goes through a data-link file with an ODBC driver string for the server. User
    // and password are passed separately in DBUser, not in the file.
    WriteUdl(udl, {S("[oledb]"), S("; Everything after this line is an OLE DB initstring"),
                   S("Provider=MSDASQL.1;Extended Properties=\"DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;"
                     "DATABASE=%3;CommLog=0\"")
                       .arg(host, port, database)});
    tZenrolZugriff a;
    a.ZugriffTyp = ztUDL;
    a.DBDateiname = udl;
    a.DBUser = {user, password};
    kibtest::DialogScript noDialogs;
    ASSERT_TRUE(OpenZenrolDB(a, false));
    // Checks that the open detected the engine, because the identity and serial checks below only
    // make sense on PostgreSQL.
    ASSERT_EQ(conZenrol()->engine(), kib::ZenrolConnection::Engine::PostgreSQL);
    // Puts the test into central mode with the first owner school, so the readers add the owner
    // condition.
    ZenrolZugriffAktiv.ZugriffTyp = ztZentral;
    ZenrolZugriffAktiv.SchulNrEigner = QString::number(kSchulnrEigner);
  }

  void TearDown() override {
    DoneZenrolDBUtils();
    ZenrolZugriffAktiv = tZenrolZugriff{};
    // WITH (FORCE) lets the drop succeed even while a connection to the database is still open.
    if (created) psql(db, {S("-c"), S("DROP DATABASE IF EXISTS ") + database + S(" WITH (FORCE)")});
  }

  void psql(const QString& target, const QStringList& args) { ASSERT_TRUE(pg.psql(target, args)); }

  PgTestServer pg;
  // These references bind to members of pg, which is declared above them and therefore constructed
  // first.
  const QString &host = pg.host, &port = pg.port, &user = pg.user, &password = pg.password, &db = pg.db;
  QTemporaryDir tmp;
  QString database;
  bool created = false;
};

TEST_F(ZenrolQueriesPgTest, ReadersSeeTheOwnerSchoolOnly) {
  kibtest::DialogScript noDialogs;
  tZenroldaten d;
  ASSERT_TRUE(ReadZenrolEigeneSchule(d));
  EXPECT_EQ(d.SchulNrEigner, kSchulnrEigner);
  EXPECT_EQ(d.Schulbezeichnung1, S("Gesamtschule Musterstadt"));
  EXPECT_EQ(d.MaxZeichenZB, 1000);

  TDicZenrolSchueler pupils;
  // The expected count comes from the demo table: the owner school, status 2 and the deletion flag
  // '-'.
  ASSERT_TRUE(LoadDicZenrolSchueler(pupils, S("2"), QString(), QString()));
  const kib::demoschool::Table& t = *TinySchool().table(u"Schueler");
  int expected = 0;
  for (size_t i = 0; i < t.rows.size(); ++i)
    if (std::get<qint64>(t.at(i, u"SchulnrEigner")) == kSchulnrEigner && std::get<qint64>(t.at(i, u"Status")) == 2 &&
        std::get<QString>(t.at(i, u"Geloescht")) == S("-"))
      ++expected;
  EXPECT_EQ(pupils.size(), expected);
  // The quoted class text is treated as a plain value, so it matches no class and the dictionary
  // ends up empty.
  ASSERT_TRUE(LoadDicZenrolSchueler(pupils, S("2"), QString(), S("5a' OR '1'='1")));
  EXPECT_TRUE(pupils.isEmpty());

  // Changing only the owner number makes the same reader return the second school's record.
  ZenrolZugriffAktiv.SchulNrEigner = QString::number(kSecondSchulnrEigner);
  ASSERT_TRUE(ReadZenrolEigeneSchule(d));
  EXPECT_EQ(d.Schulbezeichnung1, S("Realschule Beispielhausen"));
  EXPECT_FALSE(d.ErweiterteNoten);
}

TEST_F(ZenrolQueriesPgTest, SignInAndDepartmentClasses) {
  tBenutzerdaten u;
  tZenrolZugriff a;
  kibtest::DialogScript noDialogs;
  // The five sign-ins cover a member of the group, a department user, a user outside the group, a
  // stale account and a wrong password.
  EXPECT_EQ(CheckZenrolBenutzer(false, S("Kibano"), S("kibano"), S("Kibano"), S("Kibano-UV"), S(";"), u, a, true),
            zbAngemeldet);
  EXPECT_EQ(u.B_LoginName, S("kibano"));
  EXPECT_TRUE(u.B_AppRechte2);
  EXPECT_EQ(CheckZenrolBenutzer(false, S("abtl"), S("abtl"), S("Kibano"), S("Kibano-UV"), S(";"), u, a, true),
            zbAngemeldet);
  EXPECT_FALSE(u.B_AbtKlassen.isEmpty());
  // The department classes come back as a list that starts with the separator passed in, here ';'.
  EXPECT_TRUE(u.B_AbtKlassen.startsWith(S(";")));
  EXPECT_EQ(
      CheckZenrolBenutzer(false, S("sekretariat"), S("sekretariat"), S("Kibano"), S("Kibano-UV"), S(";"), u, a, true),
      zbNichtInGruppe);
  EXPECT_EQ(CheckZenrolBenutzer(false, S("altkonto"), S("altkonto"), S("Kibano"), S("Kibano-UV"), S(";"), u, a, true),
            zbPasswortFalsch);
  EXPECT_EQ(CheckZenrolBenutzer(false, S("kibano"), S("kibano2"), S("Kibano"), S("Kibano-UV"), S(";"), u, a, true),
            zbPasswortFalsch);
}

TEST_F(ZenrolQueriesPgTest, IdAndIdentityTestsOnTheServer) {
  kibtest::DialogScript noDialogs;
  qint64 maxKurs = 0;
  // The Kurse ID is in the first column of each demo row, and the next ID must be the largest of
  // them plus one.
  for (const auto& row : TinySchool().table(u"Kurse")->rows) maxKurs = std::max(maxKurs, std::get<qint64>(row.front()));
  EXPECT_EQ(GetNextZenrolID(*conZenrol(), GetZenrolTableName(S("Kurse")), S("ID")), maxKurs + 1);

  // The demo numbers its IDs on this engine as SQLite does.
  EXPECT_TRUE(IsZenrolAutoIncField(S("SchuelerLeistungsdaten"), S("ID")));
  // The two extra tables use an identity column and a serial column, the two ways PostgreSQL
  // numbers rows itself. Below they are named in mixed case and in lower case.
  conZenrol()->execute(S("CREATE TABLE mitidentitaet (ID INTEGER GENERATED BY DEFAULT AS IDENTITY, X INTEGER)"));
  conZenrol()->execute(S("CREATE TABLE mitserial (ID SERIAL PRIMARY KEY, X INTEGER)"));
  EXPECT_TRUE(IsZenrolAutoIncField(S("MitIdentitaet"), S("ID")));
  EXPECT_TRUE(IsZenrolAutoIncField(S("mitserial"), S("id")));
  // A plain integer column in the serial table is not reported as auto-increment.
  EXPECT_FALSE(IsZenrolAutoIncField(S("mitserial"), S("X")));
}

}  // namespace
