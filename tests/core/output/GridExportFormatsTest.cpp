/*
 * Tests the grid exports: CSV, tab text, clipboard HTML and xlsx files, printed page layout and
 * PDF. A cell that starts like a formula must reach a spreadsheet as text, while signed plain
 * numbers and the +/- marks stay as they are. xlsx cells become number or date cells only when
 * their text is exactly the shown form. LayOutGridPages must put every column on the page and
 * break cell lines only at blanks or hyphens. Forked children stand in for a full disk and for
 * another account swapping working names for links, to show a failed or contested xlsx write
 * leaves the target and other files as they were.
 */
#include "core/output/GridExportFormats.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "tests/support/XlsxTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct SafeCase {
  const char* text;
  const char* expected;
};

TEST(SpreadsheetSafeText, FormulaStartersGetAnApostropheNumbersAndMarksStay) {
  // A leading =, +, - or @ gets an apostrophe, also behind a tab or CR. A signed text is left
  // alone only if it is a plain number, so "-2+3" and "+49 221 123" get the mark while "-1.234,5"
  // does not. A leading blank or an existing apostrophe also leaves the text as it is.
  const SafeCase cases[] = {
      // What a spreadsheet would run.
      {"=HYPERLINK(\"http://x\";\"Klick\")", "'=HYPERLINK(\"http://x\";\"Klick\")"},
      {"=1+1", "'=1+1"},
      {"+A1", "'+A1"},
      {"-A1*2", "'-A1*2"},
      {"@SUMME(A1:A3)", "'@SUMME(A1:A3)"},
      {"=", "'="},
      {"\t=1+1", "'\t=1+1"},
      {"\r=1+1", "'\r=1+1"},
      {"-2+3", "'-2+3"},
      {"+49 221 123", "'+49 221 123"},
      {"-1,5e3", "'-1,5e3"},
      {"-cmd|' /C calc'!A0", "'-cmd|' /C calc'!A0"},
      // Plain numbers with a sign, German and C form.
      {"-3", "-3"},
      {"+49", "+49"},
      {"-2,5", "-2,5"},
      {"-2.5", "-2.5"},
      {"+0,75", "+0,75"},
      {"-1.234,5", "-1.234,5"},
      {"-1.234.567", "-1.234.567"},
      // The program's yes/no marks.
      {"+", "+"},
      {"-", "-"},
      // Nothing to do.
      {"", ""},
      {"Müller", "Müller"},
      {"5a", "5a"},
      {"a=b", "a=b"},
      {" =1+1", " =1+1"},
      {"'=1", "'=1"},
  };
  for (const SafeCase& c : cases)
    EXPECT_EQ(SpreadsheetSafeText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

// A remark that would be a live link, a subtraction, a plain negative number
// and a yes/no mark, below a header.
kib::GridTable remarks() {
  return kib::GridTable::FromTexts({
      {u"Name"_s, u"Bemerkung"_s, u"Saldo"_s, u"Sperre"_s},
      {u"Öz"_s, u"=HYPERLINK(\"http://x\";\"Klick\")"_s, u"-2,5"_s, u"-"_s},
      {u"Lang"_s, u"-A1*2"_s, u"+3"_s, u"+"_s},
  });
}

TEST(GridToCsv, FormulaCellsAreTextNumbersStayNumbers) {
  const QByteArray csv = GridToCsv(remarks());
  ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
  // The byte order mark is cut off before comparing. Fields are separated by semicolons and rows
  // end in CRLF. The HYPERLINK cell holds quotes and a semicolon, so it is quoted with its quotes
  // doubled, and the apostrophe sits inside the quotes.
  EXPECT_EQ(QString::fromUtf8(csv.mid(3)),
            u"Name;Bemerkung;Saldo;Sperre\r\n"
            u"Öz;\"'=HYPERLINK(\"\"http://x\"\";\"\"Klick\"\")\";-2,5;-\r\n"
            u"Lang;'-A1*2;+3;+\r\n"_s);
}

TEST(GridToTabText, PastedFormulaCellsAreText) {
  kib::GridTable g = remarks();
  g.rows[2][1].text = u"\t=1+1"_s;  // the tab becomes a blank after the mark
  // Tab text ends rows with a bare LF and writes its cells unquoted.
  EXPECT_EQ(GridToTabText(g),
            u"Name\tBemerkung\tSaldo\tSperre\n"
            u"Öz\t'=HYPERLINK(\"http://x\";\"Klick\")\t-2,5\t-\n"
            u"Lang\t' =1+1\t+3\t+\n"_s);
}

TEST(GridToXlsxFile, FormulaTextsAreWrittenAsTexts) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(u"liste.xlsx"_s);
  ASSERT_TRUE(GridToXlsxFile(remarks(), file));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Reads the worksheet XML straight out of the zip to make sure no <f> formula element was
  // written, with or without attributes.
  const QByteArray sheet = kibtest::ZipEntry(f.readAll(), u"xl/worksheets/sheet1.xml"_s);
  ASSERT_FALSE(sheet.isEmpty());
  EXPECT_FALSE(sheet.contains("<f>")) << "a cell was written as a formula";
  EXPECT_FALSE(sheet.contains("<f ")) << "a cell was written as a formula";
  const QList<QStringList> texts = kibtest::XlsxSheetTexts(file);
  ASSERT_EQ(texts.size(), 3);
  // A workbook cell is text by its type, so it keeps its text unmarked.
  EXPECT_EQ(texts[1].value(1), u"=HYPERLINK(\"http://x\";\"Klick\")"_s);
  EXPECT_EQ(texts[2].value(1), u"-A1*2"_s);
}

// In a date column the shown German dates become date cells with a German
// date format, so a spreadsheet sorts and counts with them; a text that is
// no date, a date before the spreadsheet's calendar, the header and dates
// in other columns stay texts.
TEST(GridToXlsxFile, DatesOfADateColumnAreDateCells) {
  kib::GridTable g = kib::GridTable::FromTexts({
      {u"Name"_s, u"letzte Änderung"_s, u"Bemerkung"_s},
      {u"Meier"_s, u"13.12.2026 18:14:26"_s, u"02.01.2008"_s},
      {u"Abel"_s, u"02.01.2008"_s, QString()},
      {u"Zander"_s, u"unbekannt"_s, QString()},
      {u"Alt"_s, u"01.01.1850"_s, QString()},
  });
  // Only column 1 is a date column, so the same date in column 2 stays a text.
  g.dateColumns = {false, true, false};
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(u"liste.xlsx"_s);
  ASSERT_TRUE(GridToXlsxFile(g, file));
  const QList<QList<kibtest::XlsxCell>> cells = kibtest::XlsxSheetCells(file);
  ASSERT_EQ(cells.size(), 5);

  // 13.12.2026 is day 46369, and 18:14:26 is 18*3600 + 14*60 + 26 = 65666 seconds, so the serial
  // is 46369 plus 65666/86400 of a day.
  const kibtest::XlsxCell moment = cells[1].value(1);
  // An empty cell type marks a number cell; the number format is what makes it show as a date.
  EXPECT_EQ(moment.type, QString());
  EXPECT_NEAR(moment.value.toDouble(), 46369 + 65666.0 / 86400, 1e-6);  // days since 30.12.1899
  EXPECT_EQ(moment.numberFormat, u"dd.mm.yyyy hh:mm:ss"_s);
  const kibtest::XlsxCell day = cells[2].value(1);
  EXPECT_EQ(day.type, QString());
  EXPECT_EQ(day.value, u"39449"_s);
  EXPECT_EQ(day.numberFormat, u"dd.mm.yyyy"_s);

  // The header, a text that is no date, a date before 30.12.1899 and a date outside the date
  // column all stay string cells of type s.
  for (const auto& [row, col, text] : {std::tuple{0, 1, u"letzte Änderung"_s}, std::tuple{3, 1, u"unbekannt"_s},
                                       std::tuple{4, 1, u"01.01.1850"_s}, std::tuple{1, 2, u"02.01.2008"_s}}) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(cells[row].value(col).type, u"s"_s);
    EXPECT_EQ(cells[row].value(col).value, text);
  }
}

