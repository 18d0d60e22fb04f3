/*
 * Keeps a process-wide locale override and a frozen clock behind one mutex, and builds the number
 * and date texts on top of them. Every separator and format comes from UtilsLocale and every "now"
 * from NowDateTime, so tests and OperationTime change both in one place. Integer parsing is exact
 * and checks for overflow. Float formatting rounds the decimal digit string itself. Date texts are
 * compared through their packed 32-bit form, and the school-year helpers count from August.
 */
#include "core/base/NumberDateUtils.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

#include "core/base/TextUtils.h"

namespace {

// Function-local statics are built on first use, so the state exists before any other static
// object calls these routines.
QMutex& StateMutex() {
  static QMutex mutex;
  return mutex;
}
std::optional<QLocale>& LocaleOverride() {
  static std::optional<QLocale> locale;
  return locale;
}
QDateTime& FrozenNow() {
  static QDateTime now;
  return now;
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

void SetUtilsLocale(const QLocale& locale) {
  QMutexLocker lock(&StateMutex());
  LocaleOverride() = locale;
}

void ResetUtilsLocale() {
  QMutexLocker lock(&StateMutex());
  LocaleOverride().reset();
}

QLocale UtilsLocale() {
  QMutexLocker lock(&StateMutex());
  // German whatever the system locale: the texts the program builds are.
  return LocaleOverride().value_or(QLocale(QLocale::German, QLocale::Germany));
}

QString DecimalSeparator() { return UtilsLocale().decimalPoint(); }

void SetNowForTests(const QDateTime& now) {
  QMutexLocker lock(&StateMutex());
  FrozenNow() = now;
}

QDateTime NowDateTime() {
  {
    QMutexLocker lock(&StateMutex());
    if (FrozenNow().isValid()) return FrozenNow();
  }
  return QDateTime::currentDateTime();
}

QDate TodayDate() { return NowDateTime().date(); }

QString NowStampText() {
  const QDateTime now = NowDateTime();
  const QDate date = now.date();
  const int second = now.time().msecsSinceStartOfDay() / 1000;
  // A per-thread cache needs no lock: the text is rebuilt only when the date or the second
  // changes, so calls at 10:20:31.2 and 10:20:31.9 share one string.
  thread_local QDate stampDate;
  thread_local int stampSecond = -1;
  thread_local QString stamp;
  if (date != stampDate || second != stampSecond) {
    stamp = now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    stampDate = date;
    stampSecond = second;
  }
  return stamp;
}

OperationTime::OperationTime() {
  QMutexLocker lock(&StateMutex());
  // An outer OperationTime or a test already froze the clock; m_froze stays false, so this
  // object's destructor leaves that value alone.
  if (FrozenNow().isValid()) return;
  FrozenNow() = QDateTime::currentDateTime();
  m_froze = true;
}

OperationTime::~OperationTime() {
  if (!m_froze) return;
  QMutexLocker lock(&StateMutex());
  FrozenNow() = QDateTime();
}

QString ShortDateFormat() {
  QString format = UtilsLocale().dateFormat(QLocale::ShortFormat);
  // Dates in protocols and file lists always carry the full year.
  if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return format;
}

QString LongTimeFormat() {
  QString format = UtilsLocale().timeFormat(QLocale::LongFormat);
  // Removes a time-zone token and the blanks before it, so a format such as "HH:mm:ss t" becomes
  // "HH:mm:ss".
  static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
  format.remove(zone);
  return format.trimmed();
}

QString DateTimeToText(const QDateTime& dateTime) {
  if (!dateTime.isValid()) return QString();
  return UtilsLocale().toString(dateTime, ShortDateFormat() + QLatin1Char(' ') + LongTimeFormat());
}

QDateTime TextToDateTime(const QString& text) {
  const QString t = TrimText(text);
  if (t.isEmpty()) return QDateTime();
  const QLocale locale = UtilsLocale();
  const QString date = ShortDateFormat();
  // The long time format is tried first, then explicit 24-hour forms with and without seconds; a
  // date alone yields midnight.
  for (const QString& format : {date + QLatin1Char(' ') + LongTimeFormat(), date + QLatin1String(" HH:mm:ss"),
                                date + QLatin1String(" HH:mm")}) {
    const QDateTime dt = locale.toDateTime(t, format);
    if (dt.isValid()) return dt;
  }
  const QDate d = locale.toDate(t, date);
  return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

QString Int64ToStr(qint64 value) { return QString::number(value); }

QString Int64ToStrEmpty0(qint64 value) { return value == 0 ? QString() : QString::number(value); }

QString Int64ToStrEmptyIf(qint64 value, qint64 emptyValue) {
  return value == emptyValue ? QString() : QString::number(value);
}

qint64 StrToInt64Default(const QString& text, qint64 defaultValue) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && text.at(i).unicode() <= 0x20 && text.at(i).unicode() != 0) ++i;
  bool negative = false;
  if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
    negative = text.at(i) == QLatin1Char('-');
    ++i;
  }
  if (i >= n) return defaultValue;
  // Accumulate towards the negative side, which holds one value more.
  qint64 value = 0;
  constexpr qint64 kMin = std::numeric_limits<qint64>::min();
  for (; i < n; ++i) {
    const QChar c = text.at(i);
    if (!IsDigit(c)) return defaultValue;
    const int digit = c.unicode() - '0';
    // The bound is checked before each step. After -922337203685477580, digit 9 meets the bound
    // (kMin + 9) / 10 = -922337203685477579 and gives the default. Digit 8 passes and lands
    // exactly on kMin.
    if (value < (kMin + digit) / 10) return defaultValue;
    value = value * 10 - digit;
  }
  if (!negative) {
    // kMin has no positive counterpart: "9223372036854775808" gives the default, while
    // "-9223372036854775808" gives kMin.
    if (value == kMin) return defaultValue;
    value = -value;
  }
  return value;
}

