#include "platform/ReportTemplate.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCollator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>
#include <algorithm>

#include "platform/DateText.h"

using namespace Qt::Literals::StringLiterals;

namespace kib {

namespace {

QJsonArray ColumnsToJson(const QList<ReportColumn>& columns) {
  QJsonArray a;
  for (const ReportColumn& c : columns) {
    QJsonObject o{{u"field"_s, c.field}, {u"title"_s, c.title}};
    if (c.widthMm > 0) o.insert(u"widthMm"_s, c.widthMm);
    if (!c.align.isEmpty()) o.insert(u"align"_s, c.align);
    a.append(o);
  }
  return a;
}

QList<ReportColumn> ColumnsFromJson(const QJsonValue& v) {
  QList<ReportColumn> columns;
  for (const QJsonValue& e : v.toArray()) {
    ReportColumn c;
    if (e.isString()) {
      c.field = c.title = e.toString();
    } else {
      const QJsonObject o = e.toObject();
      c.field = o.value(u"field"_s).toString();
      c.title = o.value(u"title"_s).toString(c.field);
      c.widthMm = std::max(0, o.value(u"widthMm"_s).toInt());
      c.align = o.value(u"align"_s).toString();
    }
    if (!c.field.isEmpty()) columns.append(c);
  }
  return columns;
}

QStringList StringsFromJson(const QJsonValue& v) {
  QStringList l;
  for (const QJsonValue& e : v.toArray())
    if (!e.toString().isEmpty()) l.append(e.toString());
  return l;
}

QString Esc(const QString& text) { return text.toHtmlEscaped(); }

QString Align(const QString& align) {
  if (align == u"right") return u" align=\"right\""_s;
  if (align == u"center") return u" align=\"center\""_s;
  return {};
}

QPageSize PageSizeOf(const ReportTemplate& t) {
  if (t.pageSize.compare(u"A5"_s, Qt::CaseInsensitive) == 0) return QPageSize(QPageSize::A5);
  if (t.pageSize.compare(u"A3"_s, Qt::CaseInsensitive) == 0) return QPageSize(QPageSize::A3);
  if (t.pageSize.compare(u"Letter"_s, Qt::CaseInsensitive) == 0) return QPageSize(QPageSize::Letter);
  return QPageSize(QPageSize::A4);
}

// The table of `rows` under the columns; a group line where the value of
// `groupBy` changes.
QString Table(const QList<ReportColumn>& columns, const QList<ReportRow>& rows, const QString& groupBy) {
  int total = 0;
  for (const ReportColumn& c : columns) total += c.widthMm;
  QString h = u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>"_s;
  for (const ReportColumn& c : columns) {
    const QString width =
        total > 0 && c.widthMm > 0 ? u" width=\"%1%\""_s.arg(qRound(100.0 * c.widthMm / total)) : QString();
    h += u"<th"_s + width + Align(c.align) + u">"_s + Esc(c.title) + u"</th>"_s;
  }
  h += u"</tr>"_s;
  QString group;
  bool first = true;
  for (const ReportRow& r : rows) {
    if (!groupBy.isEmpty() && (first || r.value(groupBy) != group)) {
      group = r.value(groupBy);
      h += u"<tr><td colspan=\"%1\"><b>"_s.arg(columns.size()) + Esc(group) + u"</b></td></tr>"_s;
    }
    first = false;
    h += u"<tr>"_s;
    for (const ReportColumn& c : columns) {
      const QString v = r.value(c.field);
      h += u"<td"_s + Align(c.align) + u">"_s + (v.isEmpty() ? u"&nbsp;"_s : Esc(v)) + u"</td>"_s;
    }
    h += u"</tr>"_s;
  }
  return h + u"</table>"_s;
}

QString Heading(const ReportTemplate& t, const ReportSource& s) {
  QString h = u"<div>"_s;
  QStringList school;
  bool logo = false;
  for (const QString& f : t.schoolFields) {
    if (f.compare(u"SchulLogo"_s, Qt::CaseInsensitive) == 0) {
      logo = !s.schoolLogo.isEmpty();
      continue;
    }
    if (!s.school.value(f).isEmpty()) school.append(Esc(s.school.value(f)));
  }
  if (logo || !school.isEmpty()) {
    h += u"<table width=\"100%\"><tr><td>"_s + school.join(u"<br>"_s) + u"</td>"_s;
    if (logo) h += u"<td align=\"right\"><img src=\"kib-report-logo\" height=\"50\"></td>"_s;
    h += u"</tr></table>"_s;
  }
  return h + u"<h2>"_s + Esc(t.title) + u"</h2></div>"_s;
}

}  // namespace

bool ReportTemplateFromJson(const QByteArray& json, ReportTemplate& t, QString* error) {
  QJsonParseError pe;
  const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
  if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
    if (error) *error = u"Die Reportdatei ist beschädigt (kein gültiges Format)."_s;
    return false;
  }
  const QJsonObject o = doc.object();
  if (!o.contains(u"title"_s) && !o.contains(u"columns"_s)) {
    if (error) *error = u"Die Datei enthält keine Report-Vorlage."_s;
    return false;
  }
  t = ReportTemplate{};
  t.title = o.value(u"title"_s).toString();
  const QJsonObject page = o.value(u"page"_s).toObject();
  t.pageSize = page.value(u"size"_s).toString(u"A4"_s);
  t.landscape = page.value(u"orientation"_s).toString().compare(u"landscape"_s, Qt::CaseInsensitive) == 0;
  t.marginMm = std::clamp(page.value(u"marginMm"_s).toInt(15), 0, 60);
  t.fontSize = std::clamp(page.value(u"fontSize"_s).toInt(9), 4, 36);
  t.schoolFields = StringsFromJson(o.value(u"schoolFields"_s));
  t.masterFields = ColumnsFromJson(o.value(u"masterFields"_s));
  t.detail = o.value(u"detail"_s).toString();
  t.columns = ColumnsFromJson(o.value(u"columns"_s));
  t.groupBy = o.value(u"groupBy"_s).toString();
  t.sortBy = StringsFromJson(o.value(u"sortBy"_s));
  return true;
}