// The course-choice grid as the main window shows it: wider than any page,
// "ID" first and "letzte Änderung" last.
kib::GridTable wideGrid(int dataRows) {
  const QStringList headers = {
      u"ID"_s,   u"Klasse"_s,    u"Name"_s,     u"Vorname"_s,        u"W1"_s, u"W2"_s, u"W3"_s, u"ZW"_s, u"Kurs-Bez."_s,
      u"Note"_s, u"Bemerkung"_s, u"Benutzer"_s, u"letzte Änderung"_s};
  QList<QStringList> rows{headers};
  for (int r = 0; r < dataRows; ++r)
    rows << QStringList{QString::number(1000 + r),
                        u"7a"_s,
                        u"Mustermann"_s,
                        u"Erika"_s,
                        u"12"_s,
                        u"14"_s,
                        u"15"_s,
                        u"12"_s,
                        u"Bio1"_s,
                        u"2"_s,
                        u"Bemerkung zum Kurswunsch"_s,
                        u"Verwaltung"_s,
                        u"13.12.2026 10:15:00"_s};
  kib::GridTable g = kib::GridTable::FromTexts(rows);
  g.columnWidths = {60, 60, 160, 140, 50, 50, 50, 50, 120, 50, 260, 110, 150};
  return g;
}

QTextTable* firstTable(QTextDocument& doc) {
  // Returns the first table among the root frame's direct child frames, or nullptr when the
  // document has none.
  for (QTextFrame* frame : doc.rootFrame()->childFrames())
    if (auto* table = qobject_cast<QTextTable*>(frame)) return table;
  return nullptr;
}