// llround rounds halves away from zero: 1.4999999 gives 15, and -0.25 gives -3.
qint64 Tenths(double value) { return std::llround(value * 10.0); }

bool EqualAtOneDecimal(double a, double b) { return Tenths(a) == Tenths(b); }

QString FloatToFixedStr(int precision, int digits, double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  precision = qBound(1, precision, 17);
  digits = qBound(0, digits, 18);
  if (std::fabs(value) < 1e-13) value = 0.0;
  const QString ds = DecimalSeparator();
  // The decimal digits rounded to the precision first, then to the
  // decimals, halves away from zero: 1.005 with two decimals is 1.01.
  const QString sci = QString::number(std::fabs(value), 'e', precision - 1);
  const qsizetype ePos = sci.indexOf(QLatin1Char('e'));
  QString mantissa = sci.left(ePos);
  mantissa.remove(QLatin1Char('.'));
  // The exponent of the normalised form decides the notation. With precision 3, the value 12345
  // gives "1.23e+04" and exponent 4. Its 5 integer digits exceed 3, so the result is "1,23E+04".
  const int exponent = sci.mid(ePos + 1).toInt();
  if (value != 0.0 && exponent + 1 > precision) {
    // More integer digits than the precision holds: scientific notation.
    QString text = QString::number(value, 'E', precision - 1);
    text.replace(QLatin1Char('.'), ds);
    return text;
  }
  // kept: round(|value| * 10^digits) as a digit string.
  const int keep = exponent + 1 + digits;
  QString kept;
  if (keep >= 0) {
    if (keep >= mantissa.size()) {
      kept = mantissa + QString(keep - mantissa.size(), QLatin1Char('0'));
    } else {
      kept = mantissa.left(keep);
      // Rounding works on the digit string. For 9.96 with one decimal and precision 15, kept is
      // "99". The next digit, 6, carries through both nines, giving "00" plus a leading 1, so kept
      // becomes "100" and the text "10,0".
      if (mantissa.at(keep) >= QLatin1Char('5')) {
        qsizetype i = keep - 1;
        while (i >= 0 && kept.at(i) == QLatin1Char('9')) kept[i--] = QLatin1Char('0');
        if (i < 0)
          kept.prepend(QLatin1Char('1'));
        else
          kept[i] = QChar(kept.at(i).unicode() + 1);
      }
    }
  }
  // A value below the last decimal leaves kept empty or short. Padding to digits + 1 puts at least
  // "0" before the separator: 0.0004 with two decimals becomes "000", then "0,00". With keep 0,
  // 0.006 still rounds up to "0,01".
  if (kept.size() < digits + 1) kept.prepend(QString(digits + 1 - kept.size(), QLatin1Char('0')));
  QString whole = kept.left(kept.size() - digits);
  while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
  // A value that rounds to all zeros loses its sign, so -0.0004 is written "0,00".
  const bool nonZero = kept.contains(QRegularExpression(QStringLiteral("[1-9]")));
  QString text = (value < 0 && nonZero) ? QStringLiteral("-") + whole : whole;
  if (digits > 0) text += ds + kept.right(digits);
  return text;
}

