#include <gtest/gtest.h>

#include <QLocale>
#include <ctime>

#include "platform/DateText.h"

using kib::DateTextForm;
using kib::GermanDateText;
using kib::ReadDateText;
using namespace Qt::Literals::StringLiterals;

namespace {

// The default locale of the process, put back however the test ends.
class DefaultLocale {
 public:
  explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~DefaultLocale() { QLocale::setDefault(m_before); }

 private:
  QLocale m_before;
};

// The process's time zone, put back however the test ends.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
  }
  ~TimeZone() {
    if (m_had)
      qputenv("TZ", m_before);
    else
      qunsetenv("TZ");
    tzset();
  }

 private:
  bool m_had;
  QByteArray m_before;
};

}  // namespace

// Stored forms and shown forms, under locales whose own date formats put
// the month first or shorten the year: the text is German every time, and
// what is no date comes back unchanged.
TEST(GermanDateText, StoredDatesAndTimesUnderAnyLocale) {
  enum Kind { NoDate, DateAlone, WithTime };
  struct Case {
    const char* stored;
    DateTextForm form;
    const char* shown;
    Kind kind;
  };
  const DateTextForm stored = DateTextForm::AsStored;
  const Case cases[] = {
      {"2008-01-02", stored, "02.01.2008", DateAlone},
      {"2026-12-13 18:14:26", stored, "13.12.2026 18:14:26", WithTime},
      {"2026-12-13T18:14:26", stored, "13.12.2026 18:14:26", WithTime},
      {"2026-12-13T18:14:26.987", stored, "13.12.2026 18:14:26", WithTime},
      {"2026-12-13 18:14", stored, "13.12.2026 18:14:00", WithTime},
      {"2026-12-13 00:00:00", stored, "13.12.2026 00:00:00", WithTime},
      // A date alone in a date-time column gets no invented time.
      {"2026-12-13", stored, "13.12.2026", DateAlone},
      {"  2008-01-02 ", stored, "02.01.2008", DateAlone},
      // Skipped by the change to summer time in Germany, still a moment.
      {"2026-03-29 02:30:00", stored, "29.03.2026 02:30:00", WithTime},
      // The shown form reads back as itself; a short one is filled up.
      {"13.12.2026 18:14:26", stored, "13.12.2026 18:14:26", WithTime},
      {"1.2.2008", stored, "01.02.2008", DateAlone},
      // Birth dates that Zenrol keeps as date-times.
      {"2008-01-02 00:00:00", DateTextForm::DateOnly, "02.01.2008", DateAlone},
      {"2008-01-02", DateTextForm::DateOnly, "02.01.2008", DateAlone},
      {"", stored, "", NoDate},
      {"unbekannt", stored, "unbekannt", NoDate},
      {"unbekannt", DateTextForm::DateOnly, "unbekannt", NoDate},
      {"2026-02-30", stored, "2026-02-30", NoDate},
      {"2026-13-01", stored, "2026-13-01", NoDate},
      {"31.02.2008", stored, "31.02.2008", NoDate},
      {"2026-12-13 24:00:00", stored, "2026-12-13 24:00:00", NoDate},
      {"13.12.26", stored, "13.12.26", NoDate},
      {"2026-12-13T18:14:26Z", stored, "2026-12-13T18:14:26Z", NoDate},
      {"2026-12-13x", stored, "2026-12-13x", NoDate},
      {"12/13/2026", stored, "12/13/2026", NoDate},
  };
  for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::c()}) {
    DefaultLocale scope(locale);
    // Where the clocks skip an hour in spring.
    TimeZone zone("Europe/Berlin");
    for (const Case& c : cases) {
      SCOPED_TRACE((locale.name() + u": \""_s + QString::fromUtf8(c.stored) + u'"').toStdString());
      EXPECT_EQ(GermanDateText(QString::fromUtf8(c.stored), c.form), QString::fromUtf8(c.shown));
      const kib::DateTextValue v = ReadDateText(QString::fromUtf8(c.stored));
      EXPECT_EQ(v.isValid(), c.kind != NoDate);
      if (c.form == stored) {
        EXPECT_EQ(v.hasTime, c.kind == WithTime);
      }
    }
  }
}