QString cellText(QTextTable* table, int row, int col) {
  const QTextTableCell cell = table->cellAt(row, col);
  QTextCursor cursor = cell.firstCursorPosition();
  // Selects from the cell's first to its last cursor position, covering the whole cell text.
  cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
  return cursor.selectedText();
}

struct PageCase {
  const char* name;
  int columns;  // of wideGrid, from the left
  QPageLayout::Orientation orientation;
  bool scaled;
};

TEST(LayOutGridPages, EveryColumnIsOnThePage) {
  const PageCase cases[] = {
      {"wide grid, landscape", 13, QPageLayout::Landscape, true},
      {"wide grid, portrait", 13, QPageLayout::Portrait, true},
      {"narrow grid, portrait", 3, QPageLayout::Portrait, false},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    kib::GridTable grid = wideGrid(5);
    // Narrow cases keep only the leftmost columns of each row and of the widths.
    for (auto& row : grid.rows) row = row.mid(0, c.columns);
    grid.columnWidths = grid.columnWidths.mid(0, c.columns);
    const QPageLayout page(QPageSize(QPageSize::A4), c.orientation, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    QTextDocument doc;
    const double scale = LayOutGridPages(doc, grid, u"Kursdaten"_s, page);
    // Printable width in the document's 1/96-inch units. A4 portrait with 12 mm margins leaves 186
    // mm, which is 527.2 pt, and times 96/72 gives about 703.
    const double printable = page.paintRect(QPageLayout::Point).width() * 96.0 / 72.0;
    const QSizeF pageSize = doc.pageSize();
    // The document's page is the printable area's shape, `scale` times
    // smaller when printed.
    EXPECT_NEAR(pageSize.width() * scale, printable, 0.5);
    // The ratio check shows that scaling kept the page's proportions.
    EXPECT_NEAR(pageSize.height() / pageSize.width(),
                page.paintRect(QPageLayout::Point).height() / page.paintRect(QPageLayout::Point).width(), 1e-6);
    // The 13-column grid has to shrink in both orientations, while three columns fit unscaled in
    // portrait.
    if (c.scaled)
      EXPECT_LT(scale, 1.0);
    else
      EXPECT_DOUBLE_EQ(scale, 1.0);

    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columns(), c.columns);
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    // The table's right edge and each header block must lie within the page width, so no column is
    // cut off.
    EXPECT_LE(layout->frameBoundingRect(table).right(), pageSize.width());
    for (int col = 0; col < c.columns; ++col) {
      EXPECT_EQ(cellText(table, 0, col), grid.text(col, 0));
      const QRectF header = layout->blockBoundingRect(table->cellAt(0, col).firstCursorPosition().block());
      EXPECT_GE(header.left(), 0.0) << grid.text(col, 0).toStdString();
      EXPECT_LE(header.right(), pageSize.width()) << grid.text(col, 0).toStdString();
    }
  }
}

