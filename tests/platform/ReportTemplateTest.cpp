#include <gtest/gtest.h>

#include "platform/ReportTemplate.h"

using namespace Qt::Literals::StringLiterals;

// Dates are printed day first; sorted by such a field, the rows still
// follow the calendar, and a row without a date comes first.
TEST(ReportRows, ADateFieldSortsByDate) {
  QList<kib::ReportRow> rows;
  for (const QString& d : {u"02.01.2008"_s, u"31.12.2007"_s, QString(), u"15.06.2008 08:00:00"_s, u"1.2.2008"_s})
    rows.append({{u"GebDat"_s, d}});
  kib::SortReportRows(rows, {u"GebDat"_s});
  QStringList order;
  for (const kib::ReportRow& r : rows) order << r.value(u"GebDat"_s);
  EXPECT_EQ(order, (QStringList{QString(), u"31.12.2007"_s, u"02.01.2008"_s, u"1.2.2008"_s, u"15.06.2008 08:00:00"_s}));
}
