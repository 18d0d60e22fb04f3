/*
 * Checks the helpers from TextUtils that depend on locale and clock: cleaning and parsing number
 * texts, integer and fixed-point formatting, comparing at one decimal, school years, date texts
 * and packed file times. The fixture BaseUtils2Dates puts the helpers on the German locale before
 * each test. After each test it resets the locale and clears the fixed clock, so a test may switch
 * to English or call FixNow freely. Most tests loop over case arrays and stream the inputs into
 * each failure message.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/base/TextUtils.h"

namespace {

const QLocale kGerman(QLocale::German, QLocale::Germany);
const QLocale kEnglish(QLocale::English, QLocale::UnitedKingdom);

// Every test fixes locale and clock and gives both back afterwards.
class BaseUtils2Dates : public ::testing::Test {
 protected:
  // German is the default, so cases that do not switch expect ',' as decimal separator and
  // dd.MM.yyyy dates.
  void SetUp() override { SetUtilsLocale(kGerman); }
  void TearDown() override {
    ResetUtilsLocale();
    SetNowForTests(QDateTime());
  }
  // The time of day defaults to noon, so a date alone stays far from any midnight boundary.
  static void FixNow(int y, int m, int d, int hh = 12, int mm = 0, int ss = 0) {
    SetNowForTests(QDateTime(QDate(y, m, d), QTime(hh, mm, ss)));
  }
};

// ds is the decimal separator the case's locale must give, text is the input and normal is the
// expected result.
struct NormCase {
  const char* ds;
  const char* text;
  const char* normal;
};

TEST_F(BaseUtils2Dates, NormalizeNumberText) {
  // When the locale's separator is present, the other one is dropped as a thousands mark
  // ("1.234,5" gives "1234,5"). When it is absent, the other one becomes the decimal separator
  // ("1.2.3" gives "1,2,3"). Currency and letters go, as does a trailing separator. A leading
  // separator gains a 0, and a second minus ends the number ("3-4" gives "3").
  const NormCase cases[] = {
      {",", "$ 12.5", "12,5"},
      {",", "-,5", "-0,5"},
      {",", "12,50 EUR", "12,50"},
      {",", "3-4", "3"},
      {",", "7,", "7"},
      {",", "1.234,5", "1234,5"},
      {",", "", ""},
      {",", "-", ""},
      {",", "+ 5", "5"},
      {",", "abc", ""},
      {",", " - 3,5", "-3,5"},
      {",", "--2", "-2"},
      {",", ",5", "0,5"},
      {",", "12", "12"},
      {",", "1.2.3", "1,2,3"},
      {".", "12,5", "12.5"},
      {".", "1,234.5", "1234.5"},
      {".", "-.5", "-0.5"},
      {".", "7.", "7"},
      {".", "$3.50 USD", "3.50"},
      {".", "+-,25", "-0.25"},
  };
  for (const auto& c : cases) {
    SetUtilsLocale(QString::fromLatin1(c.ds) == QLatin1String(",") ? kGerman : kEnglish);
    // ASSERT stops the test if the locale does not give this separator, because every expectation
    // after it would then compare against the wrong one.
    ASSERT_EQ(DecimalSeparator(), U(c.ds));
    EXPECT_EQ(NormalizeNumberText(U(c.text)), U(c.normal)) << "ds " << c.ds << ": " << c.text;
  }
}

TEST_F(BaseUtils2Dates, StrToFloatNormReadsThousandsAndGivesZeroForNoNumber) {
  EXPECT_DOUBLE_EQ(StrToFloatNorm(U("1.234,5")), 1234.5);
  EXPECT_DOUBLE_EQ(StrToFloatNorm(U("12,50 EUR")), 12.5);
  EXPECT_DOUBLE_EQ(StrToFloatNorm(U("-,5")), -0.5);
  EXPECT_DOUBLE_EQ(StrToFloatNorm(U("abc")), 0.0);
  // NormalizeNumberText turns this into "1,2,3", which is no number, so the result is 0.
  EXPECT_DOUBLE_EQ(StrToFloatNorm(U("1.2.3")), 0.0);  // not read as 1.2
  SetUtilsLocale(kEnglish);
  EXPECT_DOUBLE_EQ(StrToFloatNorm(U("1,234.5")), 1234.5);
  // Under English "2,5" holds no '.', so the comma is taken as the decimal separator.
  EXPECT_DOUBLE_EQ(StrToFloatNorm(U("2,5")), 2.5);
}

TEST_F(BaseUtils2Dates, StrToInt64Default) {
  // The maximum and minimum must parse exactly, and one step past either gives the default.
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  struct Case {
    const char* text;
    qint64 def;
    qint64 value;
  } cases[] = {
      {"5a", -1, -1},
      {"abc", 0, 0},
      {"  42", 0, 42},
      {"-17", 0, -17},
      {"+8", 0, 8},
      {"", 7, 7},
      {"42 ", -1, -1},
      {"-", 3, 3},
      {"1.0", -1, -1},
      {"9223372036854775807", 0, kMax},
      {"9223372036854775808", -1, -1},
      {"-9223372036854775808", 0, kMin},
      {"-9223372036854775809", 5, 5},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToInt64Default(U(c.text), c.def), c.value) << c.text;
}

TEST_F(BaseUtils2Dates, IntegerTexts) {
  EXPECT_EQ(Int64ToStr(-5), U("-5"));
  EXPECT_EQ(Int64ToStr(1234567890123LL), U("1234567890123"));
  // Zero gives a null QString, not "0", and Int64ToStrEmptyIf does the same for whatever value it
  // gets second.
  EXPECT_EQ(Int64ToStrEmpty0(0), QString());
  EXPECT_EQ(Int64ToStrEmpty0(3), U("3"));
  EXPECT_EQ(Int64ToStrEmptyIf(-1, -1), QString());
  EXPECT_EQ(Int64ToStrEmptyIf(0, -1), U("0"));
}

TEST_F(BaseUtils2Dates, FloatToFixedStr) {
  struct Case {
    int precision;
    int digits;
    double value;
    const char* german;
  } cases[] = {
      {15, 2, 1e-14, "0,00"},    {15, 2, -1e-14, "0,00"},  {15, 2, 1234.567, "1234,57"},
      {3, 4, 1.23456, "1,2300"}, {15, 2, 1.005, "1,01"},   {15, 0, 2.5, "3"},
      {15, 2, -0.004, "0,00"},   {15, 2, -0.005, "-0,01"}, {15, 1, 99.96, "100,0"},
      {15, 3, 0.0005, "0,001"},  {15, 0, 0.4, "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FloatToFixedStr(c.precision, c.digits, c.value), U(c.german))
        << c.precision << "/" << c.digits << " " << c.value;
  SetUtilsLocale(kEnglish);
  EXPECT_EQ(FloatToFixedStr(15, 2, 1234.567), U("1234.57"));
}

// Hours read back from a server carry binary noise; what the dialogs show
// (one decimal) decides whether two values are the same.
TEST(OneDecimal, ValuesCompareAsTheirTenths) {
  const struct {
    double a;
    double b;
    qint64 tenthsOfA;
    bool equal;
  } cases[] = {
      {1.4999999999, 1.5, 15, true}, {1.44, 1.46, 14, false}, {1.25, 1.3, 13, true}, {-0.25, -0.3, -3, true},
      {0.04, 0.0, 0, true},          {0.05, 0.0, 1, false},   {2.0, 2.1, 20, false}, {27.5, 27.54, 275, true},
  };
  // 1.25 gives 13 and -0.25 gives -3, so halves round away from zero. Both argument orders are
  // checked because equality must not depend on order.
  for (const auto& c : cases) {
    EXPECT_EQ(Tenths(c.a), c.tenthsOfA) << c.a;
    EXPECT_EQ(EqualAtOneDecimal(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(EqualAtOneDecimal(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

TEST_F(BaseUtils2Dates, SchoolYear) {
  // The second year is written by its last two digits without a leading zero, so 2006 gives "6".
  EXPECT_EQ(GetSchuljahrText(2019), U("2019/20"));
  EXPECT_EQ(GetSchuljahrText(2005), U("2005/6"));
  // The school year changes at the start of 1 August; until then the previous calendar year is
  // returned.
  FixNow(2020, 7, 31, 23, 59, 59);
  EXPECT_EQ(GetAktSchuljahr(), 2019);
  FixNow(2020, 8, 1, 0, 0, 0);
  EXPECT_EQ(GetAktSchuljahr(), 2020);
  FixNow(2021, 1, 15);
  EXPECT_EQ(GetAktSchuljahr(), 2020);
}

TEST_F(BaseUtils2Dates, DateYMDToDMY) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"2020.2.3", "03.02.2020"},   {"2020.13.3", "2020.13.3"}, {"2020.0.3", "2020.0.3"}, {"2020.12.31", "31.12.2020"},
      {"2020.02.32", "2020.02.32"}, {"2020.2", "2020.2"},       {"abc", "abc"},           {"2020.x.3", "2020.x.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateYMDToDMY(U(c.in)), U(c.out)) << c.in;
}

TEST_F(BaseUtils2Dates, DateAndTimeTextsFollowTheClockAndLocale) {
  FixNow(2020, 2, 3, 14, 5, 9);
  EXPECT_EQ(GetDateStr(), U("03.02.2020"));
  EXPECT_EQ(GetTimeStr(true), U("14:05"));
  EXPECT_EQ(GetTimeStr(false), U("14:05:09"));
  const QDateTime when(QDate(2021, 11, 30), QTime(8, 7, 6));
  EXPECT_EQ(DateTimeToText(when), U("30.11.2021 08:07:06"));
  EXPECT_EQ(TextToDateTime(DateTimeToText(when)), when);
  // The seconds, or the whole time part, may be missing, and missing parts read as zero.
  EXPECT_EQ(TextToDateTime(U("30.11.2021 08:07")), QDateTime(QDate(2021, 11, 30), QTime(8, 7)));
  EXPECT_EQ(TextToDateTime(U("30.11.2021")), QDateTime(QDate(2021, 11, 30), QTime(0, 0)));
  EXPECT_FALSE(TextToDateTime(U("gestern")).isValid());
  SetUtilsLocale(kEnglish);
  // The round trip also holds under English, so date texts do not depend on the locale that is
  // set.
  EXPECT_EQ(TextToDateTime(DateTimeToText(when)), when);
}

// The texts the program builds are German also when the system's locale is
// the C locale (a server's, a fresh account's).
TEST_F(BaseUtils2Dates, TextsAreGermanUnderTheCLocale) {
  // The default locale is saved here and restored at the end. Because EXPECT does not stop the
  // test, the restore is reached even when a check fails.
  const QLocale previous;
  QLocale::setDefault(QLocale::c());
  // Called after setDefault so the helpers pick up the C locale instead of keeping German from
  // SetUp.
  ResetUtilsLocale();
  FixNow(2026, 12, 13, 9, 5, 7);
  EXPECT_EQ(GetDateStr(), U("13.12.2026"));
  EXPECT_EQ(GetTimeStr(false), U("09:05:07"));
  EXPECT_EQ(DateTimeToText(NowDateTime()), U("13.12.2026 09:05:07"));
  EXPECT_EQ(DecimalSeparator(), U(","));
  EXPECT_EQ(FloatToFixedStr(15, 2, 2.5), U("2,50"));
  QLocale::setDefault(previous);
}

TEST_F(BaseUtils2Dates, DateTextDiffUsesPackedFileTimes) {
  const QString t0 = U("01.01.2020 10:00:00");
  // Two-second steps: one second apart is no difference.
  EXPECT_EQ(DateTextDiff(U("01.01.2020 10:00:01"), t0), 0);
  EXPECT_FALSE(IsDateTextLater(U("01.01.2020 10:00:01"), t0));
  // Differences are counted in two-second units, so two seconds apart gives 1.
  EXPECT_EQ(DateTextDiff(U("01.01.2020 10:00:02"), t0), 1);
  EXPECT_TRUE(IsDateTextLater(U("01.01.2020 10:00:02"), t0));
  EXPECT_LT(DateTextDiff(t0, U("02.01.2020 10:00:00")), 0);
  // An empty text packs to 0, so the difference is t0's own packed value, taken as qint64.
  EXPECT_EQ(DateTextDiff(t0, QString()), qint64(PackFileDateTime(QDateTime(QDate(2020, 1, 1), QTime(10, 0)))));
  // A missing target (empty text) is always older.
  EXPECT_TRUE(IsDateTextLater(t0, QString()));
  // Outside 1980..2107 the packed form is 0.
  EXPECT_EQ(PackFileDateTime(QDateTime(QDate(1979, 12, 31), QTime(23, 59))), 0u);
  EXPECT_EQ(PackFileDateTime(QDateTime(QDate(2108, 1, 1), QTime(0, 0))), 0u);
  // From 2044 on the top bit is set; such dates are still later.
  EXPECT_TRUE(IsDateTextLater(U("01.01.2050 00:00:00"), t0));
  EXPECT_FALSE(IsDateTextLater(t0, U("01.01.2050 00:00:00")));
}

}  // namespace
