#include "core/output/GridExportFormats.h"

#include <xlsxwriter.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextOption>
#include <algorithm>

#include "core/base/FileAccess.h"
#include "core/output/HtmlPages.h"
#include "platform/DateText.h"

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kDefaultColumnPx = 100;
constexpr int kMaxCellChars = 32767;  // what one spreadsheet cell holds

int columnWidthPx(const kib::GridTable& grid, int col) {
  const int w = grid.columnWidths.value(col, 0);
  return w > 0 ? w : kDefaultColumnPx;
}

bool isHeaderRow(const kib::GridTable& grid, int row) { return grid.hasHeader && row == 0; }

QString csvField(const QString& cellText, QChar separator) {
  const QString text = SpreadsheetSafeText(cellText);
  const bool quote = text.isEmpty() || text.contains(separator) || text.contains(QLatin1Char('"')) ||
                     text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
  if (!quote) return text;
  QString t = text;
  t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + t + QLatin1Char('"');
}

QString htmlCellText(const QString& text) {
  QString t = HtmlEncodeUmlauts(HtmlEscape(text));
  t.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
  t.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  return t;
}

QString htmlCellStyle(const kib::GridCell& cell) {
  QStringList parts;
  if (cell.alignment & Qt::AlignRight)
    parts << QStringLiteral("text-align:right");
  else if (cell.alignment & Qt::AlignHCenter)
    parts << QStringLiteral("text-align:center");
  if (cell.background.isValid()) parts << QStringLiteral("background-color:") + cell.background.name();
  if (cell.foreground.isValid()) parts << QStringLiteral("color:") + cell.foreground.name();
  if (cell.bold) parts << QStringLiteral("font-weight:bold");
  return parts.join(QLatin1Char(';'));
}

// ---------------------------------------------------------------------------
// RTF

void appendRtfText(QByteArray& out, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (c == u'\\' || c == u'{' || c == u'}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == u'\r') {
      if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
      out += "\\line ";
    } else if (c == u'\n') {
      out += "\\line ";
    } else if (c == u'\t') {
      out += "\\tab ";
    } else if (c < 0x20) {
      // other control characters have no place in a cell
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c >= 0xA0 && c <= 0xFF) {
      // Windows-1252 and Latin-1 agree on this range.
      out += QByteArray("\\'") + QByteArray::number(c, 16).rightJustified(2, '0');
    } else {
      out += "\\u" + QByteArray::number(static_cast<int>(static_cast<int16_t>(c))) + '?';
    }
  }
}

QByteArray rtfColour(const QColor& c) {
  return "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
         QByteArray::number(c.blue()) + ';';
}

// ---------------------------------------------------------------------------
// XLSX

struct FormatKey {
  bool bold;
  QRgb background;  // 0 = none (alpha cleared)
  QRgb foreground;
  int align;
  int date;  // 0 = no date, 1 = date, 2 = date and time
  bool operator==(const FormatKey&) const = default;
};

size_t qHash(const FormatKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.bold, k.background, k.foreground, k.align, k.date);
}

// The date cell of a shown date text, as the spreadsheet counts days.
lxw_datetime lxwDateTime(const QDateTime& moment) {
  const QDate d = moment.date();
  const QTime t = moment.time();
  return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), static_cast<double>(t.second())};
}

uint32_t lxwColour(QRgb rgb) { return static_cast<uint32_t>(rgb & 0xFFFFFF); }

// Why a workbook could not be written, in German; the library's own words
// follow for what has no sentence of its own.
QString xlsxErrorText(lxw_error err) {
  if (err == LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE)
    return u"Die Tabelle ist zu groß für eine Arbeitsmappe (höchstens 1.048.576 Zeilen und 16.384 Spalten)."_s;
  return u"Die Arbeitsmappe konnte nicht vollständig geschrieben werden (Datenträger voll?): "_s +
         QString::fromUtf8(lxw_strerror(err));
}

