/*
 * Tests reading text files for editing and writing them back: an unchanged round trip must give
 * the same bytes for each encoding, byte order mark and line end; each line must keep its own end
 * after edits; text the format cannot hold must be detected; bytes that do not decode must clear
 * the clean flag; and a failed whole-file write must leave the old content and give a reason. Each
 * case either writes bytes to a temporary file or decodes a byte array, then compares the text,
 * the format and the bytes EncodeTextFile returns.
 */
#include "core/base/EditableTextFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace {

// An empty array when the file cannot be opened, so a missing file compares as empty content.
QByteArray ReadAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  // True only when every byte was written.
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

// Reading a file and writing its text back unchanged gives the same bytes,
// whatever encoding, signature and line ends it came with.
TEST(EditableTextFile, UnchangedTextRoundTripsByteForByte) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QString text;
    TFileEncoding encoding;
    bool bom;
    bool crlf;
  };
  const QString umlauts = QStringLiteral("Prüfung: Größe ÄÖÜ €\nZeile 2\n");
  // Each case gives the bytes on disk and what reading must find: the text with "\n" line ends,
  // the encoding, and whether a byte order mark and CRLF ends were seen. The UTF-16 arrays pass
  // their length because they contain zero bytes, where QByteArray would otherwise stop.
  const QList<Case> cases = {
      {"ascii", QByteArray("Zeile 1\nZeile 2"), QStringLiteral("Zeile 1\nZeile 2"), feUTF8, false, false},
      {"utf8 without bom", umlauts.toUtf8(), umlauts, feUTF8, false, false},
      {"utf8 with bom crlf", QByteArray("\xEF\xBB\xBF") + QString(umlauts).replace("\n", "\r\n").toUtf8(), umlauts,
       feUTF8, true, true},
      {"windows-1252 crlf",
       QByteArray("Pr\xFC"
                  "fung: Gr\xF6\xDF"
                  "e \xC4\xD6\xDC \x80\r\nZeile 2\r\n"),
       umlauts, feANSI, false, true},
      {"utf16le",
       QByteArray("\xFF\xFE"
                  "A\0\xE4\0\n\0",
                  8),
       QStringLiteral("Aä\n"), feUTF16LE, true, false},
      {"utf16be crlf", QByteArray("\xFE\xFF\0A\0\r\0\n", 8), QStringLiteral("A\n"), feUTF16BE, true, true},
      {"no-break space kept",
       QByteArray("a\xC2\xA0"
                  "b"),
       QStringLiteral("a\u00A0b"), feUTF8, false, false},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own file, named after the case, in the temporary directory that is
    // removed with dir.
    const QString file = dir.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(WriteAll(file, c.bytes));
    QString text;
    TTextFileFormat format;
    QString error;
    ASSERT_TRUE(ReadTextFileForEditing(file, text, format, error)) << error.toStdString();
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(format.encoding, c.encoding);
    EXPECT_EQ(format.bom, c.bom);
    EXPECT_EQ(format.crlf, c.crlf);
    // The core check: encoding the read text with the read format gives back the original bytes
    // exactly.
    EXPECT_EQ(EncodeTextFile(text, format), c.bytes);
  }
}

TEST(EditableTextFile, UnwritableTextIsDetectedAndUtf7IsWrittenAsUtf8) {
  QString text;
  TTextFileFormat format;
  DecodeTextFile(QByteArray("Gr\xF6\xDF"
                            "e"),
                 feANSI, text, format);
  EXPECT_TRUE(TextFitsFormat(text + QStringLiteral("€"), format));
  // The ANSI format takes "€" but not "ł", while a new format takes "ł".
  EXPECT_FALSE(TextFitsFormat(text + QStringLiteral("ł"), format));
  EXPECT_TRUE(TextFitsFormat(QStringLiteral("ł"), NewTextFileFormat()));

  DecodeTextFile(QByteArray("+/v8-Gr+APY-+AN8-e"), feUTF7, text, format);
  EXPECT_EQ(text, QStringLiteral("Größe"));
  // UTF-7 input is decoded, but writing gives UTF-8 with a byte order mark.
  EXPECT_EQ(EncodeTextFile(text, format), QByteArray("\xEF\xBB\xBF") + QStringLiteral("Größe").toUtf8());
}