QByteArray ReportTemplateToJson(const ReportTemplate& t) {
  QJsonObject o;
  o.insert(u"kibanoReport"_s, 1);
  o.insert(u"title"_s, t.title);
  o.insert(u"page"_s, QJsonObject{{u"size"_s, t.pageSize},
                                  {u"orientation"_s, t.landscape ? u"landscape"_s : u"portrait"_s},
                                  {u"marginMm"_s, t.marginMm},
                                  {u"fontSize"_s, t.fontSize}});
  o.insert(u"schoolFields"_s, QJsonArray::fromStringList(t.schoolFields));
  o.insert(u"masterFields"_s, ColumnsToJson(t.masterFields));
  o.insert(u"detail"_s, t.detail);
  o.insert(u"columns"_s, ColumnsToJson(t.columns));
  o.insert(u"groupBy"_s, t.groupBy);
  o.insert(u"sortBy"_s, QJsonArray::fromStringList(t.sortBy));
  return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool LoadReportTemplate(const QString& file, ReportTemplate& t, QString* error) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = u"Die Reportdatei kann nicht gelesen werden."_s;
    return false;
  }
  return ReportTemplateFromJson(f.readAll(), t, error);
}

void SortReportRows(QList<ReportRow>& rows, const QStringList& fields) {
  if (fields.isEmpty()) return;
  QCollator collator;
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(rows.begin(), rows.end(), [&](const ReportRow& a, const ReportRow& b) {
    for (const QString& f : fields) {
      // Dates are printed day first, so their text does not sort by date;
      // a text that is no date comes before the dates, as in the grids.
      const DateTextValue da = ReadDateText(a.value(f)), db = ReadDateText(b.value(f));
      if (da.isValid() != db.isValid()) return db.isValid();
      if (da.isValid()) {
        if (da.moment != db.moment) return da.moment < db.moment;
        continue;
      }
      const int c = collator.compare(a.value(f), b.value(f));
      if (c != 0) return c < 0;
    }
    return false;
  });
}

QString ReportResult::plainText() const {
  QStringList texts;
  for (const auto& d : documents) texts.append(d->toPlainText());
  return texts.join(u'\n');
}

namespace {

QPageLayout PageLayout(const ReportTemplate& t, bool landscape) {
  return QPageLayout(PageSizeOf(t), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                     QMarginsF(t.marginMm, t.marginMm, t.marginMm, t.marginMm), QPageLayout::Millimeter);
}

QSizeF PageSizePixels(const QPagedPaintDevice& device) {
  return device.pageLayout().paintRectPixels(device.logicalDpiY()).size();
}

// Whether the report fits upright pages of the template: laid out on a PDF
// page as printing lays it out, then left without a device again. The
// layout stays: printing upright at the same resolution uses it as it is.
bool FitsUpright(ReportResult& report, const ReportTemplate& t) {
  QBuffer nowhere;
  nowhere.open(QIODevice::WriteOnly);
  QPdfWriter writer(&nowhere);
  writer.setPageLayout(PageLayout(t, false));
  const bool fits = LayOutReport(report, writer);
  for (const auto& doc : report.documents) doc->documentLayout()->setPaintDevice(nullptr);
  return fits;
}

std::unique_ptr<QTextDocument> Document(const ReportTemplate& t, const QImage& logo, const QString& body) {
  auto doc = std::make_unique<QTextDocument>();
  QFont font = doc->defaultFont();
  font.setPointSize(t.fontSize);
  doc->setDefaultFont(font);
  doc->setDocumentMargin(0);
  QTextOption option = doc->defaultTextOption();
  option.setWrapMode(QTextOption::WordWrap);
  doc->setDefaultTextOption(option);
  // No page yet: a document is laid out only once a page is given to it.
  // Without this its layout, made on first use, would lay out every table
  // once for nothing on an undefined page.
  doc->setPageSize(QSizeF(0, 0));
  if (!logo.isNull()) doc->addResource(QTextDocument::ImageResource, QUrl(u"kib-report-logo"_s), logo);
  doc->setHtml(u"<html><body>"_s + body + u"</body></html>"_s);
  return doc;
}

}  // namespace

