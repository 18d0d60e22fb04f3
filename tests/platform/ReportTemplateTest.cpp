// Report templates: the order of their rows, and their rendering on printed
// pages (the class list breaks lines between words only and turns across
// the page when its columns do not fit upright).
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "platform/ReportTemplate.h"
#include "tests/support/TestEnv.h"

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

kib::ReportTemplate KlassenListe() {
  kib::ReportTemplate t;
  QFile f(kibtest::SourceDir() + u"/resources/Vorlagen/KlassenWahlen_Rpt.Vorlage"_s);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QString fehler;
  EXPECT_TRUE(kib::ReportTemplateFromJson(f.readAll(), t, &fehler)) << fehler.toStdString();
  return t;
}

// Every line of the laid-out documents that a break cuts inside a word,
// with the rest of the word after a "/".
QStringList GeschnitteneWoerter(const kib::ReportResult& r) {
  QStringList schnitte;
  for (const auto& doc : r.documents)
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      const QString text = b.text();
      const QTextLayout* l = b.layout();
      for (int i = 0; i + 1 < l->lineCount(); ++i) {
        const int p = l->lineAt(i).textStart() + l->lineAt(i).textLength();
        if (p <= 0 || p >= text.size()) continue;
        if (text[p - 1].isSpace() || text[p - 1] == u'-' || text[p].isSpace()) continue;
        schnitte << text.left(p) + u'/' + text.mid(p);
      }
    }
  return schnitte;
}

}  // namespace

TEST(ReportLayout, TheClassListBreaksBetweenWordsAndTurnsWhenItsColumnsDoNotFit) {
  const struct {
    const char* fall;
    const char* zuweisung;
    bool quer;
  } faelle[] = {
      // "Zuweisung" and the course names are wider than their share of the page.
      {"words wider than their share", "Französisch", false},
      {"a word wider than the upright page leaves", "Naturwissenschaftsinformatikpraktikum", true},
  };
  const kib::ReportTemplate t = KlassenListe();
  ASSERT_FALSE(t.landscape);
  for (const auto& f : faelle) {
    kib::ReportSource s;
    s.master = {{{u"Klasse"_s, u"5a"_s}, {u"Bezeichnung"_s, u"Klasse 5a"_s}}};
    const QString zuweisung = QString::fromUtf8(f.zuweisung);
    s.detail = [&zuweisung](const kib::ReportRow&) {
      return QList<kib::ReportRow>{{{u"Nachname"_s, u"Müller-Lüdenscheidt"_s},
                                    {u"Vorname"_s, u"Maximiliane"_s},
                                    {u"GebDat"_s, u"01.01.2013"_s},
                                    {u"W1Bez"_s, u"Informatik"_s},
                                    {u"W2Bez"_s, u"Französisch"_s},
                                    {u"W3Bez"_s, u"Naturwissenschaften"_s},
                                    {u"ZWBez"_s, zuweisung},
                                    {u"Fixiert"_s, u"+"_s}}};
    };
    kib::ReportResult r = kib::RenderReport(t, s);
    EXPECT_EQ(r.landscape, f.quer) << f.fall;
    EXPECT_EQ(kib::ReportPageLayout(t, r).orientation(), f.quer ? QPageLayout::Landscape : QPageLayout::Portrait)
        << f.fall;

    // Laid out on the page it is printed on, as printing lays it out.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setPageLayout(kib::ReportPageLayout(t, r));
    EXPECT_TRUE(kib::LayOutReport(r, writer)) << f.fall;
    EXPECT_EQ(GeschnitteneWoerter(r), QStringList()) << f.fall;
    EXPECT_TRUE(r.plainText().contains(zuweisung)) << f.fall;
  }
}