// The course administration's columns as narrow as a user may drag them on
// screen: an ID, yes/no marks, a colour number and headers far wider than
// their column. Printed, no cell breaks inside a word or a number, and the
// widened table still lies on the page.
kib::GridTable narrowCourseGrid(int copies) {
  QStringList headers;
  QList<QStringList> rows(3);
  QList<int> widths;
  // Each copy adds the same five columns, so four copies make 20 columns with widths of 8 to 30,
  // far narrower than headers such as "Bezeichnung".
  for (int k = 0; k < copies; ++k) {
    headers << u"ID"_s << u"Sichtbar"_s << u"Sortierung"_s << u"Farbe"_s << u"Bezeichnung"_s;
    rows[0] << u"12"_s << u"+"_s << u"3"_s << u"16.777.215"_s << u"Mathematik Grundkurs"_s;
    rows[1] << u"1234"_s << u"-"_s << u"10"_s << u"255"_s << u"Kurs-Bez. 13.12.2026 10:15:00"_s;
    rows[2] << u"7"_s << u"+"_s << u"200"_s << u"65.280"_s << u"Sportförderunterricht"_s;
    widths << 8 << 12 << 12 << 20 << 30;
  }
  kib::GridTable g = kib::GridTable::FromTexts(QList<QStringList>{headers} + rows);
  g.columnWidths = widths;
  return g;
}

TEST(LayOutGridPages, NoCellBreaksInsideAWord) {
  const struct {
    const char* name;
    int copies;
    QPageLayout::Orientation orientation;
  } cases[] = {
      {"few columns, portrait", 1, QPageLayout::Portrait},
      {"many columns, portrait", 4, QPageLayout::Portrait},
      {"many columns, landscape", 4, QPageLayout::Landscape},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const kib::GridTable grid = narrowCourseGrid(c.copies);
    const QPageLayout page(QPageSize(QPageSize::A4), c.orientation, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    QTextDocument doc;
    LayOutGridPages(doc, grid, u"Verwaltung der Kurse"_s, page);
    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columns(), grid.columnCount());
    ASSERT_EQ(table->rows(), grid.rowCount());
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    EXPECT_LE(layout->frameBoundingRect(table).right(), doc.pageSize().width());
    for (int row = 0; row < grid.rowCount(); ++row) {
      for (int col = 0; col < grid.columnCount(); ++col) {
        const QString text = grid.text(col, row);
        const QTextBlock block = table->cellAt(row, col).firstCursorPosition().block();
        ASSERT_EQ(block.text(), text);
        const QTextLayout* lines = block.layout();
        ASSERT_GE(lines->lineCount(), 1) << text.toStdString();
        // A line may only start after a blank or a hyphen.
        for (int n = 1; n < lines->lineCount(); ++n) {
          // textStart of line n is its first character, and the character before it must be the
          // blank or hyphen where the break fell; "Kurs-Bez. 13.12.2026 10:15:00" may break after
          // the hyphen or a blank.
          const int start = lines->lineAt(n).textStart();
          EXPECT_TRUE(text.at(start - 1) == u' ' || text.at(start - 1) == u'-')
              << text.toStdString() << " broken before character " << start;
        }
        // A text with neither, such as "Sortierung" or "16.777.215", must stay on one line, so its
        // column has to widen instead.
        if (!text.contains(u' ') && !text.contains(u'-')) {
          EXPECT_EQ(lines->lineCount(), 1) << text.toStdString();
        }
        const QRectF cell = layout->blockBoundingRect(block);
        EXPECT_GE(cell.left(), 0.0) << text.toStdString();
        EXPECT_LE(cell.right(), doc.pageSize().width()) << text.toStdString();
      }
    }
  }
}

TEST(GridToPdf, LongWideGridRunsOverPages) {
  // Counts page objects; the newline after /Page keeps the /Type /Pages tree node out of the
  // count.
  const auto pages = [](const QByteArray& pdf) { return pdf.count("/Type /Page\n"); };
  const QByteArray shortPdf = GridToPdf(wideGrid(3), u"Standard PDF-Export: x.pdf"_s, u"Kibano"_s);
  const QByteArray longPdf = GridToPdf(wideGrid(120), u"Standard PDF-Export: x.pdf"_s, u"Kibano"_s);
  ASSERT_TRUE(shortPdf.startsWith("%PDF"));
  ASSERT_TRUE(longPdf.startsWith("%PDF"));
  // Three rows fit on one page, while 120 rows must run onto more.
  EXPECT_EQ(pages(shortPdf), 1);
  EXPECT_GT(pages(longPdf), 1);
}

struct NumberCase {
  const char* text;
  std::optional<double> number;
};

