// The demo school's variants behave alike on both engines Kibano reaches
// Zenrol with: an SQLite file opened directly and PostgreSQL through a
// data-link file (the test server of scripts/pg-test-server; without one the
// PostgreSQL cases skip). SchuelerLeistungsdaten.ID is numbered by the
// database or not, and the old Users table without hashes still signs in.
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

using namespace zenroltest;
namespace ds = kib::demoschool;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

enum class Engine { SQLite, PostgreSQL };

class DemoSchoolEnginesTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    LoadKibConf(tmp.filePath("keine.conf"));
    InitZenrolDBUtils();
    ZenrolZugriffAktiv = tZenrolZugriff{};
    if (GetParam() == Engine::PostgreSQL && (host.isEmpty() || port.isEmpty() || user.isEmpty() || db.isEmpty())) {
      if (qEnvironmentVariableIsSet("KIBANO_PG_REQUIRED")) FAIL() << "KIBANO_PG_REQUIRED is set but no server runs";
      GTEST_SKIP() << "No PostgreSQL test server (KIBANO_PG_HOST/PORT/USER/DB unset)";
    }
  }

  void TearDown() override {
    DoneZenrolDBUtils();
    ZenrolZugriffAktiv = tZenrolZugriff{};
    for (const QString& d : databases) psql(db, {S("-c"), S("DROP DATABASE IF EXISTS ") + d + S(" WITH (FORCE)")});
  }

  // The tiny school in the given variant, opened as the Zenrol database.
  void open(const ds::Size& size) {
    DoneZenrolDBUtils();
    InitZenrolDBUtils();
    const ds::School school = ds::Generate(size);
    const QString schema = ds::ZenrolSchemaSql(size);
    tZenrolZugriff a;
    if (GetParam() == Engine::SQLite) {
      const QString file = tmp.filePath(S("zenrol_%1.mdb").arg(++count));
      QString error;
      ASSERT_TRUE(ds::WriteSqliteFile(file, schema, school.zenrol, &error)) << error.toStdString();
      a.ZugriffTyp = ztMDB;
      a.DBDateiname = file;
    } else {
      const QString database = PgTestServer::NewDatabaseName(S("kibv_"));
      psql(db, {S("-c"), S("CREATE DATABASE ") + database});
      databases << database;
      const QString script = tmp.filePath(S("demo_%1.sql").arg(++count));
      WriteBytes(script, ds::PostgresScript(S("Demo-Schule"), schema, school.zenrol));
      psql(database, {S("-f"), script});
      const QString udl = tmp.filePath(S("zenrol_%1.udl").arg(count));
      WriteUdl(udl, {S("[oledb]"), S("; Everything after this line is an OLE DB initstring"),
                     S("Provider=MSDASQL.1;Extended Properties=\"DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;"
                       "DATABASE=%3;CommLog=0\"")
                         .arg(host, port, database)});
      a.ZugriffTyp = ztUDL;
      a.DBDateiname = udl;
      a.DBUser = {user, password};
    }
    kibtest::DialogScript noDialogs;
    ASSERT_TRUE(OpenZenrolDB(a, false));
    ZenrolZugriffAktiv.ZugriffTyp = ztZentral;
    ZenrolZugriffAktiv.SchulNrEigner = QString::number(ds::kSchulnrEigner);
  }

  void psql(const QString& target, const QStringList& args) { ASSERT_TRUE(pg.psql(target, args)); }

  static qint64 MaxLeistungsID() {
    const kib::SqlRows r = conZenrol()->query(S("SELECT MAX(ID) AS M FROM SchuelerLeistungsdaten"));
    return r.value(0, S("M")).toLongLong();
  }

  PgTestServer pg;
  const QString &host = pg.host, &port = pg.port, &user = pg.user, &password = pg.password, &db = pg.db;
  QTemporaryDir tmp;
  QStringList databases;
  int count = 0;
};

// The auto-number test gives the variant's answer on either engine, and the
// database behaves as that answer says: with auto-numbering a row without
// ID gets the next number after the generated rows, without it the row is
// refused.
TEST_P(DemoSchoolEnginesTest, PerformanceIdNumberingIsTheVariantsOnEveryEngine) {
  for (const bool autoNumbered : {true, false}) {
    SCOPED_TRACE(autoNumbered ? "auto-numbered" : "plain key");
    ds::Size size = *ds::ParseSize(S("tiny"));
    size.performanceIdsAutoNumbered = autoNumbered;
    ASSERT_NO_FATAL_FAILURE(open(size));
    kibtest::DialogScript noDialogs;
    EXPECT_EQ(IsZenrolAutoIncField(S("SchuelerLeistungsdaten"), S("ID")), autoNumbered);
    EXPECT_FALSE(IsZenrolAutoIncField(S("SchuelerLeistungsdaten"), S("Kurs_ID")));

    const qint64 before = MaxLeistungsID();
    ASSERT_GT(before, 0);
    const QString insert =
        S("INSERT INTO SchuelerLeistungsdaten (SchulnrEigner, Abschnitt_ID, Fach_ID) VALUES (?, ?, ?)");
    if (autoNumbered) {
      EXPECT_EQ(conZenrol()->execute(insert, {ds::kSchulnrEigner, 1, 1}), 1);
      EXPECT_EQ(MaxLeistungsID(), before + 1);
    } else {
      EXPECT_THROW(conZenrol()->execute(insert, {ds::kSchulnrEigner, 1, 1}), kib::SqlError);
      EXPECT_EQ(GetNextZenrolID(*conZenrol(), GetZenrolTableName(S("SchuelerLeistungsdaten")), S("ID")), before + 1);
    }
  }
}

// The old Users table has no hash column: the scrambled password signs in,
// a wrong one does not.
TEST_P(DemoSchoolEnginesTest, OldPasswordFormSignsIn) {
  ds::Size size = *ds::ParseSize(S("tiny"));
  size.legacyPasswords = true;
  ASSERT_NO_FATAL_FAILURE(open(size));
  kibtest::DialogScript noDialogs;
  tBenutzerdaten u;
  tZenrolZugriff a;
  struct Case {
    const char *login, *password;
    int result;
  };
  const Case cases[] = {
      {"kibano", "kibano", zbAngemeldet},
      {"kibano", "kibano2", zbPasswortFalsch},
      {"sekretariat", "sekretariat", zbNichtInGruppe},
      {"altkonto", "altkonto", zbAngemeldet},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckZenrolBenutzer(false, S(c.login), S(c.password), S("Kibano"), S("Kibano-UV"), S(";"), u, a, true),
              c.result)
        << c.login << " / " << c.password;
}

INSTANTIATE_TEST_SUITE_P(Engines, DemoSchoolEnginesTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         [](const auto& info) { return info.param == Engine::SQLite ? "SQLite" : "PostgreSQL"; });

}  // namespace
