#include "tests/zenrol/ZenrolFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringEncoder>

#include "tools/demoschool/DemoSchoolWriters.h"

namespace zenroltest {

using namespace kib::demoschool;

const School& TinySchool() {
  static const School school = [] {
    const auto size = ParseSize(QStringLiteral("tiny"));
    EXPECT_TRUE(size.has_value());
    return Generate(*size);
  }();
  return school;
}

void WriteDemoZenrol(const QString& file) {
  QString error;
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
  const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  QByteArray bytes;
  if (utf16) {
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
  head += QByteArray(2048 - head.size(), '\0');
  return head;
}

QString FakeZenrolUA() { return QStringLiteral(KIBANO_FAKE_ZENROLUA); }

bool PgTestServer::psql(const QString& target, const QStringList& args) const {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PGPASSWORD"), password);
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("psql"), QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                              QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), host,
                                              QStringLiteral("-p"), port, QStringLiteral("-U"), user,
                                              QStringLiteral("-d"), target} +
                                      args);
  const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (!ok) ADD_FAILURE() << "psql: " << p.readAllStandardError().toStdString();
  return ok;
}

QString PgTestServer::NewDatabaseName(const QString& prefix) {
  return prefix + QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

}  // namespace zenroltest
