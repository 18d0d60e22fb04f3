#include "core/output/GridExportFormats.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPageSize>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <tuple>

#include "tests/support/XlsxTexts.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct SafeCase {
  const char* text;
  const char* expected;
};

TEST(SpreadsheetSafeText, FormulaStartersGetAnApostropheNumbersAndMarksStay) {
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
  EXPECT_EQ(QString::fromUtf8(csv.mid(3)),
            u"Name;Bemerkung;Saldo;Sperre\r\n"
            u"Öz;\"'=HYPERLINK(\"\"http://x\"\";\"\"Klick\"\")\";-2,5;-\r\n"
            u"Lang;'-A1*2;+3;+\r\n"_s);
}

TEST(GridToTabText, PastedFormulaCellsAreText) {
  kib::GridTable g = remarks();
  g.rows[2][1].text = u"\t=1+1"_s;  // the tab becomes a blank after the mark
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
  g.dateColumns = {false, true, false};
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString file = dir.filePath(u"liste.xlsx"_s);
  ASSERT_TRUE(GridToXlsxFile(g, file));
  const QList<QList<kibtest::XlsxCell>> cells = kibtest::XlsxSheetCells(file);
  ASSERT_EQ(cells.size(), 5);

  const kibtest::XlsxCell moment = cells[1].value(1);
  EXPECT_EQ(moment.type, QString());
  EXPECT_NEAR(moment.value.toDouble(), 46369 + 65666.0 / 86400, 1e-6);  // days since 30.12.1899
  EXPECT_EQ(moment.numberFormat, u"dd.mm.yyyy hh:mm:ss"_s);
  const kibtest::XlsxCell day = cells[2].value(1);
  EXPECT_EQ(day.type, QString());
  EXPECT_EQ(day.value, u"39449"_s);
  EXPECT_EQ(day.numberFormat, u"dd.mm.yyyy"_s);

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
  for (QTextFrame* frame : doc.rootFrame()->childFrames())
    if (auto* table = qobject_cast<QTextTable*>(frame)) return table;
  return nullptr;
}

QString cellText(QTextTable* table, int row, int col) {
  const QTextTableCell cell = table->cellAt(row, col);
  QTextCursor cursor = cell.firstCursorPosition();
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
    for (auto& row : grid.rows) row = row.mid(0, c.columns);
    grid.columnWidths = grid.columnWidths.mid(0, c.columns);
    const QPageLayout page(QPageSize(QPageSize::A4), c.orientation, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    QTextDocument doc;
    const double scale = LayOutGridPages(doc, grid, u"Kursdaten"_s, page);
    const double printable = page.paintRect(QPageLayout::Point).width() * 96.0 / 72.0;
    const QSizeF pageSize = doc.pageSize();
    // The document's page is the printable area's shape, `scale` times
    // smaller when printed.
    EXPECT_NEAR(pageSize.width() * scale, printable, 0.5);
    EXPECT_NEAR(pageSize.height() / pageSize.width(),
                page.paintRect(QPageLayout::Point).height() / page.paintRect(QPageLayout::Point).width(), 1e-6);
    if (c.scaled)
      EXPECT_LT(scale, 1.0);
    else
      EXPECT_DOUBLE_EQ(scale, 1.0);

    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columns(), c.columns);
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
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
          const int start = lines->lineAt(n).textStart();
          EXPECT_TRUE(text.at(start - 1) == u' ' || text.at(start - 1) == u'-')
              << text.toStdString() << " broken before character " << start;
        }
        if (!text.contains(u' ') && !text.contains(u'-')) EXPECT_EQ(lines->lineCount(), 1) << text.toStdString();
        const QRectF cell = layout->blockBoundingRect(block);
        EXPECT_GE(cell.left(), 0.0) << text.toStdString();
        EXPECT_LE(cell.right(), doc.pageSize().width()) << text.toStdString();
      }
    }
  }
}

TEST(GridToPdf, LongWideGridRunsOverPages) {
  const auto pages = [](const QByteArray& pdf) { return pdf.count("/Type /Page\n"); };
  const QByteArray shortPdf = GridToPdf(wideGrid(3), u"Standard PDF-Export: x.pdf"_s, u"Kibano"_s);
  const QByteArray longPdf = GridToPdf(wideGrid(120), u"Standard PDF-Export: x.pdf"_s, u"Kibano"_s);
  ASSERT_TRUE(shortPdf.startsWith("%PDF"));
  ASSERT_TRUE(longPdf.startsWith("%PDF"));
  EXPECT_EQ(pages(shortPdf), 1);
  EXPECT_GT(pages(longPdf), 1);
}

}  // namespace
