// Windows-1252, UTF-7 and UTF-8 checks for the text files the program reads,
// on Qt's converters (Debian's Qt brings ICU's tables).
#include <QStringDecoder>
#include <QStringEncoder>
#include <QUtf8StringView>

#include <algorithm>

#include "core/base/FileUtils.h"

namespace {

constexpr const char* kAnsi = "windows-1252";
// What ICU writes for a character that has no byte in the table.
constexpr char kSubstitute = '\x1A';

qsizetype CountOf(const QByteArray& bytes, char c) { return bytes.count(c); }
qsizetype CountOf(const QString& text, char16_t c) { return text.count(QChar(c)); }

}  // namespace

// Bytes without a character in Windows-1252 come out as the C1 control of
// the same number, so decoding and encoding round-trip.
QString DecodeAnsi(const QByteArray& bytes) {
  QStringDecoder decoder(kAnsi);
  return decoder.decode(bytes);
}

QByteArray EncodeAnsi(const QString& text) {
  QStringEncoder encoder(kAnsi);
  QByteArray whole = encoder.encode(text);
  if (CountOf(whole, kSubstitute) == CountOf(text, u'\x1A')) return whole;
  // The program writes "?" for a character without a byte: one character
  // (one code point) at a time, so substitutes are told from a real U+001A.
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
    const QStringView one = QStringView(text).mid(i, n);
    const QByteArray b = encoder.encode(one);
    out += (b == QByteArray(1, kSubstitute) && one != u"\x1A") ? QByteArray("?") : b;
    i += n;
  }
  return out;
}

bool IsAnsiEncodable(const QString& text) {
  QStringEncoder encoder(kAnsi);
  return CountOf(encoder.encode(text), kSubstitute) == CountOf(text, u'\x1A');
}

QString DecodeUtf7(const QByteArray& bytes) {
  QStringDecoder decoder("UTF-7");
  return decoder.decode(bytes);
}

// Qt's check rejects overlong forms, surrogates, code points beyond
// U+10FFFF and a sequence cut off at the end; a byte-order mark is a valid
// multi-byte sequence.
bool IsUtf8WithMultibyte(const QByteArray& bytes) {
  const bool multibyte = std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return (c & 0x80) != 0; });
  return multibyte && QUtf8StringView(bytes).isValidUtf8();
}
