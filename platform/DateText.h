#pragma once
// Dates as people read them. Whatever the locale, a date shown or printed
// is "dd.MM.yyyy" and a moment "dd.MM.yyyy hh:mm:ss". The stored forms stay
// as they are: the database keeps ISO text ("yyyy-MM-dd hh:mm:ss"), the
// Zenrol copy may hold German dates, and files other programs read keep
// their own formats; only the text for people goes through here.

#include <QDateTime>
#include <QString>

namespace kib {

// What a date text stands for: a date alone (hasTime false, moment at
// midnight) or a date with its time of day, as written (the moment is in
// UTC, no time zone is applied). Invalid for any other text.
struct DateTextValue {
  QDateTime moment;
  bool hasTime = false;
  bool isValid() const { return moment.isValid(); }
};

// Reads the stored and the shown forms: ISO "yyyy-MM-dd", optionally
// followed by "T" or a blank and "hh:mm", "hh:mm:ss" or "hh:mm:ss.zzz";
// German "d.M.yyyy", optionally followed by a blank and "h:mm" or
// "h:mm:ss". Blanks around the text do not count; anything else (a
// two-digit year, a time zone, a day that does not exist) is no date.
DateTextValue ReadDateText(const QString& text);

enum class DateTextForm {
  AsStored,  // a date stays a date, a moment keeps its time
  DateOnly,  // the date alone, also of a moment (birth dates kept as date-times)
};

// A stored date or date-time as people read it: "dd.MM.yyyy" or
// "dd.MM.yyyy hh:mm:ss" (milliseconds dropped). Empty stays empty and a
// text that is no date stays exactly as it is, so nothing is ever lost
// from the view.
QString GermanDateText(const QString& stored, DateTextForm form = DateTextForm::AsStored);

}  // namespace kib