// True when the file ends with a zip's closing directory record (the
// workbook has no archive comment, so the record is its last 22 bytes).
bool endsAsZip(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly) || f.size() < 22 || !f.seek(f.size() - 22)) return false;
  return f.read(4) == QByteArrayView("PK\x05\x06", 4);
}

}  // namespace

QString SpreadsheetSafeText(const QString& text) {
  if (text.isEmpty()) return text;
  const QChar first = text.front();
  const bool starter =
      first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r';
  if (!starter) return text;
  if (text == u"+"_s || text == u"-"_s) return text;
  // Digits with a sign, a decimal comma or point, or German thousands dots:
  // nothing a spreadsheet could run.
  static const QRegularExpression number(u"^[+-](\\d+([.,]\\d+)?|\\d{1,3}(\\.\\d{3})+(,\\d+)?)$"_s);
  if (number.match(text).hasMatch()) return text;
  return u'\'' + text;
}

std::optional<double> SpreadsheetNumber(const QString& text) {
  // An optional minus, no leading zero, and a decimal comma only with a
  // fraction that does not end in 0: exactly the text a spreadsheet shows
  // for the number. At most 11 digits, what its general format shows whole.
  static const QRegularExpression shown(u"^-?(0|[1-9][0-9]*)(,[0-9]*[1-9])?$"_s);
  if (text == u"-0"_s || !shown.match(text).hasMatch()) return std::nullopt;
  if (std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }) > 11) return std::nullopt;
  bool ok = false;
  const double value = QLocale::c().toDouble(QString(text).replace(u',', u'.'), &ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

QByteArray GridToCsv(const kib::GridTable& grid, QChar separator) {
  QString text;
  for (const auto& row : grid.rows) {
    QStringList fields;
    fields.reserve(row.size());
    for (const kib::GridCell& cell : row) fields << csvField(cell.text, separator);
    text += fields.join(separator);
    text += QStringLiteral("\r\n");
  }
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString GridToTabText(const kib::GridTable& grid) {
  QStringList lines;
  for (const auto& row : grid.rows) {
    QStringList fields;
    for (const kib::GridCell& cell : row) {
      QString t = SpreadsheetSafeText(cell.text);
      t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
      for (QChar& ch : t)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r')) ch = QLatin1Char(' ');
      fields << t;
    }
    lines << fields.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n')) + (lines.isEmpty() ? QString() : QStringLiteral("\n"));
}

namespace {

QString htmlTable(const kib::GridTable& grid) {
  QString h = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n");
  for (int r = 0; r < grid.rowCount(); ++r) {
    const bool header = isHeaderRow(grid, r);
    if (header) h += QStringLiteral("<thead>\n");
    if (r == (grid.hasHeader ? 1 : 0)) h += QStringLiteral("<tbody>\n");
    h += QStringLiteral("<tr>");
    const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
    const auto& row = grid.rows.at(r);
    for (int c = 0; c < row.size(); ++c) {
      const kib::GridCell& cell = row.at(c);
      h += QLatin1Char('<') + tag;
      // Widths on the first row size the columns (rich-text renderers
      // ignore column groups).
      if (r == 0 && !grid.columnWidths.isEmpty()) h += QStringLiteral(" width=\"%1\"").arg(columnWidthPx(grid, c));
      if (cell.background.isValid()) h += QStringLiteral(" bgcolor=\"") + cell.background.name() + QLatin1Char('"');
      const QString style = htmlCellStyle(cell);
      if (!style.isEmpty()) h += QStringLiteral(" style=\"") + style + QLatin1Char('"');
      h += QLatin1Char('>') + htmlCellText(cell.text) + QStringLiteral("</") + tag + QLatin1Char('>');
    }
    h += QStringLiteral("</tr>\n");
    if (header) h += QStringLiteral("</thead>\n");
  }
  if (grid.rowCount() > (grid.hasHeader ? 1 : 0)) h += QStringLiteral("</tbody>\n");
  h += QStringLiteral("</table>\n");
  return h;
}

}  // namespace

QString GridToHtmlDocument(const kib::GridTable& grid, const QString& title, const QString& frameFolder) {
  // The program's page frame when both of its files are there.
  if (!frameFolder.isEmpty()) {
    const QByteArray head = HtmlFrameText(frameFolder, QStringLiteral("HeaderCSS.Htm"));
    const QByteArray foot = HtmlFrameText(frameFolder, QStringLiteral("Footer.Htm"));
    if (!head.isEmpty() && !foot.isEmpty()) return QString::fromUtf8(head) + htmlTable(grid) + QString::fromUtf8(foot);
  }
  QString h;
  h += QStringLiteral(
      "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"generator\" content=\"Kibano\">\n<title>");
  h += htmlCellText(title);
  h += QStringLiteral(
      "</title>\n<style>\n"
      "body { font-family: \"Segoe UI\", \"DejaVu Sans\", Arial, sans-serif; font-size: 10pt; }\n"
      "table { border-collapse: collapse; }\n"
      "th, td { border: 1px solid #a0a0a0; padding: 2px 6px; vertical-align: top; }\n"
      "th { background-color: #dce6f1; text-align: left; }\n"
      "</style>\n</head>\n<body>\n");
  h += htmlTable(grid);
  h += QStringLiteral("</body>\n</html>\n");
  return h;
}

QString GridToClipboardHtml(const kib::GridTable& grid) {
  kib::GridTable safe = grid;
  for (auto& row : safe.rows)
    for (kib::GridCell& cell : row) cell.text = SpreadsheetSafeText(cell.text);
  return GridToHtmlDocument(safe, u"Kibano"_s);
}

QByteArray GridToRtf(const kib::GridTable& grid) {
  // Colour table: index 0 is the reader's default colour.
  QList<QRgb> colours;
  auto colourIndex = [&colours](const QColor& c) {
    const QRgb rgb = c.rgb() & 0xFFFFFF;
    qsizetype i = colours.indexOf(rgb);
    if (i < 0) {
      colours.append(rgb);
      i = colours.size() - 1;
    }
    return static_cast<int>(i) + 1;
  };
  QByteArray body;
  const int cols = grid.columnCount();
  for (int r = 0; r < grid.rowCount(); ++r) {
    const bool header = isHeaderRow(grid, r);
    body += "\\trowd\\trgaph70\\trleft0";
    if (header) body += "\\trhdr";
    body += '\n';
    int edge = 0;
    const auto& row = grid.rows.at(r);
    for (int c = 0; c < cols; ++c) {
      const kib::GridCell& cell = row.at(c);
      if (cell.background.isValid())
        body += "\\clcbpat" + QByteArray::number(colourIndex(cell.background));
      else if (header)
        body += "\\clcbpat" + QByteArray::number(colourIndex(QColor(0xdc, 0xe6, 0xf1)));
      body +=
          "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
          "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
      edge += columnWidthPx(grid, c) * 15;  // twips at 96 dpi
      body += "\\cellx" + QByteArray::number(edge) + '\n';
    }
    for (int c = 0; c < cols; ++c) {
      const kib::GridCell& cell = row.at(c);
      body += "\\pard\\intbl";
      if (cell.alignment & Qt::AlignRight)
        body += "\\qr";
      else if (cell.alignment & Qt::AlignHCenter)
        body += "\\qc";
      body += '{';
      bool control = false;
      if (header || cell.bold) {
        body += "\\b";
        control = true;
      }
      if (cell.foreground.isValid()) {
        body += "\\cf" + QByteArray::number(colourIndex(cell.foreground));
        control = true;
      }
      if (control) body += ' ';  // ends the control word; a blank elsewhere would be text
      appendRtfText(body, cell.text);
      body += "}\\cell\n";
    }
    body += "\\row\n";
  }
  QByteArray out;
  out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
  out += "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n";
  out += "{\\colortbl;";
  for (QRgb rgb : colours) out += rtfColour(QColor(rgb));
  out += "}\n";
  out += "{\\*\\generator Kibano;}\n";
  out += "\\viewkind4\\f0\\fs18\n";
  out += body;
  out += "\\pard\\par\n}\n";
  return out;
}

double LayOutGridPages(QTextDocument& doc, const kib::GridTable& grid, const QString& title, const QPageLayout& page) {
  // Column widths are screen pixels; the document is laid out in the same
  // units, so a page holds what fits on its printable width at 96 dpi.
  const QRectF area = page.paintRect(QPageLayout::Point);
  const double pageWidth = area.width() * 96.0 / 72.0;
  const double aspect = area.height() / area.width();
  QFont font = doc.defaultFont();
  font.setPointSize(8);
  doc.setDefaultFont(font);
  // A document breaks lines anywhere by default, so a column narrower on
  // screen than its longest word printed "12" as "1" over "2". Breaking at
  // word boundaries only makes each column at least as wide as its longest
  // word or number; the widening below then fits the table onto the page.
  QTextOption wrap = doc.defaultTextOption();
  wrap.setWrapMode(QTextOption::WordWrap);
  doc.setDefaultTextOption(wrap);
  doc.setHtml(GridToHtmlDocument(grid, title));
  // A wider page of the same shape, printed onto the real one, shrinks the
  // table evenly. Widening can let wrapped cells grow, so lay out again
  // until the table fits the page it is on.
  double width = pageWidth;
  doc.setPageSize(QSizeF(width, width * aspect));
  for (int pass = 0; pass < 4; ++pass) {
    // The document's own size leaves out the right border of a table that
    // runs over; the table frames themselves say where they end.
    double needed = doc.documentLayout()->documentSize().width();
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
      needed = std::max(needed, doc.documentLayout()->frameBoundingRect(frame).right() + doc.documentMargin());
    if (needed <= width) break;
    width = needed;
    doc.setPageSize(QSizeF(width, width * aspect));
  }
  return pageWidth / width;
}

void PrintGridTable(const kib::GridTable& grid, const QString& title, QPagedPaintDevice& device) {
  QTextDocument doc;
  LayOutGridPages(doc, grid, title, device.pageLayout());
  // A document with a page size prints each of its pages onto one page of
  // the device, scaled to the device's printable area.
  doc.print(&device);
}

QByteArray GridToPdf(const kib::GridTable& grid, const QString& title, const QString& creator) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setTitle(title);
    writer.setCreator(creator);
    int total = 0;
    for (int c = 0; c < grid.columnCount(); ++c) total += columnWidthPx(grid, c);
    // About the printable width of a portrait A4 page at screen resolution.
    const bool wide = total > 700;
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), wide ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    PrintGridTable(grid, title, writer);
  }
  buffer.close();
  return bytes;
}

