// The data-link mode against a real PostgreSQL server through unixODBC and
// Qt's ODBC driver. scripts/test starts a throwaway server on loopback
// (scripts/pg-test-server) and exports KIBANO_PG_*; each test loads the demo
// school into a database of its own and drops it afterwards.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "tests/support/DialogScript.h"
#include "tests/zenrol/ZenrolFixtures.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolOdbcConnection.h"

using namespace zenroltest;

// The ODBC drivers (PostgreSQL, SQLite) and, depending on the version, the
// driver manager and the client library under them keep a few allocations
// for the life of the process. The suppressions serve every test of this
// program.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer reads this string at start. Each line "leak:<pattern>" hides leaks whose stack
  // passes through a matching module.
  return "leak:psqlodbcw.so\nleak:psqlodbca.so\nleak:libodbc.so\nleak:libodbcinst.so\nleak:libpq.so\n"
         "leak:libsqlite3odbc\n";
}

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// The do-while(0) lets the macro stand as one statement. FAIL and GTEST_SKIP return from the
// function that uses it.
#define REQUIRE_PG_SERVER()                                                                            \
  do {                                                                                                 \
    if (!server.available()) {                                                                         \
      if (qEnvironmentVariableIsSet("KIBANO_PG_REQUIRED"))                                             \
        FAIL() << "KIBANO_PG_REQUIRED is set but no PostgreSQL test server is running";                \
      GTEST_SKIP() << "No PostgreSQL test server (KIBANO_PG_HOST/PORT/USER/DB unset): start one with " \
                      "'eval \"$(bash scripts/pg-test-server start)\"' or run scripts/test";           \
    }                                                                                                  \
  } while (0)

class ZenrolOdbcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    LoadKibConf(tmp.filePath("keine.conf"));
    REQUIRE_PG_SERVER();
    // Same form as PgTestServer::NewDatabaseName, for example "kibt_00000000000000ff".
    database = S("kibt_%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    psql(server.db, {S("-c"), S("CREATE DATABASE ") + database});
    created = true;
    const QString script = tmp.filePath("demo.sql");
    WriteBytes(script, kib::demoschool::PostgresScript(S("Demo-Schule (tiny)"), kib::demoschool::ZenrolSchemaSql(),
                                                       TinySchool().zenrol));
    psql(database, {S("-f"), script});
  }
  void TearDown() override {
    DoneZenrolDBUtils();
    // The database is dropped before the role, because the role's grants in that database would
    // otherwise keep the role from being dropped.
    if (created) psql(server.db, {S("-c"), S("DROP DATABASE IF EXISTS ") + database + S(" WITH (FORCE)")});
    if (!role.isEmpty()) psql(server.db, {S("-c"), S("DROP ROLE IF EXISTS ") + role});
  }

  // The assertions only leave this helper, so a failed statement does not stop SetUp or the test
  // that called it.
  void psql(const QString& db, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(S("PGPASSWORD"), server.password);
    p.setProcessEnvironment(env);
    p.start(S("psql"), QStringList{S("-X"), S("-q"), S("-v"), S("ON_ERROR_STOP=1"), S("-h"), server.host, S("-p"),
                                   server.port, S("-U"), server.user, S("-d"), db} +
                           args);
    // Waits at most 120 seconds; stderr is shown when psql exits with an error.
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }

  // The ODBC items of the test server.
  QString odbcItems() const {
    // CommLog=0: no communication log of the driver for the tests.
    return S("DRIVER={PostgreSQL Unicode};SERVER=%1;PORT=%2;DATABASE=%3;CommLog=0")
        .arg(server.host, server.port, database);
  }

  tZenrolZugriff udlAccess(const QString& providerLine, const QString& user, const QString& password) {
    // Every call writes the same file name, so the latest access record overwrites the file of the
    // previous one.
    const QString udl = tmp.filePath("zenrol.udl");
    WriteUdl(udl, {S("[oledb]"), S("; Everything after this line is an OLE DB initstring"), providerLine});
    tZenrolZugriff a;
    a.ZugriffTyp = ztUDL;
    a.DBDateiname = udl;
    a.DBUser = {user, password};
    return a;
  }

  static qint64 ownPupils() {
    const auto* t = TinySchool().table(u"Schueler");
    // The count the server must return for the owner school's pupils.
    return t->countWhere(u"SchulnrEigner", kib::demoschool::Value(TinySchool().schulnrEigner));
  }

  PgTestServer server;
  QTemporaryDir tmp;
  QString database;
  QString role;  // made by a test, dropped with the database
  bool created = false;
};

