#pragma once
// The report layer: templates for list printing stored as JSON, and their
// rendering into a paged text document (printed or written as PDF).
//
// A template names only fields of the data it is given: a title, the page,
// the master fields in the heading of each master row, the detail
// pipeline, the detail columns, a grouping field and the sort fields. It
// holds no scripts or expressions, so opening a template runs nothing.
//
// Template file (UTF-8 JSON):
//   { "kibanoReport": 1,
//     "title": "Kurswahlen nach Klassen",
//     "page": { "size": "A4", "orientation": "portrait", "marginMm": 15, "fontSize": 9 },
//     "schoolFields": ["Bezeichnung1", "Schuljahr"],   // "SchulLogo" places the logo
//     "masterFields": [ {"field": "Klasse", "title": "Klasse"} ],
//     "detail": "Kurswahlen",                           // "" : no detail part
//     "columns": [ {"field": "Nachname", "title": "Name", "widthMm": 30, "align": "left"} ],
//     "groupBy": "",                                    // detail field
//     "sortBy": [] }                                    // detail fields
// Unknown keys are ignored; a field a row does not have prints empty.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPageLayout;
class QPagedPaintDevice;
class QTextDocument;

namespace kib {

struct ReportColumn {
  QString field;
  QString title;
  int widthMm = 0;  // 0: as wide as the text needs
  QString align;    // "left", "right" or "center"
};

struct ReportTemplate {
  QString title;
  QString pageSize = QStringLiteral("A4");  // A4, A5, A3, Letter
  bool landscape = false;
  int marginMm = 15;
  int fontSize = 9;
  QStringList schoolFields;
  QList<ReportColumn> masterFields;
  QString detail;  // detail pipeline name, empty for none
  QList<ReportColumn> columns;
  QString groupBy;
  QStringList sortBy;
};

// Reads a template; false with a German reason for a file that cannot be
// read or holds no template.
bool ReportTemplateFromJson(const QByteArray& json, ReportTemplate& t, QString* error = nullptr);
QByteArray ReportTemplateToJson(const ReportTemplate& t);
bool LoadReportTemplate(const QString& file, ReportTemplate& t, QString* error = nullptr);

// One row of a pipeline: field name -> text.
using ReportRow = QHash<QString, QString>;

struct ReportSource {
  QList<ReportRow> master;
  // The detail rows of a master row (called only when the template has a
  // detail part).
  std::function<QList<ReportRow>(const ReportRow& master)> detail;
  ReportRow school;
  QByteArray schoolLogo;  // image file bytes, empty for none
};

struct ReportResult {
  // One document per printed master row (each starts on a new page); a
  // report without a detail part is one document.
  std::vector<std::unique_ptr<QTextDocument>> documents;
  int masterRowsPrinted = 0;  // master rows that got a page
  int detailRows = 0;
  // Laid out across the page: the template asks for it, or a table is
  // wider than the upright page even with every column at its longest word.
  bool landscape = false;
  // The texts of all documents, one after the other.
  QString plainText() const;

  // The kind and resolution of the device the documents were last laid out
  // for by LayOutReport (each document keeps its page size itself).
  struct Resolution {
    int devType = 0;
    int dpiX = 0;
    int dpiY = 0;
    bool operator==(const Resolution&) const = default;
  };
  Resolution laidOutAt;
};

// The report: one page (or more) per master row that is printed. With a
// detail part, a master row without detail rows gets no page; without one
// every master row is printed as one line of the list. All texts from the
// data are escaped. Lines break between words only, never inside one; when
// the columns do not fit the upright page that way, the report is laid out
// across the page (`landscape`).
ReportResult RenderReport(const ReportTemplate& t, const ReportSource& source);

// Page size and margins of the template, in the orientation of the
// rendered report.
QPageLayout ReportPageLayout(const ReportTemplate& t, const ReportResult& report);

// Lays every document out on the pages of `device` as printing does (a
// document laid out for the same page and resolution before keeps its
// layout). True when every document fits the width of the page.
bool LayOutReport(ReportResult& report, QPagedPaintDevice& device);

// Prints the documents on the device's pages (a printer or a PDF writer
// set up with ReportPageLayout), each document from a new page.
void PrintReport(ReportResult& report, QPagedPaintDevice& device);

// The report as PDF into `out` (page size and margins of the template).
// False when the device could not be written.
bool WriteReportPdf(ReportResult& report, const ReportTemplate& t, QIODevice& out);

// Field-name sort of detail rows (numbers compare as numbers, two dates as
// dates).
void SortReportRows(QList<ReportRow>& rows, const QStringList& fields);

}  // namespace kib
