#pragma once
// Databases and files for the Zenrol connection tests: the tiny demo school
// as SQLite files, data-link files as the Windows tool writes them, and the
// tests' own central interface library.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include "tools/demoschool/DemoSchool.h"

namespace zenroltest {

const kib::demoschool::School& TinySchool();

// Writes the tiny school's Zenrol database (or its Zenrol-intern database)
// as an SQLite file; fails the test when that does not work.
void WriteDemoZenrol(const QString& file);
void WriteDemoIntern(const QString& file);

// A data-link file: UTF-16 LE with byte-order mark and CRLF, or plain 8-bit.
void WriteUdl(const QString& file, const QStringList& lines, bool utf16 = true);

void WriteBytes(const QString& file, const QByteArray& bytes);
// The first bytes of an Access (Jet) database.
QByteArray JetFileBytes();

// Path of the built test library "ZenrolUAzentral.dll".
QString FakeZenrolUA();

// The PostgreSQL test server that scripts/test starts (KIBANO_PG_*).
struct PgTestServer {
  QString host = qEnvironmentVariable("KIBANO_PG_HOST");
  QString port = qEnvironmentVariable("KIBANO_PG_PORT");
  QString user = qEnvironmentVariable("KIBANO_PG_USER");
  QString password = qEnvironmentVariable("KIBANO_PG_PASSWORD");
  QString db = qEnvironmentVariable("KIBANO_PG_DB");
  bool available() const { return !host.isEmpty() && !port.isEmpty() && !user.isEmpty() && !db.isEmpty(); }
  // Runs psql against the database `target`; a failure fails the test and
  // gives false.
  bool psql(const QString& target, const QStringList& args) const;
  // A database name nobody else uses: prefix + 16 random hex digits.
  static QString NewDatabaseName(const QString& prefix);
};

// The tiny demo school in a database of its own on the test server, opened
// through a data-link file as a school would, in the central access mode
// under the demo school's owner number. Without a server the test skips
// (fails when KIBANO_PG_REQUIRED is set); the database is dropped afterwards.
class PgTinySchoolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // psql against `target`; a failure fails the test.
  void psql(const QString& target, const QStringList& args) { ASSERT_TRUE(pg.psql(target, args)); }

  PgTestServer pg;
  const QString &host = pg.host, &port = pg.port, &user = pg.user, &password = pg.password, &db = pg.db;
  QTemporaryDir tmp;
  QString database;
  bool created = false;
};

}  // namespace zenroltest
