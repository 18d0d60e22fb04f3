// Backups of the optimisation's working set: name, bytes and rights of the
// file, the files offered for the period, and reading back all or nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "optimisation/OptimisationBackup.h"

namespace {

// Lies returns an empty QByteArray when the file cannot be opened, so a missing file fails the
// content comparison instead of stopping the test.
QByteArray Lies(const QString& datei) {
  QFile f(datei);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper only leaves this helper on failure, and the calling test then goes
// on with an unwritten file.
void Schreibe(const QString& datei, const QByteArray& inhalt) {
  QFile f(datei);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(inhalt);
}

// W3 is 0 for an empty third wish and ZW equals W1, so the sample is assigned its first wish;
// Fixiert keeps its default.
TKursWahl Beispiel() {
  TKursWahl w;
  w.ID = 12;
  w.Schueler.ID = 345;
  w.Wuensche.W1 = 7;
  w.Wuensche.W2 = 9;
  w.Wuensche.W3 = 0;
  w.Wuensche.ZW = 7;
  w.Umwahlen = 1;
  w.ZuwAlt = 9;
  w.Note = "E2";
  return w;
}

// Builds the map of planned pupils for ReadBackup; each surname is "N" plus the ID, so a read-back
// choice can be seen to take its pupil from this map (345 gives "N345").
QMap<int, tSchueler> Schueler(std::initializer_list<int> ids) {
  QMap<int, tSchueler> d;
  for (int id : ids) {
    tSchueler s;
    s.ID = id;
    s.Nachname = "N" + QString::number(id);
    d.insert(id, s);
  }
  return d;
}

}  // namespace

TEST(OptimisationBackup, WritesTheDocumentedLineAndReadsItBack) {
  QTemporaryDir dir;
  // Period parts of the database name ("2021_1") follow "Sicherung_", then "_D_", then the date
  // and time zero-padded and joined by underscores and a dash.
  const QString name = BackupFileName("/x/DB/Kibano_2021_1.DB3", QDateTime(QDate(2021, 2, 3), QTime(14, 5, 9)));
  EXPECT_EQ(name, "Sicherung_2021_1_D_2021_02_03-14_05_09.OPS");
  const QString datei = dir.filePath(name);
  ASSERT_TRUE(WriteBackup(datei, {Beispiel()}));
  // Ten fields in this order: ID, pupil, W1, W2, W3, ZW, Umwahlen, ZuwAlt, Note and the fixed flag
  // ('-' here, '+' in the line at 161); each is followed by a space, the separator byte and a
  // space, and the line ends in CRLF.
  EXPECT_EQ(Lies(datei), QByteArray("12 \x97 345 \x97 7 \x97 9 \x97 0 \x97 7 \x97 1 \x97 9 \x97 E2 \x97 - \x97 \r\n"));
  const QFileDevice::Permissions rechte = QFile::permissions(datei);
  // The owner may read and write but not execute, and the next check wants every group and other
  // bit clear.
  EXPECT_EQ(rechte & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner), QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_EQ(rechte & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                      QFile::ExeOther),
            QFileDevice::Permissions());  // 0600

  // Only the pupil ID comes from the file; the rest of the pupil, such as the surname checked
  // below, comes from the given map.
  const BackupReadResult r = ReadBackup(datei, Schueler({345}));
  EXPECT_TRUE(r.Fehler.isEmpty());
  ASSERT_EQ(r.Wahlen.size(), 1);
  const TKursWahl& w = r.Wahlen[0];
  EXPECT_EQ(w.ID, 12);
  EXPECT_EQ(w.Schueler.Nachname, "N345");
  EXPECT_EQ(w.Wuensche.W2, 9);
  EXPECT_EQ(w.Umwahlen, 1);
  EXPECT_EQ(w.ZuwAlt, 9);
  EXPECT_EQ(w.Note, "E2");
  // The '-' flag reads back as not fixed.
  EXPECT_FALSE(w.Fixiert);
}

TEST(OptimisationBackup, OffersOnlyTheBackupsOfThePeriod) {
  QTemporaryDir dir;
  // Only names of period 2021_1 with the .OPS ending, in either case, are offered; the other
  // period and the .txt file are left out.
  for (const char* n : {"Sicherung_2021_1_D_2021_02_03-14_05_09.OPS", "sicherung_2021_1_d_2021_03_01-08_00_00.ops",
                        "Sicherung_2021_2_D_2021_02_03-14_05_09.OPS", "Sicherung_2021_1_D_2021_02_03-14_05_09.txt"})
    Schreibe(dir.filePath(n), "");
  EXPECT_EQ(ListBackups(dir.path(), "Kibano_2021_1.DB3"),
            (QStringList{"Sicherung_2021_1_D_2021_02_03-14_05_09.OPS", "sicherung_2021_1_d_2021_03_01-08_00_00.ops"}));
  // The chooser row shows year and period, the date with dots and the time with colons.
  EXPECT_EQ(BackupChooserRow("Sicherung_2021_1_D_2021_02_03-14_05_09.OPS"),
            QString::fromUtf8("2021 / 1 — 2021.02.03 — 14:05:09"));
}