// Each line keeps the end it was read with, also next to lines the user
// changed, added or removed; a new line takes the file's first end.
TEST(EditableTextFile, EditedTextKeepsEachLinesEnd) {
  // The ends are CRLF, LF, CR and CRLF, and the last line has none.
  const QByteArray bytes("eins\r\nzwei\ndrei\rvier\r\nf\xC3\xBCnf");
  const struct {
    const char* name;
    std::function<QString(QString)> edit;
    QByteArray expected;
  } cases[] = {
      {"unchanged", [](QString t) { return t; }, bytes},
      {"line changed", [](QString t) { return t.replace("drei", "DREI"); }, "eins\r\nzwei\nDREI\rvier\r\nf\xC3\xBCnf"},
      {"line added in the middle", [](QString t) { return t.replace("zwei\n", "zwei\nneu\n"); },
       "eins\r\nzwei\nneu\ndrei\rvier\r\nf\xC3\xBCnf"},
      {"line removed", [](QString t) { return t.replace("zwei\n", ""); }, "eins\r\ndrei\rvier\r\nf\xC3\xBCnf"},
      {"line added at the end", [](QString t) { return t + "\nsechs\n"; },
       "eins\r\nzwei\ndrei\rvier\r\nf\xC3\xBCnf\r\nsechs\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString text;
    TTextFileFormat format;
    DecodeTextFile(bytes, feANSI, text, format);
    ASSERT_EQ(text, QString::fromUtf8("eins\nzwei\ndrei\nvier\nfünf"));
    EXPECT_TRUE(format.clean);
    // A line inserted after "zwei" takes "zwei"'s LF; text appended at the end gives "fünf" and
    // "sechs" CRLF, the file's first end.
    EXPECT_EQ(EncodeTextFile(c.edit(text), format), c.expected);
  }
}

// A file that does not read back to its bytes says so; the odd last byte of
// a UTF-16 file is kept.
TEST(EditableTextFile, BytesThatDoNotDecodeAreNoticedAndAnOddUtf16ByteIsKept) {
  QString text;
  TTextFileFormat format;
  DecodeTextFile(QByteArray("\xEF\xBB\xBFGr\xF6\xDF"
                            "e"),
                 feUTF8, text, format);
  // A UTF-8 signature followed by bytes that are not valid UTF-8 cannot be re-encoded to the same
  // bytes, so clean is false.
  EXPECT_FALSE(format.clean);

  // Nine bytes: the signature, three UTF-16 units and one odd byte at the end.
  const QByteArray utf16(
      "\xFF\xFE"
      "A\0\n\0B\0\x07",
      9);
  DecodeTextFile(utf16, feUTF16LE, text, format);
  EXPECT_EQ(text, QStringLiteral("A\nB"));
  EXPECT_TRUE(format.clean);
  EXPECT_EQ(EncodeTextFile(text, format), utf16);
  // Appended text goes in before the kept odd byte: "C" as two bytes, then the odd byte.
  EXPECT_EQ(EncodeTextFile(text + "C", format), QByteArray("\xFF\xFE"
                                                           "A\0\n\0B\0C\0\x07",
                                                           11));
}

TEST(EditableTextFile, FailedWritesLeaveTheOldFileAndSayWhy) {
  QTemporaryDir dir;
  const QString file = dir.filePath("prot.txt");
  ASSERT_TRUE(WriteAll(file, "alt"));
  QString error;

  ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
  // With only the owner's read permission the write fails with the read-only message, and the old
  // content stays.
  EXPECT_FALSE(WriteTextFileWhole(file, "neu", error));
  EXPECT_EQ(error, QStringLiteral("Die Datei '%1' ist schreibgeschützt.").arg(file));
  EXPECT_EQ(ReadAll(file), QByteArray("alt"));

  ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  EXPECT_FALSE(WriteTextFileWhole(dir.filePath("fehlt/prot.txt"), "neu", error));
  // A path in a missing directory fails too; only the start of the message is checked.
  EXPECT_TRUE(error.startsWith(QStringLiteral("Die Datei '%1'").arg(dir.filePath("fehlt/prot.txt"))));

  // Once write permission is back, the write succeeds and replaces the content.
  EXPECT_TRUE(WriteTextFileWhole(file, "neu", error));
  EXPECT_EQ(ReadAll(file), QByteArray("neu"));
}
