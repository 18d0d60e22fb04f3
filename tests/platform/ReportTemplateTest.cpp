#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QTextDocument>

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

namespace {

// A class list of three classes: one long enough for two pages, one
// without rows (no page), one short; with the school's name and logo.
struct Klassenliste {
  Klassenliste() {
    t.title = "Kurswahlen nach Klassen";
    t.schoolFields = {"SchulLogo", "Bezeichnung1"};
    t.masterFields = {{"Klasse", "Klasse", 0, {}}};
    t.detail = "Kurswahlen";
    t.columns = {{"Nachname", "Nachname", 35, {}}, {"Vorname", "Vorname", 30, {}}, {"Fixiert", "Fix.", 8, "center"}};
    s.master = {{{"Klasse", "5a"}}, {{"Klasse", "5b"}}, {{"Klasse", "6a"}}};
    s.detail = [](const kib::ReportRow& m) {
      const int n = m.value("Klasse") == "5a" ? 150 : m.value("Klasse") == "5b" ? 0 : 7;
      QList<kib::ReportRow> rows;
      for (int i = 0; i < n; ++i)
        rows.append({{"Nachname", "Müller-Lüdenscheidt " + QString::number(i)}, {"Vorname", "Anna"}, {"Fixiert", "+"}});
      return rows;
    };
    s.school = {{"Bezeichnung1", "Gesamtschule Musterstadt"}};
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QBuffer png(&s.schoolLogo);
    png.open(QIODevice::WriteOnly);
    logo.save(&png, "PNG");
  }
  kib::ReportTemplate t;
  kib::ReportSource s;
};

QByteArray OhneErstellungsdatum(QByteArray pdf) {
  const qsizetype i = pdf.indexOf("/CreationDate");
  if (i >= 0) pdf.remove(i, pdf.indexOf('\n', i) - i);
  return pdf;
}

QByteArray Pdf(kib::ReportResult& r, const kib::ReportTemplate& t) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  EXPECT_TRUE(kib::WriteReportPdf(r, t, out));
  return OhneErstellungsdatum(out.data());
}

// Printing lays each document out on the device's page only; the PDF is
// the same as from documents that had been laid out before on an undefined
// page and then again for the device, and the same when printed again
// (the preview prints once more on every change of its page).
TEST(ReportTemplate, PdfIsTheSameWithoutALayoutBeforePrinting) {
  const Klassenliste k;
  kib::ReportResult neu = kib::RenderReport(k.t, k.s);
  ASSERT_EQ(neu.documents.size(), 2u);
  const QByteArray pdf = Pdf(neu, k.t);
  EXPECT_GE(pdf.count("/Type /Page\n"), 3);

  kib::ReportResult alt = kib::RenderReport(k.t, k.s);
  for (const auto& d : alt.documents) {
    d->setPageSize(QSizeF(-1, -1));
    d->documentLayout()->documentSize();
  }
  EXPECT_TRUE(Pdf(alt, k.t) == pdf);
  EXPECT_TRUE(Pdf(neu, k.t) == pdf);
}

}  // namespace
