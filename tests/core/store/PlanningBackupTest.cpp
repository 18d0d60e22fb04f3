// Backup names, the rows of the restore chooser and the whole-file copy.
#include "core/store/PlanningBackup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/base/FileAccess.h"
#include "platform/SqlDb.h"

using namespace Qt::StringLiterals;

namespace {

void Schreibe(const QString& datei, const QByteArray& inhalt) {
  QFile f(datei);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << datei.toStdString();
  f.write(inhalt);
}

QByteArray Lies(const QString& datei) {
  QFile f(datei);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(PlanningBackup, NameOfTheLearningPeriodAndTheMoment) {
  const QDateTime t(QDate(2020, 5, 26), QTime(14, 3, 59));
  EXPECT_EQ(SicherungsPeriode(u"/x/DB/Kibano_2020_1.DB3"_s, u".DB3"_s), u"_2020_1"_s);
  EXPECT_EQ(SicherungsPeriode(u"kibano_2020_1.db3"_s, u".DB3"_s), u"_2020_1"_s);
  EXPECT_EQ(SicherungsDateiname(u"_2020_1"_s, t), u"Sicherung_2020_1_D_2020_05_26-14_03_59.KZS"_s);

  BackupNameInfo info;
  ASSERT_TRUE(ParseSicherungsName(u"Sicherung_2020_1_D_2020_05_26-14_03_59.KZS"_s, info));
  EXPECT_EQ(info.Periode, u"2020 / 1"_s);
  EXPECT_EQ(info.Datum, u"26.05.2020"_s);
  EXPECT_EQ(info.Uhrzeit, u"14:03:59"_s);
  EXPECT_EQ(SicherungsZeile(info), u"2020 / 1 — 26.05.2020 — 14:03:59"_s);
  for (const char* kein : {"Sicherung_2020_1.KZS", "Kibano_2020_1.DB3", "Sicherung_2020_1_D_2020_05_26.KZS",
                           "Sicherung_2020_1_D_2020_05_26-14_03_59.DB3"})
    EXPECT_FALSE(ParseSicherungsName(QString::fromLatin1(kein), info)) << kein;
}

// Only backups of the learning period are offered, whatever the case of
// their names, oldest first.
TEST(PlanningBackup, BackupsOfOtherPeriodsAreNotListed) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString a = tmp.path() + u"/"_s;
  for (const char* n : {"Sicherung_2020_1_D_2020_05_26-14_03_59.KZS", "Sicherung_2020_2_D_2020_05_27-10_00_00.KZS",
                        "Sicherung_2020_10_D_2020_05_27-10_00_00.KZS", "sicherung_2020_1_d_2020_05_20-08_00_00.kzs",
                        "Sicherung_2020_1_D_2020_05_28-09_00_00.txt", "Kibano_2020_1.DB3"})
    Schreibe(a + QString::fromLatin1(n), "x");
  EXPECT_EQ(SicherungsDateien(a, u"_2020_1"_s), QStringList({u"sicherung_2020_1_d_2020_05_20-08_00_00.kzs"_s,
                                                             u"Sicherung_2020_1_D_2020_05_26-14_03_59.KZS"_s}));
  EXPECT_EQ(SicherungsDateien(a, u"_2020_2"_s), QStringList({u"Sicherung_2020_2_D_2020_05_27-10_00_00.KZS"_s}));
}

// A copy is the source byte for byte with the rights asked for; a copy that
// fails leaves the target as it was.
TEST(PlanningBackup, CopyIsWholeOrNothing) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString q = tmp.path() + u"/quelle.DB3"_s;
  const QString z = tmp.path() + u"/ziel.KZS"_s;
  QByteArray daten(3 * 1024 * 1024 + 17, '\0');
  for (int i = 0; i < daten.size(); ++i) daten[i] = static_cast<char>(i * 7);
  Schreibe(q, daten);
  Schreibe(z, "alt");
  QString fehler;
  ASSERT_TRUE(CopyFileWhole(q, z, TFileAccess::Private, fehler)) << fehler.toStdString();
  EXPECT_EQ(Lies(z), daten);
  EXPECT_EQ(QFileInfo(z).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup), 0);

  Schreibe(z, "alt");
  EXPECT_FALSE(CopyFileWhole(tmp.path() + u"/fehlt.DB3"_s, z, TFileAccess::Shared, fehler));
  EXPECT_TRUE(fehler.contains(u"fehlt.DB3"_s));
  EXPECT_EQ(Lies(z), "alt");
  // A target folder that does not exist gets nothing.
  EXPECT_FALSE(CopyFileWhole(q, tmp.path() + u"/fehlt/ziel.KZS"_s, TFileAccess::Shared, fehler));
  EXPECT_FALSE(QFileInfo::exists(tmp.path() + u"/fehlt"_s));
}

// A database copy is the file byte for byte, enciphered as it is, with the
// rights asked for; a source that is missing or no database leaves the
// target as it was and says which file failed.
TEST(PlanningBackup, DatabaseCopyIsTheFileOrNothing) {
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QString q = tmp.path() + u"/Kibano_2020_1.DB3"_s;
  const QString z = tmp.path() + u"/ziel.KZS"_s;
  {
    kib::SqlDb db;
    db.open(q, u"geheim"_s, kib::SqlDb::OpenMode::ReadWriteCreate);
    db.exec(u"CREATE TABLE Kurse (ID INTEGER PRIMARY KEY, KurzBez TEXT)"_s);
    kib::SqlTransaction tx(db);
    for (int i = 0; i < 200; ++i) db.execute(u"INSERT INTO Kurse (KurzBez) VALUES (?1)"_s, {u"K%1"_s.arg(i)});
    tx.commit();
  }
  Schreibe(z, "alt");
  QString fehler;
  ASSERT_TRUE(CopyDatabaseWhole(q, u"geheim"_s, z, TFileAccess::Private, fehler)) << fehler.toStdString();
  EXPECT_EQ(Lies(z), Lies(q));
  EXPECT_NE(Lies(z).left(15), QByteArray("SQLite format 3"));
  EXPECT_EQ(QFileInfo(z).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup), 0);

  const QString keine = tmp.path() + u"/keine.DB3"_s;
  Schreibe(keine, QByteArray(4096, 'x'));
  for (const QString& quelle : {tmp.path() + u"/fehlt.DB3"_s, keine}) {
    Schreibe(z, "alt");
    fehler.clear();
    EXPECT_FALSE(CopyDatabaseWhole(quelle, u"geheim"_s, z, TFileAccess::Shared, fehler)) << quelle.toStdString();
    EXPECT_TRUE(fehler.contains(quelle)) << fehler.toStdString();
    EXPECT_EQ(Lies(z), "alt");
  }
  EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 3);
}
