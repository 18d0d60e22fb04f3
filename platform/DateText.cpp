#include "platform/DateText.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace kib {

namespace {

// Digits are ASCII only: QRegularExpression's \d would also take other
// scripts' digits, which toInt() does not read.
const QRegularExpression& IsoPattern() {
  static const QRegularExpression re(
      u"^([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:\\.[0-9]{1,9})?)?)?$"_s);
  return re;
}

const QRegularExpression& GermanPattern() {
  static const QRegularExpression re(
      u"^([0-9]{1,2})\\.([0-9]{1,2})\\.([0-9]{4})(?: ([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?)?$"_s);
  return re;
}

// The moment is kept in UTC: a wall time is read as written, and one that
// a change to summer time skips locally is still a valid moment.
DateTextValue FromParts(const QRegularExpressionMatch& m, int year, int month, int day) {
  const QDate date(m.captured(year).toInt(), m.captured(month).toInt(), m.captured(day).toInt());
  if (!date.isValid()) return {};
  DateTextValue v;
  if (m.captured(4).isEmpty()) {
    v.moment = QDateTime(date, QTime(0, 0), Qt::UTC);
    return v;
  }
  const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (!time.isValid()) return {};
  v.moment = QDateTime(date, time, Qt::UTC);
  v.hasTime = true;
  return v;
}

}  // namespace

DateTextValue ReadDateText(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return {};
  if (const QRegularExpressionMatch m = IsoPattern().match(t); m.hasMatch()) return FromParts(m, 1, 2, 3);
  if (const QRegularExpressionMatch m = GermanPattern().match(t); m.hasMatch()) return FromParts(m, 3, 2, 1);
  return {};
}

QString GermanDateText(const QString& stored, DateTextForm form) {
  const DateTextValue v = ReadDateText(stored);
  if (!v.isValid()) return stored;
  // Fixed patterns, never the locale's: under "C" or English the month
  // would come first or the year shrink to two digits.
  if (!v.hasTime || form == DateTextForm::DateOnly) return v.moment.date().toString(u"dd.MM.yyyy"_s);
  return v.moment.toString(u"dd.MM.yyyy hh:mm:ss"_s);
}

}  // namespace kib