TEST(SpreadsheetNumber, OnlyTextsShownExactlyAsTheNumberAreNumbers) {
  // A text is a number only when a spreadsheet would show the number exactly as written. That
  // means no leading zero, no sign but a minus, no "-0", and a decimal comma without trailing
  // zeros. It also means no thousands points, no blanks and no exponent; the limit falls between
  // 11 and 12 digits, and only ASCII digits count.
  const NumberCase cases[] = {
      // What a spreadsheet shows for the number itself.
      {"0", 0.0},
      {"12", 12.0},
      {"1042", 1042.0},
      {"-3", -3.0},
      {"2,5", 2.5},
      {"0,75", 0.75},
      {"-1,25", -1.25},
      {"12345678901", 12345678901.0},
      {"1234567890,1", 1234567890.1},
      // Codes and texts that would change when shown as a number.
      {"007", std::nullopt},
      {"01067", std::nullopt},
      {"-0", std::nullopt},
      {"+3", std::nullopt},
      {"2,50", std::nullopt},
      {"2,0", std::nullopt},
      {",5", std::nullopt},
      {"5,", std::nullopt},
      {"2.5", std::nullopt},
      {"1.234", std::nullopt},
      {"1.234,5", std::nullopt},
      {"1e5", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"123456789012", std::nullopt},
      {"(2)", std::nullopt},
      {"5a", std::nullopt},
      {"=1+1", std::nullopt},
      {"\u0661\u0662", std::nullopt},  // digits of another script
      {"", std::nullopt},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(SpreadsheetNumber(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(GridToClipboardHtml, FormulaCellsAreMarkedAsText) {
  const QString html = GridToClipboardHtml(remarks());
  // Quotes are HTML-escaped inside the cell, and the apostrophe mark is kept as in the CSV.
  EXPECT_TRUE(html.contains(u"<td>'=HYPERLINK(&quot;http://x&quot;;&quot;Klick&quot;)</td>"_s)) << html.toStdString();
  EXPECT_TRUE(html.contains(u"<td>'-A1*2</td>"_s));
  EXPECT_TRUE(html.contains(u"<td>-2,5</td>"_s));
  EXPECT_TRUE(html.contains(u"<td>+</td>"_s));
}

// The course-choice grid's number columns are number cells a sum counts;
// names, classes, codes with a leading zero, formulas and the header stay
// text, and no cell is a formula.
TEST(GridToXlsxFile, NumberColumnsAreNumberCellsAndNothingIsAFormula) {
  const kib::GridTable g = kib::GridTable::FromTexts({
      {u"ID"_s, u"Klasse"_s, u"Zuw."_s, u"Stunden"_s, u"Kennung"_s, u"Bemerkung"_s},
      {u"1041"_s, u"7a"_s, u"12"_s, u"2,5"_s, u"007"_s, u"=HYPERLINK(\"http://x\";\"Klick\")"_s},
      {u"1042"_s, u"10"_s, u"-3"_s, u"0,75"_s, u"2,50"_s, u"=1+1"_s},
  });
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(u"Kurswahlen.xlsx"_s);
  ASSERT_TRUE(GridToXlsxFile(g, file));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray sheet = kibtest::ZipEntry(f.readAll(), u"xl/worksheets/sheet1.xml"_s);
  ASSERT_FALSE(sheet.isEmpty());
  EXPECT_FALSE(sheet.contains("<f>") || sheet.contains("<f ")) << "a cell was written as a formula";

  const QList<QList<kibtest::XlsxCell>> cells = kibtest::XlsxSheetCells(file);
  ASSERT_EQ(cells.size(), 3);
  // An empty type is a number cell and s a string cell.
  const char* number = "";
  const char* text = "s";
  // Number cells store their value with a decimal point, so the shown "2,5" is stored as 2.5. Each
  // cell is judged by its own text: "10" in the Klasse column becomes a number while "7a" above it
  // stays text.
  const std::tuple<int, int, const char*, QString> expected[] = {
      {0, 0, text, u"ID"_s},
      {0, 2, text, u"Zuw."_s},
      {1, 0, number, u"1041"_s},
      {2, 0, number, u"1042"_s},
      {1, 1, text, u"7a"_s},
      {2, 1, number, u"10"_s},
      {1, 2, number, u"12"_s},
      {2, 2, number, u"-3"_s},
      {1, 3, number, u"2.5"_s},
      {2, 3, number, u"0.75"_s},
      {1, 4, text, u"007"_s},
      {2, 4, text, u"2,50"_s},
      {1, 5, text, u"=HYPERLINK(\"http://x\";\"Klick\")"_s},
      {2, 5, text, u"=1+1"_s},
  };
  for (const auto& [row, col, type, value] : expected) {
    SCOPED_TRACE(value.toStdString());
    EXPECT_EQ(cells[row].value(col).type, QString::fromLatin1(type));
    EXPECT_EQ(cells[row].value(col).value, value);
  }
}

// What the folder holds besides the target: nothing is left behind.
QStringList entriesBeside(const QString& folder, const QString& target) {
  // Hidden and system entries are listed too, so a working file left behind under a dot name shows
  // up.
  QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  names.removeAll(target);
  return names;
}

kib::GridTable bigGrid(int rows, int columns) {
  QList<QStringList> texts;
  for (int r = 0; r < rows; ++r) {
    QStringList row;
    // Every cell gets its own text of about twenty characters, so the workbook grows with rows
    // times columns.
    for (int c = 0; c < columns; ++c) row << u"Zelle %1/%2 Bemerkung"_s.arg(r).arg(c);
    texts << row;
  }
  return kib::GridTable::FromTexts(texts);
}

// Runs `write` in a child process whose files may grow to `limit` bytes, as
// on a full disk; returns whether it wrote (false with a reason is 0).
int writeOnAFullDisk(const std::function<bool(QString*)>& write, rlim_t limit) {
  const pid_t pid = ::fork();
  // In the child, SIGXFSZ is ignored so that a write past RLIMIT_FSIZE fails with an error instead
  // of ending the process; the soft and hard limits are set alike.
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &small);
    QString error;
    // The exit code carries the result: 1 written, 0 refused with an error text, 2 refused without
    // one.
    const bool written = write(&error);
    ::_exit(written ? 1 : (error.isEmpty() ? 2 : 0));
  }
  int status = 0;
  // -1 means the fork or the wait failed or the child did not exit normally, which no case
  // expects.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(GridToXlsxFile, FailedWriteLeavesTheTargetAndNoWorkingFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString target = dir.filePath(u"Kurse.xlsx"_s);
  const QByteArray old = "die vorige Arbeitsmappe";
  struct Case {
    const char* what;
    std::function<int()> run;  // 1 written, 0 refused with a reason
    int expected;
  };
  QString error;
  // 16385 columns is one more than an xlsx sheet can hold, so the write is refused with an error
  // containing "zu groß". The full-disk case lets files grow only to 4096 bytes while 2000 rows of
  // six cells are written.
  const Case cases[] = {
      {"a workbook too wide for the spreadsheet",
       [&] { return GridToXlsxFile(bigGrid(2, 16385), target, &error) ? 1
                    : error.contains(u"zu groß"_s)                    ? 0
                                                                      : 2; }, 0},
      {"a full disk",
       [&] {
         return writeOnAFullDisk([&](QString* why) { return GridToXlsxFile(bigGrid(2000, 6), target, why); }, 4096);
       },
       0},
      {"a workbook written", [&] { return GridToXlsxFile(bigGrid(3, 3), target, &error) ? 1 : 2; }, 1},
  };
  // Before each case the target holds the old bytes. A refusal must leave them there and a success
  // must replace them, and no working file may stay beside the target either way.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(old);
    f.close();
    EXPECT_EQ(c.run(), c.expected);
    if (c.expected == 1)
      EXPECT_EQ(kibtest::XlsxSheetTexts(target).size(), 3);
    else
      EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), old);
    EXPECT_EQ(entriesBeside(dir.path(), u"Kurse.xlsx"_s), QStringList());
  }
}

