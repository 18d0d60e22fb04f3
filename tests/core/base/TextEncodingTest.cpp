// The UTF-8 check that decides whether a line or file without byte-order
// mark is read as UTF-8 or as Windows-1252.
#include <gtest/gtest.h>

#include <QByteArray>

#include "core/base/FileUtils.h"

// True needs at least one multi-byte sequence, so plain ASCII and empty input give false. In these
// cases, a single overlong, surrogate, out-of-range or cut-off sequence, or a stray continuation
// byte, makes the whole input false.
TEST(TextEncoding, IsUtf8WithMultibyte) {
  // name goes into the failure message to tell which case failed.
  const struct {
    const char* name;
    QByteArray bytes;
    bool utf8;
  } cases[] = {
      {"plain ASCII has no multi-byte sequence", "Kurs A", false},
      {"empty", "", false},
      {"two-byte umlaut", "\xC3\xA4rger", true},
      {"four-byte character", "\xF0\x9F\x98\x80", true},
      {"highest code point U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"byte-order mark before ASCII", "\xEF\xBB\xBFxyz", true},
      {"Windows-1252 umlaut", "\xE4rger", false},
      {"overlong two-byte slash", "\xC0\xAF", false},
      {"overlong three-byte slash", "\xE0\x80\xAF", false},
      {"overlong four-byte slash", "\xF0\x80\x80\xAF", false},
      {"surrogate U+D800", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead byte F5", "\xF5\x80\x80\x80", false},
      {"truncated two-byte at the end", "abc\xC3", false},
      {"truncated three-byte at the end", "abc\xE2\x82", false},
      {"truncated sequence before ASCII", "\xE2\x82xyz", false},
      {"lone continuation byte", "a\x80z", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUtf8WithMultibyte(c.bytes), c.utf8) << c.name;
}