TEST(OptimisationBackup, AFileWithOneUnsoundLineIsRefusedWhole) {
  QTemporaryDir dir;
  const QByteArray gut = "1 \x97 345 \x97 7 \x97 9 \x97 0 \x97 7 \x97 0 \x97 0 \x97  \x97 + \x97 \r\n";
  const struct {
    const char* fall;
    QByteArray zeile;
  } faelle[] = {
      {"short line", "2 \x97 345 \x97 7 \x97 \r\n"},
      {"no number", "2 \x97 345 \x97 x \x97 9 \x97 0 \x97 7 \x97 0 \x97 0 \x97  \x97 + \x97 \r\n"},
      {"fixed flag", "2 \x97 345 \x97 7 \x97 9 \x97 0 \x97 7 \x97 0 \x97 0 \x97  \x97 ja \x97 \r\n"},
      {"no final separator", "2 \x97 345 \x97 7 \x97 9 \x97 0 \x97 7 \x97 0 \x97 0 \x97  \x97 +\r\n"},
      {"eleven fields", "2 \x97 345 \x97 7 \x97 9 \x97 0 \x97 7 \x97 0 \x97 0 \x97  \x97 + \x97 x \x97 \r\n"},
  };
  for (const auto& f : faelle) {
    const QString datei = dir.filePath("b.OPS");
    Schreibe(datei, gut + f.zeile + gut);
    const BackupReadResult r = ReadBackup(datei, Schueler({345}));
    EXPECT_TRUE(r.Fehler.contains("Zeile 2")) << f.fall << " " << r.Fehler.toStdString();
    EXPECT_TRUE(r.Wahlen.isEmpty()) << f.fall;
    // Nor are pupils of the lines before it named as missing.
    const BackupReadResult ohne = ReadBackup(datei, Schueler({}));
    EXPECT_TRUE(ohne.Fehler.contains("Zeile 2")) << f.fall;
    EXPECT_TRUE(ohne.FehlendeSchueler.isEmpty()) << f.fall;
  }
  // An empty file holds nothing and is no error.
  Schreibe(dir.filePath("leer.OPS"), "");
  const BackupReadResult leer = ReadBackup(dir.filePath("leer.OPS"), Schueler({345}));
  EXPECT_TRUE(leer.Fehler.isEmpty());
  EXPECT_TRUE(leer.Wahlen.isEmpty());
  // A file that does not exist is an error, unlike the empty one.
  EXPECT_FALSE(ReadBackup(dir.filePath("fehlt.OPS"), {}).Fehler.isEmpty());
}

TEST(OptimisationBackup, ChoicesOfPupilsNoLongerPlannedAreLeftOutAndNamed) {
  QTemporaryDir dir;
  // Three choices that differ only in their pupil; 346 is not planned, so b is dropped and named
  // although it is fixed, and c moves up to index 1.
  TKursWahl a = Beispiel();
  TKursWahl b = Beispiel();
  b.Schueler.ID = 346;
  b.Fixiert = true;
  TKursWahl c = Beispiel();
  c.Schueler.ID = 347;
  const QString datei = dir.filePath("b.OPS");
  ASSERT_TRUE(WriteBackup(datei, {a, b, c}));
  const BackupReadResult r = ReadBackup(datei, Schueler({345, 347}));
  EXPECT_TRUE(r.Fehler.isEmpty());
  ASSERT_EQ(r.Wahlen.size(), 2);
  EXPECT_EQ(r.Wahlen[1].Schueler.ID, 347);
  EXPECT_EQ(r.FehlendeSchueler, QList<int>{346});
}

TEST(OptimisationBackup, AFailedWriteLeavesNoFile) {
  QTemporaryDir dir;
  // The folder "fehlt" does not exist, so the write fails; afterwards no file, hidden ones
  // included, may be left in the folder.
  const QString datei = dir.filePath("fehlt/b.OPS");
  QString fehler;
  EXPECT_FALSE(WriteBackup(datei, {Beispiel()}, &fehler));
  EXPECT_FALSE(fehler.isEmpty());
  EXPECT_FALSE(QFile::exists(datei));
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}
