/*
 * Checks the plain-text helpers from TextUtils: counting and picking separated tokens with and
 * without quotes, detecting separators, list membership, joining and splitting, searching and
 * replacing with or without case, wildcard masks, prefixes and suffixes, pick-list rows and
 * converting RTF to text. Most tests loop over case arrays and stream their inputs into the
 * failure message. Only the pick-list tests use a fixture, which builds three rows joined by
 * SpaltenTrenner, one of them without a separator. Text positions count from 1 with 0 for not
 * found, while list indexes count from 0 with -1 for not found.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/base/TextUtils.h"

namespace {

// --- tokens ------------------------------------------------------------

TEST(BaseUtils2Text, CountsTokensAlsoWithoutFinalSeparator) {
  // A final separator adds no token ("a;b;" gives 2), but an empty token between two separators
  // counts ("a;;b" gives 3).
  struct Case {
    const char* sep;
    const char* text;
    int tokens;
  } cases[] = {
      {";", "a;b", 2},  {";", "a;b;", 2},     {";", "a", 1},
      {";", "a;;b", 3}, {"||", "a||b||c", 3}, {";", "", 1},  // an empty text still is one (empty) token
  };
  for (const auto& c : cases) EXPECT_EQ(CountTokens(U(c.sep), U(c.text)), c.tokens) << c.sep << " in " << c.text;
}

TEST(BaseUtils2Text, CountSubStrIsNonOverlapping) {
  // The search resumes behind each match, so "aaaa" holds two "aa" and "aaa" only one.
  EXPECT_EQ(CountSubStr(U("aa"), U("aaaa")), 2);
  EXPECT_EQ(CountSubStr(U("aa"), U("aaa")), 1);
  EXPECT_EQ(CountSubStr(U("a"), U("banana")), 3);
  EXPECT_EQ(CountSubStr(U("A"), U("banana")), 0);  // case matters
}

// With an empty search text, each helper returns 0, position 0 or the text unchanged.
TEST(BaseUtils2Text, EmptySearchTextEndsAtOnce) {
  EXPECT_EQ(CountSubStr(QString(), U("abc")), 0);
  EXPECT_EQ(RemoveAll(QString(), U("abc")), U("abc"));
  EXPECT_EQ(ReplaceAllOpt(QString(), U("x"), U("abc"), true, true), U("abc"));
  EXPECT_EQ(ReplaceAllNoCase(QString(), U("x"), U("abc")), U("abc"));
  EXPECT_EQ(PosCase(QString(), U("abc"), true), 0);
}

TEST(BaseUtils2Text, RemoveAllRepeatsUntilNoneIsLeft) {
  EXPECT_EQ(RemoveAll(U("ab"), U("aabb")), QString());  // the first pass forms a new "ab"
  // Non-overlapping pairs are removed, so five blanks lose two pairs and keep one.
  EXPECT_EQ(RemoveAll(U("  "), U("a     b")), U("a b"));
  EXPECT_EQ(RemoveAll(U("x"), U("abc")), U("abc"));
}

// Tokens count from 1. A number of 0 or less, or past the last token, gives an empty text, and a
// separator may be longer than one character.
TEST(BaseUtils2Text, GetTokenNr) {
  struct Case {
    int n;
    const char* sep;
    const char* text;
    const char* token;
  } cases[] = {
      {2, ";", "a;b", "b"},
      {3, ";", "a;b", ""},
      {1, " ", "a b", ""},  // a blank separator is refused
      {0, ";", "a;b", ""},
      {-1, ";", "a;b", ""},
      {1, ";", "   ", ""},         // blank text
      {1, ";", "abc", "abc"},      // no separator at all: the whole text
      {2, ";", "a; b ;c", " b "},  // tokens are not trimmed
      {2, ";", "a;;c", ""},
      {3, ";", "a;;c", "c"},
      {2, "\t", "x\ty", "y"},  // TAB is a separator even though it is blank
      {2, " \xE2\x80\x94 ", "K \xE2\x80\x94 Text", "Text"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetTokenNr(c.n, U(c.sep), U(c.text)), U(c.token)) << c.n << " '" << c.sep << "' " << c.text;
}

TEST(BaseUtils2Text, GetTokenNrQuotedKeepsQuotedSeparators) {
  const QChar semi = QLatin1Char(';');
  const QChar quote = QLatin1Char('"');
  struct Case {
    int n;
    const char* text;
    const char* token;
  } cases[] = {
      {2, "x;\"a;b\";y", "a;b"}, {3, "x;\"a;b\";y", "y"},
      {1, "\"a;b\"", "a;b"},     {2, "#1;\"a;b\"", "a;b"},  // "#" taken: another placeholder is used
      {2, "#~\\;\"a;b\"", "a"},                             // no placeholder free: quotes no longer protect
      {4, "x;\"a;b\";y", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetTokenNrQuoted(c.n, semi, quote, U(c.text)), U(c.token)) << c.n << " " << c.text;
  // A blank separator is refused here as well.
  EXPECT_EQ(GetTokenNrQuoted(1, QLatin1Char(' '), quote, U("a b")), QString());
}

TEST(BaseUtils2Text, DetectSeparator) {
  struct Case {
    const char* text;
    const char* sep;
  } cases[] = {
      {"a,b;c", ";"},  // tie: the earlier in the order wins
      {"abc", ";"},    // none: ";"
      {"", ";"},      {"a,b,c;d", ","}, {"a|b|c", "|"}, {"a\tb", "\t"}, {"a,b|c|d", "|"},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectSeparator(U(c.text)), U(c.sep)) << c.text;
}

TEST(BaseUtils2Text, IsItemInListMatchesWholeItemsOnly) {
  // Items are compared whole, so "1" does not match inside "11". The third argument switches case
  // sensitivity on.
  EXPECT_FALSE(IsItemInList(U("1"), U("11;12"), false, U(";")));
  EXPECT_TRUE(IsItemInList(U("12"), U("11;12"), false, U(";")));
  EXPECT_TRUE(IsItemInList(U("B"), U("a;b"), false, U(";")));
  EXPECT_FALSE(IsItemInList(U("B"), U("a;b"), true, U(";")));
  // A blank separator is detected from the list.
  EXPECT_TRUE(IsItemInList(U("b"), U("a,b"), false, U(" ")));
  // A blank list counts as a match only for the OrBlank variant.
  EXPECT_TRUE(IsItemInListOrBlank(U("x"), U(" "), false, U(";")));
  EXPECT_FALSE(IsItemInList(U("x"), U(" "), false, U(";")));
}

TEST(BaseUtils2Text, JoinWithSep) {
  EXPECT_EQ(JoinWithSep(QString(), U("b"), U(";")), U("b"));
  EXPECT_EQ(JoinWithSep(U("a"), QString(), U(";")), U("a"));
  // With the fourth argument true, b is left out when it is already a whole item, ignoring case.
  // "b" is not an item of "a;bc", so it is appended. The fifth argument trims both parts before
  // joining.
  EXPECT_EQ(JoinWithSep(U("a;b"), U("B"), U(";"), true), U("a;b"));
  EXPECT_EQ(JoinWithSep(U("a;b"), U("B"), U(";"), false), U("a;b;B"));
  EXPECT_EQ(JoinWithSep(U("a;b"), U("c"), U(";"), true), U("a;b;c"));
  EXPECT_EQ(JoinWithSep(U("a;bc"), U("b"), U(";"), true), U("a;bc;b"));
  EXPECT_EQ(JoinWithSep(U(" a "), U(" b "), U(", "), false, true), U("a, b"));
  // The separator of a is detected, not taken from the joining one.
  EXPECT_EQ(JoinWithSep(U("x,y"), U("Y"), U(","), true), U("x,y"));
}

TEST(BaseUtils2Text, SplitToList) {
  struct Case {
    const char* sep;
    const char* quote;
    const char* text;
    QStringList items;
  } cases[] = {
      {";", "\"", "a;\"b;c\";d", {"a", "b;c", "d"}},
      {";", "", "a;;b", {"a", "", "b"}},
      {";", "", "a", {"a"}},
      {";", "", "a;b;", {"a", "b"}},
      {";", "\"", "\"a;b\"", {"a;b"}},
      {"||", "", "x||y", {"x", "y"}},
      {";", "", "", {}},
  };
  for (const auto& c : cases) {
    // The list is filled with "old" first to show that SplitToList clears it before adding items.
    QStringList list{U("old")};
    SplitToList(U(c.sep), U(c.quote), U(c.text), list);
    EXPECT_EQ(list, c.items) << c.text;
  }
  QStringList list{U("old")};
  // An empty separator leaves the list empty.
  SplitToList(QString(), QString(), U("a;b"), list);
  EXPECT_TRUE(list.isEmpty());
}

TEST(BaseUtils2Text, SeparatedFieldTextKeepsTheFieldsOfItsLine) {
  struct Case {
    const char* value;
    char sep;
    const char* field;
  } cases[] = {
      {"M|EI", '|', "M EI"}, {"a\r\nb", '|', "a  b"}, {"a;b|c", ';', "a b|c"}, {"", '|', ""}, {"5a", '|', "5a"},
  };
  for (const auto& c : cases) {
    const QString field = SeparatedFieldText(U(c.value), QChar::fromLatin1(c.sep));
    EXPECT_EQ(field, U(c.field)) << c.value;
    // Whatever the value, the line of two fields splits into two again.
    EXPECT_EQ((field + QChar::fromLatin1(c.sep) + U("x")).split(QChar::fromLatin1(c.sep)).size(), 2) << c.value;
  }
}

// --- case and searching ------------------------------------------------

TEST(BaseUtils2Text, UpperCasingKeepsEveryPosition) {
  EXPECT_EQ(UpperStr(U("straße")), U("STRAßE"));
  EXPECT_EQ(LowerStr(U("ÄÖÜ Straße")), U("äöü straße"));
  EXPECT_EQ(UpperStr(U("\xF0\x90\x90\xA8")), U("\xF0\x90\x90\x80"));  // Deseret, a surrogate pair
  // "ß" stays a single character when upper-cased, so the "e" of "straße" is found at 6; turning
  // it into "SS" would shift every later position by one.
  EXPECT_EQ(PosCase(U("E"), U("straße"), false), 6);
  // A match after an "ß" is cut at the right place.
  EXPECT_EQ(ReplaceAllNoCase(U("x"), U("y"), U("ßX ßx")), U("ßy ßy"));
  // "ß" is not equated with "SS", so no match is found.
  EXPECT_EQ(PosCase(U("FUSS"), U("Großer Fuß"), false), 0);
  EXPECT_EQ(TextAfter(U("FUß"), U("Großer Fuß; Fuss"), false), U("; Fuss"));
}

TEST(BaseUtils2Text, CuttingAroundSubTexts) {
  EXPECT_EQ(TextBefore(U("="), U("key=value=x"), true), U("key"));
  // A missing separator gives an empty text, not the whole text.
  EXPECT_EQ(TextBefore(U("#"), U("key=value"), true), QString());
  EXPECT_EQ(TextAfter(U("="), U("key=value=x"), true), U("value=x"));
  // The last argument switches case sensitivity, so only the case-insensitive call accepts "<B>"
  // and "</b>".
  EXPECT_EQ(TextBetween(U("<b>"), U("</B>"), U("x <B>fett</b> y"), false), U("fett"));
  EXPECT_EQ(TextBetween(U("<b>"), U("</B>"), U("x <B>fett</b> y"), true), QString());
  // The end is searched after the start only.
  EXPECT_EQ(TextBetween(U("["), U("]"), U("] [a] b]"), true), U("a"));
  EXPECT_EQ(TextBetween(U("["), U("]"), U("[a"), true), QString());
}

TEST(BaseUtils2Text, ReplaceFirstOrAll) {
  // The fourth argument is case sensitivity and the fifth chooses all matches. With both false,
  // only the first "a" in any case is replaced.
  EXPECT_EQ(ReplaceAllOpt(U("a"), U("b"), U("aAa"), true, true), U("bAb"));
  EXPECT_EQ(ReplaceAllOpt(U("a"), U("b"), U("aAa"), false, true), U("bbb"));
  EXPECT_EQ(ReplaceAllOpt(U("A"), U("b"), U("xaAa"), false, false), U("xbAa"));
  // Replacements are not searched again.
  EXPECT_EQ(ReplaceAllOpt(U("a"), U("aa"), U("aa"), true, true), U("aaaa"));
  QString text = U("Kurs KURS kurs");
  ReplaceAllNoCaseInPlace(U("kurs"), U("K"), text);
  EXPECT_EQ(text, U("K K K"));
  text = U("a-b-c");
  ReplaceAllOptInPlace(U("-"), U("+"), text, true, false);
  EXPECT_EQ(text, U("a+b-c"));
}

// '*' matches any run, including an empty one, and '?' matches exactly one character. "abcbzd"
// against "*b?d" fails at the first 'b' and must retry at the later one.
TEST(BaseUtils2Text, MatchesMask) {
  struct Case {
    const char* text;
    const char* mask;
    bool cs;
    bool match;
  } cases[] = {
      {"Kurse.Dat", "*.dat", false, true},
      {"Kurse.Dat", "*.dat", true, false},
      {"a", "?", true, true},
      {"", "?", true, false},
      {"", "*", true, true},
      {"ab", "a?c", true, false},
      {"abc", "a*c*", true, true},
      {"abcbzd", "*b?d", true, true},
      {"x.txt", "*.txt.bak", true, false},
      {"aXbXc", "a*b*c", false, true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesMask(U(c.text), U(c.mask), c.cs), c.match) << c.text << " ~ " << c.mask;
}

TEST(BaseUtils2Text, PrefixesAndSuffixes) {
  EXPECT_EQ(EnsureSuffix(U("/"), U("abc")), U("abc/"));
  EXPECT_EQ(EnsureSuffix(U("/"), U("abc/")), U("abc/"));
  // With the trim flag, blanks around the text are removed before the suffix is checked.
  EXPECT_EQ(EnsureSuffix(U("/"), U(" abc/ "), true), U("abc/"));
  EXPECT_EQ(EnsurePrefix(U("-"), U("x")), U("-x"));
  EXPECT_EQ(EnsurePrefix(U("-"), U("-x")), U("-x"));
  EXPECT_EQ(Enclose(U(";"), U("a")), U(";a;"));
  EXPECT_EQ(Enclose(U(";"), U(";a")), U(";a;"));
  // An empty text stays empty, and with trimming a blank one does too.
  EXPECT_EQ(Enclose(U(";"), QString()), QString());
  EXPECT_EQ(Enclose(U(";"), U("  "), true), QString());
  // Only one suffix is removed even when it repeats.
  EXPECT_EQ(RemoveSuffix(U(";"), U("a;;")), U("a;"));
  EXPECT_EQ(RemoveSuffix(U(";"), U("a")), U("a"));
  EXPECT_EQ(TrimText(U("\t a b \r\n")), U("a b"));
  EXPECT_EQ(RepeatChar(QLatin1Char('-'), 3), U("---"));
  EXPECT_EQ(RepeatChar(QLatin1Char('-'), 0), QString());
  // A count of zero or less gives an empty text.
  EXPECT_EQ(RepeatChar(QLatin1Char('-'), -2), QString());
  EXPECT_TRUE(StartsWithChar(QLatin1Char('#'), U("#x")));
  EXPECT_FALSE(StartsWithChar(QLatin1Char('#'), QString()));
}

// --- pick-list rows ----------------------------------------------------

class BaseUtils2ListTest : public ::testing::Test {
 protected:
  const QString sep = SpaltenTrenner;
  // Each row holds a key, SpaltenTrenner and its columns; " E " has no separator, so it is only a
  // key.
  QStringList list{U("M") + sep + U("Mathematik"), U("D") + sep + U("Deutsch") + sep + U("Sprache"), U(" E ")};
};

TEST_F(BaseUtils2ListTest, IndexOfListEntryByColumn) {
  EXPECT_EQ(SpaltenTrenner, U(" \xE2\x80\x94 "));
  // Column 1 is the key and the last argument is case sensitivity. Column 0 compares the whole
  // row, so "M" does not match "M" followed by the separator and "Mathematik".
  EXPECT_EQ(IndexOfListEntry(U("d"), list, 1, false), 1);
  EXPECT_EQ(IndexOfListEntry(U("d"), list, 1, true), -1);
  EXPECT_EQ(IndexOfListEntry(U(" Deutsch"), list, 2, true), 1);
  EXPECT_EQ(IndexOfListEntry(U("Sprache"), list, 3, true), 1);
  EXPECT_EQ(IndexOfListEntry(U("E"), list, 1, true), 2);  // a row without separator is its key
  EXPECT_EQ(IndexOfListEntry(U("E"), list, 0, true), 2);
  EXPECT_EQ(IndexOfListEntry(U("M"), list, 0, true), -1);
  EXPECT_EQ(IndexOfListEntry(U("X"), list, 1, false), -1);
}

TEST_F(BaseUtils2ListTest, FindListEntryByPart) {
  // With the fourth argument true the part must start the column, so "athe" is no longer found.
  // The fifth argument makes the search case sensitive.
  EXPECT_EQ(FindListEntry(U("athe"), list, 0, false, false), 0);
  EXPECT_EQ(FindListEntry(U("athe"), list, 0, true, false), -1);
  EXPECT_EQ(FindListEntry(U("Deu"), list, 2, true, true), 1);
  EXPECT_EQ(FindListEntry(U("deu"), list, 2, true, true), -1);
  EXPECT_EQ(FindListEntry(U("x"), list, 0, false, false), -1);
}

TEST_F(BaseUtils2ListTest, ResolveListKey) {
  QString key = U(" d ");
  // On success the index is returned and the key is replaced by the list's own key, so " d "
  // becomes "D".
  EXPECT_EQ(ResolveListKey(key, list, false, true, false), 1);
  EXPECT_EQ(key, U("D"));
  key = U("mathe");  // no key: found by part of the row, replaced by the key
  // With the last flag true, "mathe" is not found and is only upper-cased. With it false, "athe"
  // is found by part in row 0 and becomes "M".
  EXPECT_EQ(ResolveListKey(key, list, false, true, true), -1);
  EXPECT_EQ(key, U("MATHE"));
  key = U("athe");
  EXPECT_EQ(ResolveListKey(key, list, false, true, false), 0);
  EXPECT_EQ(key, U("M"));
  key = U("  ");
  // A blank key gives -2 when the fourth argument is true, and -1 otherwise.
  EXPECT_EQ(ResolveListKey(key, list, false, true, false), -2);
  key = U("  ");
  EXPECT_EQ(ResolveListKey(key, list, false, false, false), -1);
  key = U("d");
  EXPECT_EQ(ResolveListKey(key, QStringList(), false, true, false), -1);

  key = QString();
  EXPECT_TRUE(IsListKeyValid(key, list, false, false));  // empty counts as valid
  key = U("zz");
  EXPECT_FALSE(IsListKeyValid(key, list, false, false));
  key = U("e");
  // IsListKeyValid also rewrites the key to the list's case.
  EXPECT_TRUE(IsListKeyValid(key, list, false, false));
  EXPECT_EQ(key, U("E"));
}

TEST_F(BaseUtils2ListTest, GetListValue) {
  // The key is matched ignoring case, and the value is everything after the first separator,
  // including any further separators.
  EXPECT_EQ(GetListValue(U("m"), list), U("Mathematik"));
  EXPECT_EQ(GetListValue(U("D"), list), U("Deutsch") + sep + U("Sprache"));
  EXPECT_EQ(GetListValue(U("E"), list), QString());
  EXPECT_EQ(GetListValue(U("X"), list), QString());
}

TEST(BaseUtils2Text, ConditionalsAndMemory) {
  EXPECT_EQ(IifStr(true, U("a"), U("b")), U("a"));
  EXPECT_EQ(IifInt(false, 1, 2), 2);
  const char a[] = "abcd";
  const char b[] = "abXd";
  // The arrays first differ at index 2, so only a length beyond 2 shows the difference.
  EXPECT_TRUE(MemDiffers(a, b, 4));
  EXPECT_FALSE(MemDiffers(a, b, 2));
  EXPECT_FALSE(MemDiffers(a, b, 0));
}

// --- RTF ---------------------------------------------------------------

TEST(BaseUtils2Text, RtfToTextDropsFontTableAndRestoresUmlauts) {
  // The font table group leaves no text, and each \' escape becomes one character.
  EXPECT_EQ(RtfToText(U("{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}\\f0 Gr\\'fc\\'dfe}")), U("Grüße"));
  EXPECT_EQ(RtfToText(U("{\\rtf1 \\'c4\\'d6\\'dc\\'e4\\'f6}")), U("ÄÖÜäö"));
}

TEST(BaseUtils2Text, RtfToTextOfAWordProcessorRemark) {
  const QString rtf =
      U("{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1031{\\fonttbl{\\f0\\fnil\\fcharset0 "
        "Calibri;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\f0\\fs22 Wahl \\b nicht\\b0  m\\'f6glich\\par\r\n"
        "Kurs\\'a0{\\cf1 Physik}\\par\r\n"
        "}\r\n");
  // Control words end where their letters and digits end; destination
  // groups and tables leave no text; every line break and brace is a blank.
  const QString text = RtfToText(rtf);
  EXPECT_FALSE(text.contains(U("Riched"))) << text.toStdString();
  EXPECT_FALSE(text.contains(U("Calibri")));
  EXPECT_FALSE(text.contains(QLatin1Char('\\')));
  EXPECT_TRUE(text.startsWith(U("Wahl nicht möglich"))) << text.toStdString();
  // The \'a0 escape becomes a non-breaking space, and the opening brace before \cf1 adds the blank
  // after it.
  EXPECT_TRUE(text.endsWith(U("Kurs\u00A0 Physik"))) << text.toStdString();
}

TEST(BaseUtils2Text, RtfToTextEdgeCases) {
  EXPECT_EQ(RtfToText(QString()), QString());
  EXPECT_EQ(RtfToText(U("  ")), QString());
  // An RTF text without any text content gives a single blank, while an empty or blank input gives
  // an empty text.
  EXPECT_EQ(RtfToText(U("{\\rtf1\\ansi}")), U(" "));  // no text at all: one blank
  // A ';' outside the tables also turns into a blank.
  EXPECT_EQ(RtfToText(U("{\\rtf1 a;b}")), U("a b"));
  // A control word closed by a brace does not swallow the next word.
  EXPECT_EQ(RtfToText(U("{\\rtf1 {\\b fett}\\b0}weiter")), U("fett  weiter"));
  // The blank after \par ends the control word and is consumed, so only one blank remains between
  // the lines.
  EXPECT_EQ(RtfToText(U("{\\rtf1 Zeile1\\par Zeile2}")), U("Zeile1 Zeile2"));
}

}  // namespace