bool WriteWholeFile(const QString& file, const QByteArray& content, QString* error,
                    std::optional<QFileDevice::Permissions> permissions) {
  return WriteFileWhole(file, content, permissions ? *permissions : FileAccessPermissions(FileAccessFor(file)), error);
}

bool GridToXlsxFile(const kib::GridTable& grid, const QString& file, QString* error,
                    std::optional<QFileDevice::Permissions> permissions) {
  // The library opens the workbook by name when it closes it, so it writes
  // into a folder of this account alone, and only the finished workbook
  // takes the target's place: a failed write leaves the target as it was.
  PrivateWriteFolder folder(file);
  if (!folder.isValid()) {
    if (error) *error = folder.error();
    return false;
  }
  const QByteArray name = QFile::encodeName(folder.filePath());
  lxw_workbook* wb = workbook_new(name.constData());
  if (!wb) {
    if (error) *error = u"Die Arbeitsmappe konnte nicht angelegt werden (zu wenig Speicher)."_s;
    return false;
  }
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Tabelle1");
  QHash<FormatKey, lxw_format*> formats;
  auto formatFor = [&](const kib::GridCell& cell, bool header, int date) -> lxw_format* {
    int align = 0;
    if (cell.alignment & Qt::AlignRight)
      align = LXW_ALIGN_RIGHT;
    else if (cell.alignment & Qt::AlignHCenter)
      align = LXW_ALIGN_CENTER;
    const FormatKey key{header || cell.bold, cell.background.isValid() ? (cell.background.rgb() | 0xFF000000u) : 0u,
                        cell.foreground.isValid() ? (cell.foreground.rgb() | 0xFF000000u) : 0u, align, date};
    if (!key.bold && !key.background && !key.foreground && !key.align && !key.date) return nullptr;
    auto it = formats.constFind(key);
    if (it != formats.constEnd()) return it.value();
    lxw_format* f = workbook_add_format(wb);
    if (key.bold) format_set_bold(f);
    if (key.background) format_set_bg_color(f, lxwColour(key.background));
    if (key.foreground) format_set_font_color(f, lxwColour(key.foreground));
    if (key.align) format_set_align(f, static_cast<uint8_t>(key.align));
    if (key.date) format_set_num_format(f, key.date == 2 ? "dd.mm.yyyy hh:mm:ss" : "dd.mm.yyyy");
    formats.insert(key, f);
    return f;
  };

  lxw_error err = LXW_NO_ERROR;
  for (int c = 0; c < grid.columnCount() && err == LXW_NO_ERROR; ++c) {
    // Excel measures columns in characters of about 7 pixels.
    const double chars = columnWidthPx(grid, c) / 7.0;
    err = worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), chars, nullptr);
  }
  for (int r = 0; r < grid.rowCount() && err == LXW_NO_ERROR; ++r) {
    const auto& row = grid.rows.at(r);
    for (int c = 0; c < row.size() && err == LXW_NO_ERROR; ++c) {
      const kib::GridCell& cell = row.at(c);
      const bool header = isHeaderRow(grid, r);
      // A date column's dates become date cells, so a spreadsheet sorts and
      // computes with them; other texts of the column stay texts, and so do
      // dates before 1900, which a spreadsheet cannot count.
      kib::DateTextValue date;
      if (!header && grid.dateColumns.value(c)) date = kib::ReadDateText(cell.text);
      if (date.isValid() && date.moment.date().year() < 1900) date = kib::DateTextValue();
      lxw_format* f = formatFor(cell, header, date.isValid() ? (date.hasTime ? 2 : 1) : 0);
      const QByteArray text = cell.text.left(kMaxCellChars).toUtf8();
      if (date.isValid()) {
        lxw_datetime when = lxwDateTime(date.moment);
        err = worksheet_write_datetime(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), &when, f);
      } else if (const std::optional<double> number = header ? std::nullopt : SpreadsheetNumber(cell.text)) {
        err = worksheet_write_number(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), *number, f);
      } else if (text.isEmpty()) {
        if (f) err = worksheet_write_blank(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), f);
      } else {
        err = worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), text.constData(), f);
      }
    }
  }
  const lxw_error closeErr = workbook_close(wb);
  if (err == LXW_NO_ERROR) err = closeErr;
  if (err != LXW_NO_ERROR) {
    if (error) *error = xlsxErrorText(err);
    return false;
  }
  // A write the library did not notice failing leaves a zip without its
  // closing directory.
  if (!endsAsZip(folder.filePath())) {
    if (error) *error = xlsxErrorText(LXW_ERROR_ZIP_CLOSE);
    return false;
  }
  if (!folder.moveOntoTarget(permissions ? *permissions : FileAccessPermissions(FileAccessFor(file)))) {
    if (error) *error = folder.error();
    return false;
  }
  return true;
}
