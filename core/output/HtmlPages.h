#pragma once
// The program's HTML pages: a page frame read from two files of the Ini
// folder (HeaderCSS.Htm, Footer.Htm), free text lines and tables made from a
// grid. Course statistics, the optimisation protocol and the change protocol
// are written with these routines.

#include <QSet>
#include <QString>

#include "platform/GridTable.h"

class QTextStream;

// Column numbers of a table that are written centred or right-aligned.
using THtmlColumns = QSet<int>;

// "ä" -> "&auml;" and its kin, "ß" -> "&szlig;", and the pick-list column
// separator " — " -> " - ". Markup in the text passes unchanged.
QString HtmlEncodeUmlauts(const QString& text);

// Escapes the four characters that would turn data into markup: & < > "
// (Qt's escaping, kept under this name for the page writers).
QString HtmlEscape(const QString& text);

// Grid cells are data and are escaped whole, "~id~" and "td:...;" in them
// included. A cell built with HtmlMarkupCell is written as markup instead
// (links of the statistics pages); only in such a cell a leading "~id~"
// becomes the cell's id and "td:...;" the cell's attributes.
QString HtmlMarkupCell(const QString& html);
// A data cell with an id and attributes that the program chose (either may
// be empty); the text is escaped.
QString HtmlAttributedCell(const QString& text, const QString& id, const QString& attributes);

// Writes a free text line (markup allowed): nothing for a blank text,
// "<hr>" as "<hr />", "~n" as n lines "<br>", "a~b" as "a<br>b".
void WriteHtmlLine(QTextStream& out, const QString& text);

// The opening tag, text and closing tag of one table cell as written into
// the page (exposed for the page writers that build their own rows).
QString HtmlTableCell(const QString& cellText, int col, bool headerCell, const THtmlColumns& centred,
                      const THtmlColumns& rightAligned);

// Writes the grid as one table (empty rows and columns left out, row 0 as
// header row when headerRow is set).
void WriteHtmlTable(QTextStream& out, const kib::GridTable& grid, bool headerRow, const THtmlColumns& centred,
                    const THtmlColumns& rightAligned);

// Writes the page `file`: the header file's lines, the old content of the
// file (when keepOldContent is set), line1 and line2, the grid as table
// (empty rows and columns left out, row 0 as header row when headerRow is
// set), line3 and the footer file's lines. Missing frame files are skipped.
// The file is replaced as a whole; false when it could not be written, in
// which case an existing file is left as it was.
bool GridToHtmlFile(const kib::GridTable& grid, const QString& file, const QString& headerFile, bool headerRow,
                    const THtmlColumns& centred, const THtmlColumns& rightAligned, bool keepOldContent,
                    const QString& line1, const QString& line2, const QString& line3, const QString& footerFile);

// The page frame of the Ini folder: the file of that name whatever the
// letter case of the name on disk (empty when there is none), and its text
// with line ends as the pages write them (empty when missing or unreadable).
QString FindHtmlFrameFile(const QString& folder, const QString& name);
QByteArray HtmlFrameText(const QString& folder, const QString& name);

// Appends the encoded text as one line to `file`, creating it when missing.
// False on an I/O error (the file is then left as it was).
bool AppendHtmlLine(const QString& text, const QString& file);
// The same for several lines with one opening of the file: each line is
// encoded and handed to the file's buffer in turn, so thousands of lines
// never stand in memory as one text. All lines or none stay in the file.
bool AppendHtmlLines(const QStringList& lines, const QString& file);
