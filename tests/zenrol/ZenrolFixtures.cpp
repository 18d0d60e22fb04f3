/*
 * Builds the inputs for the Zenrol connection tests: the tiny demo school is generated once, then
 * written as SQLite files or as a PostgreSQL script, and data-link and raw byte files are written
 * to disk. PgTestServer runs psql as a child process against the server named by KIBANO_PG_*.
 * PgTinySchoolTest ties these together. SetUp creates a randomly named database, loads the school
 * into it with psql, writes a data-link file that points at it and opens it as the active Zenrol
 * database. TearDown clears the Zenrol state and drops that database again.
 */
#include "tests/zenrol/ZenrolFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringEncoder>

#include "core/settings/InstallationSettings.h"
#include "core/state/ProgramGlobals.h"
#include "tests/support/DialogScript.h"
#include "tools/demoschool/DemoSchoolWriters.h"
#include "zenrol/ZenrolDBUtils.h"
#include "zenrol/ZenrolQueries.h"

namespace zenroltest {

using namespace kib::demoschool;

const School& TinySchool() {
  // The lambda runs only on the first call, so every test of the process shares one generated
  // school instead of generating it again.
  static const School school = [] {
    const auto size = ParseSize(QStringLiteral("tiny"));
    EXPECT_TRUE(size.has_value());
    return Generate(*size);
  }();
  return school;
}

void WriteDemoZenrol(const QString& file) {
  QString error;
  // A fatal assertion inside a helper only leaves this helper, so the calling test goes on running
  // after a failed write.
  ASSERT_TRUE(WriteSqliteFile(file, ZenrolSchemaSql(), TinySchool().zenrol, &error)) << error.toStdString();
}

void WriteDemoIntern(const QString& file) {
  QString error;
  ASSERT_TRUE(WriteSqliteFile(file, ZenrolInternSchemaSql(), TinySchool().intern, &error)) << error.toStdString();
}

void WriteBytes(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

void WriteUdl(const QString& file, const QStringList& lines, bool utf16) {
  // Every line ends in CRLF, the last one too; {"a", "b"} becomes "a\r\nb\r\n".
  const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  QByteArray bytes;
  if (utf16) {
    // WriteBom puts the byte-order mark before the UTF-16 LE text.
    QStringEncoder enc(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    bytes = enc.encode(text);
  } else {
    bytes = text.toLatin1();
  }
  WriteBytes(file, bytes);
  // Kibano reads a data-link file only when no other account may change it.
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

QByteArray JetFileBytes() {
  QByteArray head("\x00\x01\x00\x00", 4);
  head += "Standard Jet DB";
  // Pads the header with zero bytes to 2048 bytes in all.
  head += QByteArray(2048 - head.size(), '\0');
  return head;
}

QString FakeZenrolUA() { return QStringLiteral(KIBANO_FAKE_ZENROLUA); }

bool PgTestServer::psql(const QString& target, const QStringList& args) const {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PGPASSWORD"), password);
  p.setProcessEnvironment(env);
  // PGPASSWORD carries the password so it stays off the command line. -X skips the user's psqlrc,
  // and ON_ERROR_STOP=1 turns the first failing statement of a script into a nonzero exit code.
  p.start(QStringLiteral("psql"),
          QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                      QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), host, QStringLiteral("-p"), port,
                      QStringLiteral("-U"), user, QStringLiteral("-d"), target} +
              args);
  // Counts as success only if psql ends within 120 seconds, on its own and with exit code 0. A
  // timeout or crash is reported like an SQL error.
  const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!ok) ADD_FAILURE() << "psql: " << p.readAllStandardError().toStdString();
  return ok;
}

QString PgTestServer::NewDatabaseName(const QString& prefix) {
  // The 64-bit random number is written as 16 hex digits padded with zeros; for 255 and "kibt_"
  // the result is "kibt_00000000000000ff".
  return prefix + QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

void PgTinySchoolTest::SetUp() {
  ASSERT_TRUE(tmp.isValid());
  // Settings come from a file in this test's own temporary directory, which nothing has written.
  LoadKibConf(tmp.filePath(QStringLiteral("keine.conf")));
  if (!pg.available()) {
    if (qEnvironmentVariableIsSet("KIBANO_PG_REQUIRED")) FAIL() << "KIBANO_PG_REQUIRED is set but no server runs";
    GTEST_SKIP() << "No PostgreSQL test server (KIBANO_PG_HOST/PORT/USER/DB unset)";
  }
  // A fresh random name lets parallel test runs share one server without meeting each other's
  // data.
  database = PgTestServer::NewDatabaseName(QStringLiteral("kibt_"));
  psql(db, {QStringLiteral("-c"), QStringLiteral("CREATE DATABASE ") + database});
  // Set only once the database exists or was attempted, so a skipped test drops nothing in
  // TearDown.
  created = true;
  const QString script = tmp.filePath(QStringLiteral("demo.sql"));
  WriteBytes(script, PostgresScript(QStringLiteral("Demo-Schule (tiny)"), ZenrolSchemaSql(), TinySchool().zenrol));
  psql(database, {QStringLiteral("-f"), script});

  const QString udl = tmp.filePath(QStringLiteral("zenrol.udl"));
  // The provider line wraps the ODBC items of this database in Extended Properties, as the Windows
  // data-link tool does.
  WriteUdl(udl, {QStringLiteral("[oledb]"), QStringLiteral("; Everything after this line is an OLE DB initstring"),
                 QStringLiteral("Provider=MSDASQL.1;Extended Properties=\"DRIVER={PostgreSQL Unicode};SERVER=%1;"
                                "PORT=%2;DATABASE=%3;CommLog=0\"")
                     .arg(host, port, database)});
  tZenrolZugriff a;
  a.ZugriffTyp = ztUDL;
  a.DBDateiname = udl;
  a.DBUser = {user, password};
  // No dialog answers are scripted while the database opens.
  kibtest::DialogScript noDialogs;
  ASSERT_TRUE(OpenZenrolDB(a, false));
  ASSERT_EQ(conZenrol()->engine(), kib::ZenrolConnection::Engine::PostgreSQL);
  // The access record is switched to central mode with the owner number after the connection is
  // already open.
  ZenrolZugriffAktiv.ZugriffTyp = ztZentral;
  ZenrolZugriffAktiv.SchulNrEigner = QString::number(kSchulnrEigner);
}

void PgTinySchoolTest::TearDown() {
  // The Zenrol state is cleared before the drop; WITH (FORCE) also ends any server sessions still
  // attached to the database.
  DoneZenrolDBUtils();
  ZenrolZugriffAktiv = tZenrolZugriff{};
  if (created) {
    // Uses the server's psql directly, which only reports a failure, so TearDown runs to its end.
    pg.psql(db, {QStringLiteral("-c"),
                 QStringLiteral("DROP DATABASE IF EXISTS ") + database + QStringLiteral(" WITH (FORCE)")});
  }
}

}  // namespace zenroltest