ReportResult RenderReport(const ReportTemplate& t, const ReportSource& source) {
  ReportResult result;
  // One image for every page, not one decode per master row.
  const QImage logo = source.schoolLogo.isEmpty() ? QImage() : QImage::fromData(source.schoolLogo);
  if (t.detail.isEmpty()) {
    // A list of the master rows.
    const QList<ReportColumn>& columns = t.columns.isEmpty() ? t.masterFields : t.columns;
    QList<ReportRow> rows = source.master;
    SortReportRows(rows, t.sortBy);
    result.documents.push_back(Document(t, logo, Heading(t, source) + Table(columns, rows, t.groupBy)));
    result.masterRowsPrinted = static_cast<int>(source.master.size());
    result.landscape = t.landscape || !FitsUpright(result, t);
    return result;
  }
  for (const ReportRow& m : source.master) {
    QList<ReportRow> rows = source.detail ? source.detail(m) : QList<ReportRow>();
    if (rows.isEmpty()) continue;  // a master row without detail rows gets no page
    SortReportRows(rows, t.sortBy);
    QString html = Heading(t, source);
    QStringList kopf;
    for (const ReportColumn& c : t.masterFields) {
      const QString v = Esc(m.value(c.field));
      if (v.isEmpty()) continue;
      kopf.append(c.title.isEmpty() ? v : Esc(c.title) + u": "_s + v);
    }
    if (!kopf.isEmpty()) html += u"<h3>"_s + kopf.join(u", "_s) + u"</h3>"_s;
    html += Table(t.columns, rows, t.groupBy);
    result.documents.push_back(Document(t, logo, html));
    ++result.masterRowsPrinted;
    result.detailRows += static_cast<int>(rows.size());
  }
  result.landscape = t.landscape || !FitsUpright(result, t);
  return result;
}

QPageLayout ReportPageLayout(const ReportTemplate& t, const ReportResult& report) {
  return PageLayout(t, report.landscape);
}

bool LayOutReport(ReportResult& report, QPagedPaintDevice& device) {
  const QSizeF seite = PageSizePixels(device);
  // A document already laid out on a page of this size for a device of the
  // same kind and resolution keeps its layout: the text is measured the
  // same way on it, and a report of thousands of pages is laid out once
  // for the upright decision and the printing together.
  const ReportResult::Resolution aufloesung{device.devType(), device.logicalDpiX(), device.logicalDpiY()};
  const bool gleicheAufloesung = report.laidOutAt == aufloesung;
  bool fits = true;
  for (const auto& doc : report.documents) {
    doc->documentLayout()->setPaintDevice(&device);
    if (!gleicheAufloesung || doc->pageSize() != seite) doc->setPageSize(seite);
    // A table keeps each column at least as wide as its longest word and
    // grows past the page when they do not fit.
    if (doc->size().width() > seite.width() + 0.5) fits = false;
  }
  report.laidOutAt = aufloesung;
  return fits;
}

void PrintReport(ReportResult& report, QPagedPaintDevice& device) {
  // Each document is laid out on the device's own page and painted page by
  // page: one small document per master row keeps a long report fast.
  LayOutReport(report, device);
  const QSizeF seite = PageSizePixels(device);
  QPainter painter;
  bool erste = true;
  for (const auto& doc : report.documents) {
    for (int i = 0; i < doc->pageCount(); ++i) {
      if (erste) {
        if (!painter.begin(&device)) return;
        erste = false;
      } else {
        device.newPage();
      }
      painter.save();
      painter.translate(0, -i * seite.height());
      doc->drawContents(&painter, QRectF(QPointF(0, i * seite.height()), seite));
      painter.restore();
    }
  }
  if (painter.isActive()) painter.end();
}

bool WriteReportPdf(ReportResult& report, const ReportTemplate& t, QIODevice& out) {
  if (!out.isOpen() || !out.isWritable()) return false;
  QPdfWriter writer(&out);
  writer.setTitle(t.title);
  writer.setCreator(u"Kibano"_s);
  writer.setPageLayout(ReportPageLayout(t, report));
  PrintReport(report, writer);
  return true;
}

}  // namespace kib