TEST_F(ZenrolOdbcTest, DataLinkFileReachesTheDemoSchoolOnPostgreSQL) {
  tZenrolZugriff a =
      udlAccess(S("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"") + odbcItems() + S("\""),
                server.user, server.password);
  kibtest::DialogScript noDialogs;
  ASSERT_TRUE(OpenZenrolDB(a, false));
  EXPECT_FALSE(a.IstMDBDatei);
  // The user and password from the access record are appended to the connection string after the
  // items from the data-link file.
  EXPECT_TRUE(a.CS.endsWith(S(";User ID=") + server.user + S(";Password=") + server.password + S(";")));

  kib::ZenrolConnection* con = conZenrol();
  ASSERT_NE(con, nullptr);
  EXPECT_EQ(con->engine(), kib::ZenrolConnection::Engine::PostgreSQL);
  // Matched case-insensitively, because PostgreSQL reports unquoted names in lower case.
  EXPECT_TRUE(slZenrolTabellen.contains(S("schueler"), Qt::CaseInsensitive));
  EXPECT_TRUE(slZenrolTabellen.contains(S("eigeneschule"), Qt::CaseInsensitive));
  QStringList sorted = slZenrolTabellen;
  sorted.sort(Qt::CaseInsensitive);
  EXPECT_EQ(slZenrolTabellen, sorted);

  const auto n =
      con->query(S("SELECT COUNT(*) FROM Schueler WHERE SchulnrEigner = ?"), {QVariant(TinySchool().schulnrEigner)});
  ASSERT_EQ(n.size(), 1);
  EXPECT_EQ(n.rows[0][0], QVariant(ownPupils()));

  // Values arrive in the same types as from the SQLite file.
  const auto school = con->query(S("SELECT SchulnrEigner, Bezeichnung1, Fax FROM EigeneSchule WHERE SchulnrEigner = ?"),
                                 {QVariant(TinySchool().schulnrEigner)});
  ASSERT_EQ(school.size(), 1);
  EXPECT_EQ(school.columns.value(0).toLower(), S("schulnreigner"));
  // Integer columns arrive as 64-bit values and text as QString.
  EXPECT_EQ(school.rows[0][0].typeId(), QMetaType::LongLong);
  EXPECT_EQ(school.rows[0][1].typeId(), QMetaType::QString);

  // Written back with bound parameters, inside nested transactions.
  con->begin();
  con->begin();
  EXPECT_EQ(con->execute(S("UPDATE Schueler SET Name = ? WHERE SchulnrEigner = ? AND Name IS NOT NULL"),
                         {S("O'Brien; DROP TABLE Schueler"), QVariant(TinySchool().schulnrEigner)}),
            int(ownPupils()));
  con->rollback();
  con->commit();
  EXPECT_EQ(
      con->query(S("SELECT COUNT(*) FROM Schueler WHERE Name = ?"), {S("O'Brien; DROP TABLE Schueler")}).rows[0][0],
      QVariant(qint64(0)));
  con->begin();
  EXPECT_EQ(con->execute(S("UPDATE Schueler SET Name = ? WHERE ID = (SELECT MIN(ID) FROM Schueler)"), {S("Ölberg")}),
            1);
  con->commit();
  EXPECT_EQ(con->query(S("SELECT COUNT(*) FROM Schueler WHERE Name = ?"), {S("Ölberg")}).rows[0][0],
            QVariant(qint64(1)));
  // A QVariant() parameter writes NULL.
  EXPECT_EQ(con->execute(S("UPDATE Schueler SET Name = ? WHERE Name = ?"), {QVariant(), S("Ölberg")}), 1);
  EXPECT_EQ(con->query(S("SELECT Name FROM Schueler WHERE ID = (SELECT MIN(ID) FROM Schueler)")).rows[0][0], QVariant())
      << "NULL reads as an invalid value";

  EXPECT_THROW(con->query(S("SELECT * FROM GibtEsNicht")), kib::SqlError);
  CloseZenrolDB();
  EXPECT_FALSE(IsZenrolDBConnected());
}

