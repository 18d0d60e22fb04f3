// Windows-1252, UTF-7 and UTF-8 checks for the text files the program reads;
// the first two on Qt's converters (Debian's Qt brings ICU's tables).
#include <QStringDecoder>
#include <QStringEncoder>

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

bool IsUtf8WithMultibyte(const QByteArray& bytes) {
  bool multibyte = false;
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(bytes.at(i));
    if (b < 0x80) {
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      cp = b & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      const auto cb = static_cast<unsigned char>(bytes.at(i + k));
      if ((cb & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cb & 0x3F);
    }
    // No overlong forms, no surrogates, nothing beyond U+10FFFF.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    multibyte = true;
    i += len;
  }
  return multibyte;
}
