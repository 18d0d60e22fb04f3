// Windows-1252, UTF-7 and UTF-8 checks for the text files the program reads.
#include "core/base/FileUtils.h"

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five bytes without a character.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

int AnsiByteOf(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == c) return 0x80 + i;
  }
  // The five undefined bytes travel as C1 controls of the same number.
  if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) return c;
  return -1;
}

int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

QString DecodeAnsi(const QByteArray& bytes) {
  QString out(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes.at(i));
    char16_t c = b;
    if (b >= 0x80 && b <= 0x9F && kCp1252High[b - 0x80] != 0) c = kCp1252High[b - 0x80];
    out[i] = QChar(c);
  }
  return out;
}

QByteArray EncodeAnsi(const QString& text) {
  QByteArray out(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int b = AnsiByteOf(text.at(i).unicode());
    out[i] = b < 0 ? '?' : char(b);
  }
  return out;
}

bool IsAnsiEncodable(const QString& text) {
  for (QChar c : text) {
    if (AnsiByteOf(c.unicode()) < 0) return false;
  }
  return true;
}

QString DecodeUtf7(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  qsizetype i = 0;
  const qsizetype n = bytes.size();
  while (i < n) {
    const char c = bytes.at(i);
    if (c != '+') {
      out += QChar(char16_t(static_cast<unsigned char>(c)));
      ++i;
      continue;
    }
    ++i;
    if (i < n && bytes.at(i) == '-') {  // "+-" is a plain "+"
      out += QLatin1Char('+');
      ++i;
      continue;
    }
    // Modified base64 of UTF-16 code units up to the first other byte; a
    // "-" ending the run is swallowed.
    quint32 bits = 0;
    int bitCount = 0;
    while (i < n) {
      const int v = Base64Value(bytes.at(i));
      if (v < 0) break;
      bits = (bits << 6) | quint32(v);
      bitCount += 6;
      if (bitCount >= 16) {
        bitCount -= 16;
        out += QChar(char16_t((bits >> bitCount) & 0xFFFF));
      }
      bits &= (1u << bitCount) - 1;
      ++i;
    }
    if (i < n && bytes.at(i) == '-') ++i;
  }
  return out;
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