TEST_F(ZenrolOdbcTest, PasswordWithSpecialCharactersReachesTheServerIntact) {
  // Braces, ";", "=", blanks and quotes: each would break an unquoted
  // connection string or let the password add items of its own.
  const QString password = S("p}w;x={y} 'z\"");
  role = database + S("_r");
  // Inside the SQL literal the single quote is doubled, so the role's password equals the QString
  // above.
  psql(database, {S("-c"), S("CREATE ROLE ") + role + S(" LOGIN PASSWORD 'p}w;x={y} ''z\"'")});
  // Only SELECT is granted, so the role can read but not delete.
  psql(database, {S("-c"), S("GRANT SELECT ON ALL TABLES IN SCHEMA public TO ") + role});
  tZenrolZugriff a = udlAccess(S("Provider=MSDASQL;Extended Properties=\"") + odbcItems() + S("\""), role, password);
  kibtest::DialogScript noDialogs;
  ASSERT_TRUE(OpenZenrolDB(a, false));
  EXPECT_GT(conZenrol()->query(S("SELECT COUNT(*) FROM Kurse")).rows[0][0].toLongLong(), 0);
  EXPECT_THROW(conZenrol()->execute(S("DELETE FROM Kurse")), kib::SqlError) << "the role may only read";
  CloseZenrolDB();
}

TEST_F(ZenrolOdbcTest, WrongPasswordIsReportedWithoutThePassword) {
  const QString wrong = S("Falsch-Geheim-4711");
  tZenrolZugriff a =
      udlAccess(S("Provider=MSDASQL;Extended Properties=\"") + odbcItems() + S("\""), server.user, wrong);
  kibtest::DialogScript script({mrOk});
  // The true asks for a silent open, yet the authentication failure is still shown in one dialog.
  EXPECT_FALSE(OpenZenrolDB(a, true)) << "reported although silent";
  ASSERT_EQ(script.shown().size(), 1);
  const auto& d = script.shown().first();
  EXPECT_EQ(d.instruction, S("Zenrol-Datenbank konnte nicht geöffnet werden"));
  const QString all = d.title + d.instruction + d.content + d.details;
  EXPECT_TRUE(all.contains(S("password authentication failed"))) << all.toStdString();
  // The server's message is passed on, but the wrong password is never shown.
  EXPECT_FALSE(all.contains(wrong)) << all.toStdString();
  EXPECT_FALSE(IsZenrolDBConnected());
}

TEST_F(ZenrolOdbcTest, NamedDataSourceIsHandedToQtCorrectly) {
  // A user DSN file of our own: unixODBC reads the one named by ODBCINI.
  const QString ini = tmp.filePath("odbc.ini");
  WriteBytes(ini, S("[KibanoTest]\nDriver=PostgreSQL Unicode\nServername=%1\nPort=%2\nDatabase=%3\nCommLog=0\n")
                      .arg(server.host, server.port, database)
                      .toUtf8());
  // unixODBC reads user data sources from the file named by ODBCINI.
  qputenv("ODBCINI", QFile::encodeName(ini));
  tZenrolZugriff a = udlAccess(S("Provider=MSDASQL.1;Persist Security Info=False;Data Source=KibanoTest"), server.user,
                               server.password);
  kibtest::DialogScript noDialogs;
  const bool ok = OpenZenrolDB(a, false);
  // Unset before the assertion, so a failed open cannot leave the variable set for later tests.
  qunsetenv("ODBCINI");
  ASSERT_TRUE(ok);
  EXPECT_EQ(conZenrol()->engine(), kib::ZenrolConnection::Engine::PostgreSQL);
  EXPECT_TRUE(slZenrolTabellen.contains(S("kurse"), Qt::CaseInsensitive));
}

}  // namespace