namespace {

// The class list of one class: `n` pupils with short words everywhere, the
// given value in one field of one row in the middle.
kib::ReportSource EineKlasse(int n, const QString& feld, const QString& wert) {
  kib::ReportSource s;
  s.master = {{{u"Klasse"_s, u"5a"_s}}};
  s.detail = [n, feld, wert](const kib::ReportRow&) {
    QList<kib::ReportRow> rows;
    for (int i = 0; i < n; ++i) {
      kib::ReportRow r{{u"Nachname"_s, u"Muster %1"_s.arg(i)},
                       {u"Vorname"_s, u"Anna"_s},
                       {u"GebDat"_s, u"01.01.2013"_s},
                       {u"W1Bez"_s, u"Kunst"_s},
                       {u"W2Bez"_s, u"Musik"_s},
                       {u"W3Bez"_s, u"Sport"_s},
                       {u"ZWBez"_s, u"Kunst"_s},
                       {u"Fixiert"_s, u"+"_s}};
      for (int k = 0; k < 20; ++k) r.insert(u"Z%1"_s.arg(k), u"12345"_s);
      if (i == n / 2) r.insert(feld, wert);
      rows.append(r);
    }
    return rows;
  };
  return s;
}

}  // namespace

// Whether the report turns across the page is decided on its upright layout,
// and printing upright keeps that layout: the PDF is the same as from
// documents laid out anew on the printing page, and a turned report fits its
// page across.
TEST(ReportLayout, TheUprightDecisionAndItsLayoutHoldForLongWordsWideHeadersAndManyColumns) {
  const struct {
    const char* fall;
    int zeilen;
    const char* feld;
    const char* wert;
    const char* titel;   // of the "Zuweisung" column
    int schmaleSpalten;  // extra columns of five digits each
    bool quer;
  } faelle[] = {
      {"short words in every row", 200, "ZWBez", "Kunst", "Zuweisung", 0, false},
      {"one unbreakable value among hundreds", 200, "ZWBez", "Naturwissenschaftsinformatikpraktikum", "Zuweisung", 0,
       true},
      {"the same value broken at spaces", 200, "ZWBez", "Natur wissenschafts informatik praktikum", "Zuweisung", 0,
       false},
      {"a long unbreakable value in a wide column", 200, "Nachname", "Müllerlüdenscheidtmeyer", "Zuweisung", 0, false},
      {"a wide header", 10, "ZWBez", "Kunst", "Wahlpflichtfachzuweisungsergebnis", 0, true},
      {"a few narrow columns", 10, "ZWBez", "Kunst", "Zuweisung", 2, false},
      {"many narrow columns", 10, "ZWBez", "Kunst", "Zuweisung", 8, true},
  };
  for (const auto& f : faelle) {
    kib::ReportTemplate t = KlassenListe();
    ASSERT_FALSE(t.landscape);
    for (kib::ReportColumn& c : t.columns)
      if (c.field == u"ZWBez") c.title = QString::fromUtf8(f.titel);
    for (int k = 0; k < f.schmaleSpalten; ++k) t.columns.append({u"Z%1"_s.arg(k), u"Z%1"_s.arg(k), 5, {}});
    const kib::ReportSource s = EineKlasse(f.zeilen, QString::fromUtf8(f.feld), QString::fromUtf8(f.wert));

    kib::ReportResult r = kib::RenderReport(t, s);
    EXPECT_EQ(r.landscape, f.quer) << f.fall;
    const QByteArray pdf = Pdf(r, t);
    EXPECT_GE(pdf.count("/Type /Page\n"), f.zeilen / 100) << f.fall;

    kib::ReportResult neu = kib::RenderReport(t, s);
    for (const auto& d : neu.documents) d->setPageSize(QSizeF(0, 0));
    EXPECT_TRUE(Pdf(neu, t) == pdf) << f.fall;

    // A page twice as large at half the resolution has as many pixels as
    // the upright page, but the text measures differently on it: laid out
    // anew, as the fresh documents are.
    const QPageLayout seite = kib::ReportPageLayout(t, r);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(2 * seite.pageSize().sizePoints(), QString(), QPageSize::ExactMatch),
                                     seite.orientation(), QMarginsF(2 * seite.marginsPoints()), QPageLayout::Point));
    ASSERT_EQ(writer.pageLayout().paintRectPixels(600), seite.paintRectPixels(1200)) << f.fall;
    EXPECT_TRUE(kib::LayOutReport(r, writer)) << f.fall;
    for (const auto& d : neu.documents) d->setPageSize(QSizeF(0, 0));
    EXPECT_TRUE(kib::LayOutReport(neu, writer)) << f.fall;
    EXPECT_EQ(r.documents.front()->size(), neu.documents.front()->size()) << f.fall;
    EXPECT_EQ(r.documents.front()->pageCount(), neu.documents.front()->pageCount()) << f.fall;
  }
}
