#pragma once
// The file formats of the standard grid export, each written from a grid as
// shown. The texts and byte arrays are complete files; the file writers
// replace the target only when the whole file was written.

#include <QByteArray>
#include <QFileDevice>
#include <QPageLayout>
#include <QString>
#include <optional>

#include "platform/GridTable.h"

class QPagedPaintDevice;
class QTextDocument;

// A cell text for a delimited file that people open in a spreadsheet, which
// must read it as text and never run it as a formula: a text starting with
// "=", "+", "-", "@", a tab or a carriage return gets a leading apostrophe,
// the usual mark for "this is text". A plain number with a sign in German or
// C form ("-3", "-2,5", "+1.5", "-1.234,5") stays a number, and a lone "+"
// or "-" (the program's yes/no marks) stays as it is.
// Files other programs read in a fixed format do not use this.
QString SpreadsheetSafeText(const QString& text);

// The number a spreadsheet cell holds for a cell text that is a plain
// number as a spreadsheet would show it, so the workbook sums and sorts it
// as one: an optional minus, digits without a leading zero, a decimal comma
// with a fraction not ending in 0, at most 11 digits ("12", "-3", "2,5",
// "0,75"). Anything else stays text: "007" and other codes with a leading
// zero, "+3", "2,50", "2.5" and "1.234" (a point could mean either), blanks
// around the digits, longer digit strings (the spreadsheet would show them
// rounded or as a power of ten).
std::optional<double> SpreadsheetNumber(const QString& text);

// ";"-separated text, UTF-8 with byte-order mark so spreadsheet programs
// read umlauts. Every cell goes through SpreadsheetSafeText; empty cells and
// cells with ";", a quote or a line break are quoted, quotes doubled; lines
// end with CR LF.
QByteArray GridToCsv(const kib::GridTable& grid, QChar separator = QLatin1Char(';'));

// Tab-separated lines for the clipboard; tabs and line breaks inside a cell
// become blanks so the layout survives pasting, and every cell goes through
// SpreadsheetSafeText, since a spreadsheet is where such text is pasted.
QString GridToTabText(const kib::GridTable& grid);

// A complete HTML document with one table: header row as th cells, colours,
// bold and alignment as style, data escaped and umlauts as entities. Also
// what word processors open as a ".doc" file. With a frame folder holding the
// program's page frame (HeaderCSS.Htm, Footer.Htm) the table is written
// inside that frame; the built-in head only stands in when a frame file is
// missing.
QString GridToHtmlDocument(const kib::GridTable& grid, const QString& title, const QString& frameFolder = QString());

// The HTML document the clipboard offers: GridToHtmlDocument with every
// cell through SpreadsheetSafeText, since a spreadsheet is where such a
// table is pasted and it would take "=…" cells for live formulas.
QString GridToClipboardHtml(const kib::GridTable& grid);

// An RTF document with one table (header row bold and repeated on every
// page, colours, column widths); non-ASCII characters as \'xx or \uN?.
QByteArray GridToRtf(const kib::GridTable& grid);

// Lays `doc` out as the grid's table (the HTML document of the grid) for
// pages with the printable area of `page`: a table wider than that area is
// scaled down evenly so that every column is on the page, never cut off;
// rows run over as many pages as needed, header row repeated. A cell breaks
// its lines between words only: a column is at least as wide as its longest
// word or number, wider than on screen where need be. The document
// then prints with QTextDocument::print on a device with that page layout.
// Returns the scale (1 when the table fits as on screen).
double LayOutGridPages(QTextDocument& doc, const kib::GridTable& grid, const QString& title, const QPageLayout& page);

// Prints the grid's table on `device` as LayOutGridPages lays it out.
void PrintGridTable(const kib::GridTable& grid, const QString& title, QPagedPaintDevice& device);

// A PDF document of the grid as PrintGridTable prints it on A4 pages;
// landscape for wide grids.
QByteArray GridToPdf(const kib::GridTable& grid, const QString& title, const QString& creator);

// An .xlsx workbook with one sheet: header row bold, texts as texts, cell
// colours, column widths; in a date column the cells that read as dates as
// date cells shown "dd.mm.yyyy" or "dd.mm.yyyy hh:mm:ss"; below the header
// the texts SpreadsheetNumber takes as numbers as number cells. No cell is
// ever a formula. The workbook is written in a PrivateWriteFolder beside the
// target and then moved onto it (a link at the target is replaced). False
// with a reason (German) when it could not be written; the target is then
// left as it was. Without permissions the workbook gets those of the
// file-access rule.
bool GridToXlsxFile(const kib::GridTable& grid, const QString& file, QString* error = nullptr,
                    std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Writes bytes as the whole new content of `file`. False with a reason on
// any I/O error; the target is then left as it was.
// The new file gets the permissions (without: those of the file-access
// rule) before anything is written.
bool WriteWholeFile(const QString& file, const QByteArray& content, QString* error = nullptr,
                    std::optional<QFileDevice::Permissions> permissions = std::nullopt);
