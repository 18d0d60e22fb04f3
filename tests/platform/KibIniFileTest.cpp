/*
 * Tests the sealing helpers in kib::crypto and the KibIniFile wrapper that keeps INI data either
 * sealed under a key text or as plain text when the key is empty. Each file test writes through
 * one KibIniFile inside its own block, calls UpdateFile, then opens a second instance on the same
 * path to check what reached the disk. The file cases cover a round trip, damaged input that must
 * stay untouched, reading of hand-written files, turning first-form files into the KIB2 form,
 * exact value escaping, and file permissions. Three helpers in the anonymous namespace read raw
 * bytes, write raw bytes and report a file's mode.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QFile>
#include <QTemporaryDir>

#include "platform/KibCrypto.h"
#include "platform/KibIniFile.h"

using kib::KibIniFile;

TEST(KibCrypto, RoundTripAndTamperDetection) {
  const QByteArray key = kib::crypto::DeriveKey("schluessel");
  const QByteArray plain = QString::fromUtf8("Größe=5\n").toUtf8();
  // The same key is used for sealing and for the successful Decrypt below, and a key derived from
  // another text must fail.
  QByteArray sealed = kib::crypto::Encrypt(plain, key);
  EXPECT_NE(sealed.indexOf(plain), 0);
  EXPECT_EQ(kib::crypto::Decrypt(sealed, key).value(), plain);
  EXPECT_FALSE(kib::crypto::Decrypt(sealed, kib::crypto::DeriveKey("anderer")).has_value());
  // Every byte counts: header, nonce, body and tag.
  for (int i = 0; i < sealed.size(); ++i) {
    QByteArray t = sealed;
    // Flipping the lowest bit of one byte at a time shows that a change at any position makes
    // Decrypt return no value.
    t[i] = static_cast<char>(t[i] ^ 0x01);
    EXPECT_FALSE(kib::crypto::Decrypt(t, key).has_value()) << "byte " << i;
  }
  // A 10-byte prefix of the sealed data must also be refused.
  EXPECT_FALSE(kib::crypto::Decrypt(sealed.left(10), key).has_value());
  // Two seals of the same text differ (random nonce).
  EXPECT_NE(kib::crypto::Encrypt(plain, key), sealed);
}

TEST(KibIniFile, RoundTripThroughSealedFile) {
  QTemporaryDir dir;
  const QString fn = dir.filePath("Kibano.INI");
  {
    KibIniFile ini(fn, "k");
    // The file does not exist yet, so the state is Missing and nothing is written until
    // UpdateFile.
    EXPECT_EQ(ini.state(), KibIniFile::State::Missing);
    ini.WriteString(QString::fromUtf8("Schülerlupe"), "Text", QString::fromUtf8("Grüße = ok"));
    ini.WriteInteger("Schule", "SchulNr", -1);
    ini.WriteBool("Schule", "Modus", true);
    ini.WriteString("Schule", "Zeilen", "a\nb");
    ASSERT_TRUE(ini.UpdateFile()) << ini.errorString().toStdString();
  }
  QFile raw(fn);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  // The key name must not appear in the raw bytes, so the content is not stored as clear text.
  EXPECT_EQ(raw.readAll().indexOf("SchulNr"), -1);
  KibIniFile ini(fn, "k");
  EXPECT_EQ(ini.state(), KibIniFile::State::Ok);
  // Section and key lookups ignore case, including non-ASCII letters: "SCHÜLERLUPE" finds
  // "Schülerlupe" and "text" finds "Text".
  EXPECT_EQ(ini.ReadString(QString::fromUtf8("SCHÜLERLUPE"), "text", ""), QString::fromUtf8("Grüße = ok"));
  EXPECT_EQ(ini.ReadInteger("Schule", "SchulNr", 7), -1);
  EXPECT_TRUE(ini.ReadBool("Schule", "Modus", false));
  EXPECT_EQ(ini.ReadString("Schule", "Zeilen", ""), "a\nb");
  // A key that is absent returns the given default, for integers and booleans alike.
  EXPECT_EQ(ini.ReadInteger("Schule", "Fehlt", 42), 42);
  EXPECT_TRUE(ini.ReadBool("Schule", "Fehlt", true));
}

TEST(KibIniFile, DamagedFileIsNeverOverwritten) {
  QTemporaryDir dir;
  const QString fn = dir.filePath("x.INI");
  {
    KibIniFile ini(fn, "k");
    ini.WriteString("A", "B", "C");
    ASSERT_TRUE(ini.UpdateFile());
  }
  QFile f(fn);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  QByteArray data = f.readAll();
  // XOR with 0x40 changes the middle byte, which is enough to make the file fail to unseal.
  data[data.size() / 2] = static_cast<char>(data[data.size() / 2] ^ 0x40);
  f.seek(0);
  f.write(data);
  f.close();

  KibIniFile ini(fn, "k");
  EXPECT_EQ(ini.state(), KibIniFile::State::Damaged);
  EXPECT_FALSE(ini.isOk());
  ini.WriteString("A", "B", "leer");
  // A Damaged file refuses UpdateFile, and the check below shows its bytes on disk are unchanged.
  EXPECT_FALSE(ini.UpdateFile());
  QFile again(fn);
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), data);

  // KeepDamagedFile moves the file aside to the same name with ".bad" appended, so the original
  // path no longer exists.
  const QString bad = KibIniFile::KeepDamagedFile(fn);
  EXPECT_EQ(bad, fn + ".bad");
  EXPECT_FALSE(QFile::exists(fn));
  EXPECT_TRUE(QFile::exists(bad));
}

TEST(KibIniFile, PlainModeReadsHandWrittenIni) {
  QTemporaryDir dir;
  const QString fn = dir.filePath("f.kwf");
  QFile f(fn);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("; Kommentar\r\n[Filter]\r\nKlassen=5a,5b\r\n  Name = x=y\r\nohne Gleich\r\n");
  f.close();
  // An empty key text reads the file as plain INI.
  KibIniFile ini(fn, QString());
  EXPECT_EQ(ini.ReadString("filter", "Klassen", ""), "5a,5b");
  // The key is matched without its surrounding spaces, but the value is everything after the first
  // '=', so the leading space and the second '=' stay.
  EXPECT_EQ(ini.ReadString("Filter", "Name", ""), " x=y");
  // The comment line and the line without '=' add no keys, so the section lists exactly two names
  // in file order.
  EXPECT_EQ(ini.ReadSection("Filter"), QStringList({"Klassen", "Name"}));
}

namespace {

QByteArray ReadBytes(const QString& fn) {
  QFile f(fn);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& fn, const QByteArray& bytes) {
  QFile f(fn);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Returns only the permission bits, for example 0600, or -1 when stat fails.
int Mode(const QString& fn) {
  struct stat st {};
  return ::stat(QFile::encodeName(fn).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

}  // namespace

TEST(KibCrypto, SealUnderKeyTextCarriesSaltAndCount) {
  const QByteArray plain("[A]\nB=C\n");
  const QByteArray a = kib::crypto::SealWithKeyText(plain, "schluessel");
  const QByteArray b = kib::crypto::SealWithKeyText(plain, "schluessel");
  EXPECT_TRUE(a.startsWith("KIB2"));
  EXPECT_TRUE(kib::crypto::LooksSealed(a));
  // Own salt per file: the same text under the same key never looks alike.
  EXPECT_NE(a.mid(8, 16), b.mid(8, 16));
  kib::crypto::SealKey used;
  EXPECT_EQ(kib::crypto::Unseal(a, "schluessel", &used).value(), plain);
  EXPECT_TRUE(used.isValid());
  // The count read back from the file is the one SealWithKeyText writes.
  EXPECT_EQ(used.iterations, kib::crypto::kSealIterations);
  EXPECT_FALSE(kib::crypto::Unseal(a, "anderer").has_value());
  // Header, salt, count, nonce, body and tag are all covered.
  for (int i = 0; i < a.size(); i += 3) {
    QByteArray t = a;
    t[i] = static_cast<char>(t[i] ^ 0x01);
    EXPECT_FALSE(kib::crypto::Unseal(t, "schluessel").has_value()) << "byte " << i;
  }
  // A forged count that would keep the program busy for hours is refused.
  QByteArray forged = a;
  // Byte 4 is taken as part of the stored count; 0x7F there makes it far too large, so Unseal
  // returns no value.
  forged[4] = '\x7F';
  EXPECT_FALSE(kib::crypto::Unseal(forged, "schluessel").has_value());
}

TEST(KibIniFile, FileOfTheFirstFormOpensAndIsRewrittenInTheNewForm) {
  QTemporaryDir dir;
  const QString fn = dir.filePath("Kibano.INI");
  // As the previous version sealed it: one SHA-256 of the key text.
  WriteBytes(fn, kib::crypto::Encrypt("[Schule]\nSchulNr=4711\n", kib::crypto::DeriveKey("k")));
  {
    KibIniFile ini(fn, "k");
    ASSERT_EQ(ini.state(), KibIniFile::State::Ok);
    EXPECT_EQ(ini.ReadInteger("Schule", "SchulNr", 0), 4711);
    ini.WriteString("Schule", "Name", "Gesamtschule");
    ASSERT_TRUE(ini.UpdateFile());
  }
  // Writing back after opening a first-form file stores it in the KIB2 form.
  EXPECT_TRUE(ReadBytes(fn).startsWith("KIB2"));
  KibIniFile again(fn, "k");
  ASSERT_EQ(again.state(), KibIniFile::State::Ok);
  EXPECT_EQ(again.ReadInteger("Schule", "SchulNr", 0), 4711);
  EXPECT_EQ(again.ReadString("Schule", "Name", ""), "Gesamtschule");
  // Under a wrong key text the file cannot be unsealed and counts as Damaged.
  EXPECT_EQ(KibIniFile(fn, "falsch").state(), KibIniFile::State::Damaged);
}

TEST(KibIniFile, ASealedFileIsNeverEmptyOrPlain) {
  QTemporaryDir dir;
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"leer", QByteArray()},
      {"Klartext", QByteArray("[Admin]\nAdmin-Passwort=\n")},
      {"abgeschnitten", kib::crypto::SealWithKeyText("[A]\nB=C\n", "k").left(20)},
  };
  // Under a key, an empty file, clear text and a truncated seal are all Damaged, report an error
  // text, refuse UpdateFile and keep their bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString fn = dir.filePath(QString::fromLatin1(c.name) + ".INI");
    WriteBytes(fn, c.bytes);
    KibIniFile ini(fn, "k");
    EXPECT_EQ(ini.state(), KibIniFile::State::Damaged);
    EXPECT_FALSE(ini.errorString().isEmpty());
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_EQ(ReadBytes(fn), c.bytes);
  }
  // Without a key an empty file is an empty INI file.
  WriteBytes(dir.filePath("f.kwf"), QByteArray());
  EXPECT_EQ(KibIniFile(dir.filePath("f.kwf"), QString()).state(), KibIniFile::State::Ok);
}

TEST(KibIniFile, ValuesRoundTripExactly) {
  QTemporaryDir dir;
  // The values hold CR/LF, a trailing newline, backslashes next to n and r, edge spaces and the
  // characters = ; , so that escaping must undo itself exactly.
  const QStringList values = {"a\r\nb", "Zeile\n", "\\n bleibt", "C:\\Temp\\neu", "  Rand  ", "x=y;z,w", "\\", "\\\\r"};
  for (const QString& key : {QString("k"), QString()}) {
    const QString fn = dir.filePath(key.isEmpty() ? "plain.kwf" : "sealed.INI");
    {
      KibIniFile ini(fn, key);
      for (int i = 0; i < values.size(); ++i) ini.WriteString("S", QString::number(i), values[i]);
      ASSERT_TRUE(ini.UpdateFile());
    }
    KibIniFile ini(fn, key);
    for (int i = 0; i < values.size(); ++i) EXPECT_EQ(ini.ReadString("S", QString::number(i), "?"), values[i]) << i;
    // Eight distinct keys written means ReadSection reports eight names.
    EXPECT_EQ(ini.ReadSection("S").size(), values.size());
  }
  // A file written without the format line keeps its backslashes as they stand.
  WriteBytes(dir.filePath("alt.kwf"), "[S]\nPfad=C:\\neu\\r\n");
  EXPECT_EQ(KibIniFile(dir.filePath("alt.kwf"), QString()).ReadString("S", "Pfad", ""), "C:\\neu\\r");
}

TEST(KibIniFile, WrittenFileGetsTheGivenRights) {
  QTemporaryDir dir;
  const QString fn = dir.filePath("Kibano.INI");
  // A zero umask keeps the process mask from clearing bits, so the mode seen on disk is exactly
  // the one requested; the old mask is restored after the loop.
  const mode_t old = ::umask(0);
  for (const auto perms :
       {QFileDevice::ReadOwner | QFileDevice::WriteOwner,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup}) {
    KibIniFile ini(fn, "k");
    ini.setFilePermissions(perms);
    ini.WriteString("A", "B", "C");
    ASSERT_TRUE(ini.UpdateFile());
    // The second pass rewrites the existing file, so the new rights must replace the earlier 0600.
    EXPECT_EQ(Mode(fn), (perms & QFileDevice::ReadGroup) ? 0660 : 0600);
  }
  ::umask(old);
}
