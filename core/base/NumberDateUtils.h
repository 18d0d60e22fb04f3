#pragma once
// Numbers in texts, settings and SQL, and the date and time texts of
// protocols and school years. A text that is no number gives the caller's
// default, never an error and never a number read from part of the text.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QtGlobal>

// --- locale and clock ---------------------------------------------------
// Decimal separator and date/time formats come from this locale; by default
// German (Germany), whatever the system locale. An explicit one stays until
// reset.
void SetUtilsLocale(const QLocale& locale);
void ResetUtilsLocale();
QLocale UtilsLocale();
QString DecimalSeparator();

// "Now" of every date routine. A valid value freezes the clock (tests); an
// invalid one returns to the system clock.
void SetNowForTests(const QDateTime& now);
QDateTime NowDateTime();
QDate TodayDate();
// NowDateTime as the tables store a change time ("yyyy-MM-dd hh:mm:ss").
// The text is made once per second: a bulk write stamps thousands of rows
// within the same one.
QString NowStampText();

// While it lives, "now" is the moment it was made: an operation over many
// rows reads the clock once, and its rows and protocol lines carry one
// time. A clock frozen already (tests, an outer operation) stays as it is.
class OperationTime {
 public:
  OperationTime();
  ~OperationTime();
  OperationTime(const OperationTime&) = delete;
  OperationTime& operator=(const OperationTime&) = delete;

 private:
  bool m_froze = false;
};

// The local formats: short date with a four-digit year, long time without
// a time zone, and both joined by a blank. A stored date or date-time shown
// or printed for people goes through kib::GermanDateText
// (platform/DateText.h), which the grids use as well.
QString ShortDateFormat();
QString LongTimeFormat();
QString DateTimeToText(const QDateTime& dateTime);
// Accepts date + long time, date + "hh:mm" and a date alone; invalid when
// the text is none of these.
QDateTime TextToDateTime(const QString& text);

// --- numbers -----------------------------------------------------------
QString Int64ToStr(qint64 value);
QString Int64ToStrEmpty0(qint64 value);
QString Int64ToStrEmptyIf(qint64 value, qint64 emptyValue);
// Leading blanks and a sign are allowed; anything else that is not a digit
// (or an overflow) gives the default.
qint64 StrToInt64Default(const QString& text, qint64 defaultValue);
// Fixed notation with `digits` decimals after rounding to `precision`
// significant digits; magnitudes below 1e-13 are written as 0.
QString FloatToFixedStr(int precision, int digits, double value);
QString NormalizeNumberText(const QString& text);
double StrToFloatNorm(const QString& text);
// Decimal hours count at one decimal, as the course dialogs show them: a
// value read back from a server as 1.4999... is still 1.5. Tenths is the
// value in tenths, halves away from zero; two values are equal at one
// decimal exactly when their tenths are, so a key built from Tenths matches
// where EqualAtOneDecimal does.
qint64 Tenths(double value);
bool EqualAtOneDecimal(double a, double b);

// --- dates and times ---------------------------------------------------
QString GetDateStr();
QString GetTimeStr(bool shortForm);
// Both texts packed into the 32-bit file date-time (2-second steps, years
// 1980-2107, else 0); a minus b, or a alone when b is empty.
qint64 DateTextDiff(const QString& a, const QString& b);
bool IsDateTextLater(const QString& a, const QString& b);
quint32 PackFileDateTime(const QDateTime& dateTime);
QString DateYMDToDMY(const QString& text);
// First calendar year of the current school year (it begins on 1 August).
int GetAktSchuljahr();
QString GetSchuljahrText(int year);