// Another account of the group keeps replacing every working name it sees
// in the shared folder with a link to a file of the exporting account, or
// to a folder of it holding a file under the target's name, while a large
// workbook is written there.
TEST(GridToXlsxFile, LinksPutAtTheWorkingNamesWriteNothingThroughThem) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString shared = dir.filePath(u"Gruppe"_s);
  const QString elsewhere = dir.filePath(u"Privat"_s);
  ASSERT_TRUE(QDir().mkpath(shared) && QDir().mkpath(elsewhere + u"/Ordner"_s));
  const QByteArray secret = "GEHEIM - darf sich nicht ändern\n";
  const QString victim = elsewhere + u"/opfer.txt"_s;
  const QString victimInFolder = elsewhere + u"/Ordner/Kurse.xlsx"_s;
  for (const QString& v : {victim, victimInFolder}) {
    QFile f(v);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(secret);
  }
  // Run as root, the other program really is another account of a folder
  // open to it.
  const bool root = ::geteuid() == 0;
  // 0711 lets the other account pass through the temporary folder without listing it, and 0777
  // opens the shared folder to it.
  if (root) {
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
  }

  // ready tells the parent the child is watching, a byte on stop ends the child's loop, and report
  // carries its link count back.
  int ready[2], stop[2], report[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(stop), 0);
  ASSERT_EQ(::pipe(report), 0);
  const QByteArray sharedPath = QFile::encodeName(shared);
  const QByteArray victimPath = QFile::encodeName(victim);
  const QByteArray victimFolder = QFile::encodeName(elsewhere + u"/Ordner"_s);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // The child closes the pipe ends it does not use. Run as root, it switches to user and group
    // 65534 so that its links really come from another account.
    for (int fd : {ready[0], stop[1], report[0]}) ::close(fd);
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
    // With stop non-blocking, each loop test returns at once until the parent writes; the folder
    // is opened once and each pass lists it through a duplicated descriptor.
    const int folder = ::open(sharedPath.constData(), O_RDONLY | O_DIRECTORY);
    if (folder < 0) ::_exit(4);
    int links = 0;
    char byte = 0;
    (void)!::write(ready[1], "r", 1);
    while (::read(stop[0], &byte, 1) != 1) {
      DIR* d = ::fdopendir(::dup(folder));
      if (d) ::rewinddir(d);  // the copy shares the position the last pass left at the end
      while (const dirent* e = d ? ::readdir(d) : nullptr) {
        const std::string name = e->d_name;
        // Only names starting ".kibano-" are taken; names holding '~' are the ones this loop has
        // already moved aside.
        if (name.rfind(".kibano-", 0) != 0 || name.find('~') != std::string::npos) continue;
        struct stat st {};
        // fstatat with AT_SYMLINK_NOFOLLOW looks at the name itself, so names already replaced by
        // a link are skipped.
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) continue;
        // A working folder is moved aside under a numbered name and a working file is removed;
        // either way the name is then free for a symlink to the folder or file under Privat.
        const std::string aside = name + "~" + std::to_string(links);
        if (S_ISDIR(st.st_mode) ? ::renameat(folder, name.c_str(), folder, aside.c_str()) != 0
                                : ::unlinkat(folder, name.c_str(), 0) != 0)
          continue;
        if (::symlinkat(S_ISDIR(st.st_mode) ? victimFolder.constData() : victimPath.constData(), folder,
                        name.c_str()) == 0)
          ++links;
      }
      if (d) ::closedir(d);
    }
    (void)!::write(report[1], &links, sizeof links);
    ::_exit(0);
  }
  for (int fd : {ready[1], stop[0], report[1]}) ::close(fd);
  char byte = 0;
  // The export starts only once the child is looking at the folder.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  const QString target = shared + u"/Kurse.xlsx"_s;
  QString error;
  // 4000 rows of eight cells keep the write running long enough for the child to find working
  // names.
  const bool written = GridToXlsxFile(bigGrid(4000, 8), target, &error);
  ASSERT_EQ(::write(stop[1], "s", 1), 1);
  int links = 0;
  const ssize_t got = ::read(report[0], &links, sizeof links);
  int status = 0;
  ASSERT_EQ(::waitpid(other, &status, 0), other);
  for (int fd : {ready[0], stop[1], report[0]}) ::close(fd);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program failed: " << status;
  ASSERT_EQ(got, static_cast<ssize_t>(sizeof links));
  // Without a single link the race never happened, and the checks below would show nothing.
  ASSERT_GT(links, 0) << "the other program never found a working name";

  // The write must still succeed despite the swapped names.
  EXPECT_TRUE(written) << error.toStdString();
  for (const QString& v : {victim, victimInFolder}) {
    QFile f(v);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), secret) << v.toStdString();
  }
  // The folder under Privat holds only its own Kurse.xlsx, so no file was created through a folder
  // link.
  EXPECT_EQ(QDir(elsewhere + u"/Ordner"_s).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{u"Kurse.xlsx"_s});
  struct stat st {};
  // lstat rather than stat: the target itself must be a regular file owned by the exporting
  // account, not a link.
  ASSERT_EQ(::lstat(QFile::encodeName(target).constData(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(kibtest::XlsxSheetTexts(target).size(), 4000);
}

}  // namespace
