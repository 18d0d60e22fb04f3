/*
 * Checks the text and file encryption helpers. It covers the character XOR, the keys taken from
 * the installation settings, the base64 string sealing with its error cases, and the in-place file
 * sealing and unsealing. File failures must show one error dialog and leave the file as it was.
 * Entries also lists hidden files, so any temporary or backup file left beside the target makes a
 * test fail. ReadAll returns an empty array when the file cannot be opened.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/base/Messages.h"
#include "core/settings/InstallationSettings.h"
#include "core/settings/TextFileEncryption.h"
#include "platform/KibCrypto.h"
#include "tests/support/DialogScript.h"
#include "tests/support/TestEnv.h"

namespace {

QByteArray ReadAll(const QString& fn) {
  QFile f(fn);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& fn, const QByteArray& data) {
  QFile f(fn);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}

QStringList Entries(const QTemporaryDir& dir) {
  return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

}  // namespace

TEST(XorTextChars, TwiceGivesInputAndControlsStay) {
  // Per the expected values, control characters (tab, newline, 0x01) pass through unchanged, while
  // letters and the space at index 6 are XORed with 0x11. Applying the XOR twice restores the
  // input, and an empty string stays empty.
  const QString in = QString::fromUtf8("Abc\t\n\x01 Zürich ✓ 09");
  const QString once = XorTextChars(in);
  EXPECT_EQ(once.size(), in.size());
  EXPECT_EQ(once[0], QChar(u'A' ^ 0x11));
  EXPECT_EQ(once[3], QChar(u'\t'));
  EXPECT_EQ(once[4], QChar(u'\n'));
  EXPECT_EQ(once[5], QChar(u'\x01'));
  EXPECT_EQ(once[6], QChar(u' ' ^ 0x11));
  EXPECT_EQ(XorTextChars(once), in);
  EXPECT_EQ(XorTextChars(QString()), QString());
}

TEST(CryptKeys, ComeFromTheInstallationSettings) {
  QTemporaryDir dir;
  // A fresh temporary folder holds no such file, and the three getters must still mirror the
  // loaded settings.
  LoadKibConf(dir.filePath("fehlt.conf"));
  EXPECT_EQ(GetStringKey(), KibConf().TextKey);
  EXPECT_EQ(GetCryptKey1(), KibConf().IniKey);
  EXPECT_EQ(GetCryptKey2(), KibConf().UpdateKey);
  EXPECT_FALSE(GetCryptKey1().isEmpty());
  EXPECT_NE(GetCryptKey1(), GetCryptKey2());
}

TEST(AESStr, RoundTripAndEmptyText) {
  const QString plain = QString::fromUtf8("Kennwort: Müller-Lüdenscheidt ß €");
  const QString sealed = AESStr(plain, true);
  EXPECT_NE(sealed, plain);
  EXPECT_FALSE(sealed.contains(QStringLiteral("Kennwort")));
  // The sealed text must be strict base64, which fails on any non-base64 character.
  EXPECT_TRUE(QByteArray::fromBase64Encoding(sealed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
  EXPECT_EQ(AESDecryptStr(sealed), plain);
  // A fresh nonce each time: equal texts do not give equal cipher texts.
  EXPECT_NE(AESStr(plain, true), sealed);
  // Empty text gives empty text, both when sealing and when unsealing.
  EXPECT_EQ(AESStr(QString(), true), QString());
  EXPECT_EQ(AESStr(QString(), false), QString());
}

TEST(AESStr, WrongKeyTamperedOrForeignTextThrows) {
  const QString sealed = AESStrWithKey(QStringLiteral("geheim"), QStringLiteral("Schluessel-1"), true);
  EXPECT_EQ(AESStrWithKey(sealed, QStringLiteral("Schluessel-1"), false), QStringLiteral("geheim"));
  EXPECT_THROW(AESStrWithKey(sealed, QStringLiteral("Schluessel-2"), false), kib::CryptError);

  // Flipping one bit in the middle of the decoded bytes must be detected on unsealing and raise
  // CryptError.
  QByteArray raw = QByteArray::fromBase64(sealed.toLatin1());
  raw[raw.size() / 2] = static_cast<char>(raw[raw.size() / 2] ^ 0x01);
  const QString tampered = QString::fromLatin1(raw.toBase64());
  EXPECT_THROW(AESStrWithKey(tampered, QStringLiteral("Schluessel-1"), false), kib::CryptError);
  EXPECT_THROW(AESStrWithKey(QStringLiteral("kein base64 !"), QStringLiteral("Schluessel-1"), false), kib::CryptError);
  // Valid base64 characters that are not a sealed text must also throw.
  EXPECT_THROW(AESStrWithKey(QStringLiteral("QUJD"), QStringLiteral("Schluessel-1"), false), kib::CryptError);
  try {
    AESStrWithKey(sealed, QStringLiteral("Schluessel-2"), false);
  } catch (const kib::CryptError& e) {
    // The error text for a wrong key must contain "beschädigt".
    EXPECT_TRUE(e.message().contains(QString::fromUtf8("beschädigt")));
  }
}

TEST(AESFile, RoundTripLeavesOnlyTheFile) {
  QTemporaryDir dir;
  const QString fn = dir.filePath("paket.zip");
  QByteArray data;
  // 70000 bytes with the pattern i * 7, truncated to a char, so the content is not uniform.
  for (int i = 0; i < 70000; ++i) data.append(static_cast<char>(i * 7));
  WriteAll(fn, data);

  ASSERT_TRUE(AESFile(fn, QStringLiteral("Update-Schluessel"), true));
  const QByteArray sealed = ReadAll(fn);
  EXPECT_NE(sealed, data);
  EXPECT_TRUE(kib::crypto::LooksSealed(sealed));
  // Only the sealed file remains in the folder, with no temporary or backup file beside it.
  EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("paket.zip")});

  ASSERT_TRUE(AESDecryptFile(fn, QStringLiteral("Update-Schluessel")));
  EXPECT_EQ(ReadAll(fn), data);
  EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("paket.zip")});
}

TEST(AESFile, FailedDecryptionReportsAndKeepsTheOriginal) {
  QTemporaryDir dir;
  const QString fn = dir.filePath("paket.zip");
  WriteAll(fn, QByteArray("Inhalt des Pakets"));
  ASSERT_TRUE(AESFile(fn, QStringLiteral("k1"), true));
  QByteArray sealed = ReadAll(fn);

  struct Case {
    const char* name;
    QByteArray content;
    const char* key;
  };
  QByteArray tampered = sealed;
  // Flips bit 0x40 three bytes before the end of the sealed file.
  tampered[tampered.size() - 3] = static_cast<char>(tampered[tampered.size() - 3] ^ 0x40);
  const Case cases[] = {
      {"wrong key", sealed, "k2"},
      {"tampered", tampered, "k1"},
      {"never encrypted", QByteArray("Klartext, nie verschluesselt"), "k1"},
  };
  // For each case, unsealing fails with exactly one error dialog, and the file content and the
  // folder listing are unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(fn, c.content);
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(AESDecryptFile(fn, QString::fromUtf8(c.key)));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_TRUE(script.shown()[0].instruction.startsWith(QString::fromUtf8("Fehler beim entschlüsseln der Datei: ") +
                                                         fn + QStringLiteral("\n\nFehlermeldung:\n\n")));
    EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Error);
    EXPECT_EQ(ReadAll(fn), c.content);
    EXPECT_EQ(Entries(dir), QStringList{QStringLiteral("paket.zip")});
  }
}

TEST(AESFile, EncryptionFailureIsReportedWithTheEncryptWording) {
  QTemporaryDir dir;
  const QString fn = dir.filePath("a.txt");
  WriteAll(fn, QByteArray("abc"));
  kibtest::DialogScript script({mrOk});
  // An empty key makes sealing fail. The message uses the "verschlüsseln" wording, and the file
  // keeps its content.
  EXPECT_FALSE(AESFile(fn, QString(), true));  // no key
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_TRUE(script.shown()[0].instruction.startsWith(QString::fromUtf8("Fehler beim verschlüsseln der Datei: ")));
  EXPECT_EQ(ReadAll(fn), QByteArray("abc"));
}

TEST(AESFile, MissingFileGivesFalseAndCreatesNothing) {
  QTemporaryDir dir;
  const QString fn = dir.filePath("fehlt.zip");
  // No dialog is scripted here. A missing file and a folder both give false, and nothing is
  // created in the folder.
  EXPECT_FALSE(AESFile(fn, QStringLiteral("k"), true));
  EXPECT_FALSE(AESDecryptFile(fn, QStringLiteral("k")));
  EXPECT_FALSE(AESFile(dir.path(), QStringLiteral("k"), true));  // a folder is no file
  EXPECT_TRUE(Entries(dir).isEmpty());
}

TEST(AESFile, ALinkAtTheNameIsRefusedAndItsTargetKept) {
  // Another account of the group may put a link where a file of the base
  // folder is encrypted in place; what it points to is neither read into
  // nor written over by the shared file.
  QTemporaryDir dir;
  const QString victim = dir.filePath("eigene.txt");
  const QString fn = dir.filePath("paket.zip");
  WriteAll(victim, QByteArray("GEHEIM"));
  ASSERT_TRUE(kibtest::PlantLink(victim, fn));
  // Sealing and unsealing through the link are both refused. The message ends with the link text,
  // the target keeps "GEHEIM", and the name stays a link.
  for (const bool encrypt : {true, false}) {
    SCOPED_TRACE(encrypt ? "encrypt" : "decrypt");
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(AESFile(fn, QStringLiteral("k"), encrypt));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_TRUE(script.shown()[0].instruction.endsWith(
        QString::fromUtf8("Die Datei ist eine Verknüpfung und wird nicht verändert.")));
    EXPECT_EQ(ReadAll(victim), QByteArray("GEHEIM"));
    EXPECT_TRUE(QFileInfo(fn).isSymLink());
  }
}