QString NormalizeNumberText(const QString& text) {
  if (text.isEmpty()) return QString();
  const QString ds = DecimalSeparator();
  const QString other = ds == QLatin1String(",") ? QStringLiteral(".") : QStringLiteral(",");
  QString s = text;
  // Every "$" is removed, then leading blanks and plus signs. A minus is remembered, and every
  // blank, plus and minus after it is dropped, so "- 5" and "--5" both give "-5".
  s.remove(QLatin1Char('$'));
  const auto stripLeading = [&s](QStringView chars) {
    qsizetype i = 0;
    while (i < s.size() && chars.contains(s.at(i))) ++i;
    s.remove(0, i);
  };
  stripLeading(u" +");
  bool negative = false;
  if (s.startsWith(QLatin1Char('-'))) {
    stripLeading(u" +-");
    if (s.isEmpty()) return QString();
    negative = true;
  }
  // With both signs present the other one groups thousands ("1.234,5").
  if (s.contains(ds) && s.contains(other))
    s.remove(other);
  else
    s.replace(other, ds);
  if (s.isEmpty()) return QString();
  if (s.startsWith(ds)) s.prepend(QLatin1Char('0'));
  if (negative) s.prepend(QLatin1Char('-'));
  // Everything from the first blank on is dropped: "-12.5 kg" with a comma separator becomes
  // "-12,5 kg", then "-12,5".
  const qsizetype blank = s.indexOf(QLatin1Char(' '));
  if (blank >= 0) s.truncate(blank);
  // Keeps the longest leading run of digits and separators, with a minus only in front. "12,5x3"
  // ends as "12,5", and a trailing separator is chopped, so "7," gives "7".
  qsizetype keep = 0;
  while (keep < s.size()) {
    const QChar c = s.at(keep);
    const bool ok = IsDigit(c) || QStringView(s).mid(keep).startsWith(ds) || (keep == 0 && c == QLatin1Char('-'));
    if (!ok) break;
    keep += QStringView(s).mid(keep).startsWith(ds) ? ds.size() : 1;
  }
  s.truncate(keep);
  if (s.endsWith(ds)) s.chop(ds.size());
  return s;
}

double StrToFloatNorm(const QString& text) {
  QString s = NormalizeNumberText(text);
  const QString ds = DecimalSeparator();
  if (ds != QLatin1String(".")) s.replace(ds, QLatin1String("."));
  // Two separators survive normalising ("1,2,3") but fail this pattern, so such a text gives 0.0
  // rather than a part of it; an empty result gives 0.0 too.
  static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
  if (!number.match(s).hasMatch()) return 0.0;
  bool ok = false;
  const double value = s.toDouble(&ok);
  return ok ? value : 0.0;
}

QString GetDateStr() { return UtilsLocale().toString(TodayDate(), ShortDateFormat()); }

QString GetTimeStr(bool shortForm) {
  const QTime now = NowDateTime().time();
  return shortForm ? now.toString(QStringLiteral("HH:mm")) : UtilsLocale().toString(now, LongTimeFormat());
}

quint32 PackFileDateTime(const QDateTime& dateTime) {
  if (!dateTime.isValid()) return 0;
  const QDate d = dateTime.date();
  const QTime t = dateTime.time();
  // The year offset has seven bits, so only 1980 to 2107 fit. Seconds are stored halved, so
  // 10:20:31 and 10:20:30 pack alike.
  if (d.year() < 1980 || d.year() > 2107) return 0;
  return (quint32(d.year() - 1980) << 25) | (quint32(d.month()) << 21) | (quint32(d.day()) << 16) |
         (quint32(t.hour()) << 11) | (quint32(t.minute()) << 5) | quint32(t.second() / 2);
}

qint64 DateTextDiff(const QString& a, const QString& b) {
  // Unsigned packing in 64 bits: dates from 2044 on set the top bit and
  // must not turn negative.
  const qint64 packedA = PackFileDateTime(TextToDateTime(a));
  // A text that does not parse packs as 0, so it counts as earlier than any valid date-time from
  // 1980 on.
  if (b.isEmpty()) return packedA;
  return packedA - qint64(PackFileDateTime(TextToDateTime(b)));
}

bool IsDateTextLater(const QString& a, const QString& b) { return DateTextDiff(a, b) > 0; }

QString DateYMDToDMY(const QString& text) {
  const QString dot = QStringLiteral(".");
  const qint64 month = StrToInt64Default(GetTokenNr(2, dot, text), 0);
  const qint64 day = StrToInt64Default(GetTokenNr(3, dot, text), 0);
  // Only month and day are checked: when the second and third dot-separated parts are no valid
  // month and day, the text comes back unchanged. "2024.3.5" becomes "05.03.2024".
  if (month < 1 || month > 12 || day < 1 || day > 31) return text;
  const qint64 year = StrToInt64Default(GetTokenNr(1, dot, text), 0);
  return QStringLiteral("%1.%2.%3").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(year);
}

int GetAktSchuljahr() {
  const QDate today = TodayDate();
  // Through July the school year began the previous August: 31 July 2024 gives 2023, and 1 August
  // 2024 gives 2024.
  return today.month() <= 7 ? today.year() - 1 : today.year();
}

// The second part is year minus 1999, unpadded: 2023 gives "2023/24".
QString GetSchuljahrText(int year) { return QString::number(year) + QLatin1Char('/') + QString::number(year - 1999); }
