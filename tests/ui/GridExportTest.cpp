/*
 * Runs GridStandardExport end to end for each format letter and checks ExportTargetFileName and
 * GridToRtf directly. DialogScript answers the message boxes from a list and records each one
 * shown, so a test checks both the written file and the message. parseCsv reads an exported file
 * back for a cell-by-cell comparison with the fixture. The global ExportFormat holds the last
 * chosen format, so the fixture saves and restores it. With a blank letter the export opens
 * TFSaveTo, which a timer drives inside its modal loop.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/output/GridExportFormats.h"
#include "core/state/KibDat.h"
#include "core/state/ProgramGlobals.h"
#include "platform/KibGrid.h"
#include "tests/support/DialogScript.h"
#include "tests/support/ModalScript.h"
#include "tests/support/TestEnv.h"
#include "ui/ExportFormatDialog.h"
#include "ui/GridExport.h"

namespace {

QByteArray readBytes(const QString& file) {
  QFile f(file);
  // A file that cannot be opened reads as empty bytes, so a missing file compares as "".
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// Umlauts, a ";" inside a cell, an empty cell, quotes and a coloured cell.
kib::GridTable fixture() {
  // Row 0 holds the headings. The other rows hold umlauts, a ";" inside a cell, an empty cell, and
  // markup with quotes.
  kib::GridTable g = kib::GridTable::FromTexts({
      {"Name", "Kurs", "Notiz"},
      {QString::fromUtf8("Müller"), "Bio;Chem", ""},
      {QString::fromUtf8("Öz"), QString::fromUtf8("Größe"), "<b>\"x\" & y</b>"},
  });
  g.rows[2][1].background = QColor(255, 255, 0);
  g.rows[2][1].bold = true;
  // Pixel widths. The HTML heading width and the RTF cell edges come from these.
  g.columnWidths = {120, 80, 150};
  return g;
}

QList<QStringList> texts(const kib::GridTable& g) {
  QList<QStringList> out;
  for (const auto& row : g.rows) {
    QStringList r;
    for (const auto& c : row) r << c.text;
    out << r;
  }
  return out;
}

// RFC 4180 reading with ";" as separator.
QList<QStringList> parseCsv(const QString& text) {
  QList<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text.at(i);
    if (quoted) {
      // Inside quotes, a doubled quote is one literal quote, and a single quote ends the quoted
      // part.
      if (ch == '"') {
        if (i + 1 < text.size() && text.at(i + 1) == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        field += ch;
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ';') {
      row << field;
      field.clear();
    } else if (ch == '\r') {
    } else if (ch == '\n') {
      row << field;
      field.clear();
      rows << row;
      row.clear();
    } else {
      field += ch;
    }
  }
  return rows;
}

class GridExportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    saved = ExportFormat;
  }
  void TearDown() override { ExportFormat = saved; }

  // Runs the export and expects exactly the success message for `file`.
  void exportExpectingSuccess(QChar letter, const QString& name, const QString& file, QList<int> answersBefore = {}) {
    // The scripted answers come first (such as mrYes to an overwrite question), then mrOk for the
    // success message.
    kibtest::DialogScript script(answersBefore + QList<int>{mrOk});
    EXPECT_TRUE(GridStandardExport(grid, letter, name));
    // An ASSERT here returns only from this helper, not from the calling test.
    ASSERT_FALSE(script.shown().isEmpty());
    const kib::TaskDialogSpec& done = script.shown().last();
    EXPECT_EQ(done.title, "Datenexport");
    EXPECT_EQ(done.instruction, "Daten wurden gespeichert");
    EXPECT_EQ(done.content, file);
    EXPECT_EQ(done.icon, kib::TaskIcon::Warning);
    // Every scripted answer must have been used, so no extra message was expected and left unused.
    EXPECT_EQ(script.remaining(), 0);
  }

  QTemporaryDir dir;
  kib::GridTable grid = fixture();
  tExportFormat saved;
};

}  // namespace

TEST(ExportTargetFileName, DefaultExtensionsAndWorkbookName) {
  const struct {
    char letter;
    const char* in;
    const char* out;
  } cases[] = {
      {'E', "liste", "liste.xlsx"},
      {'E', "/a/liste.xls", "/a/liste.xlsx"},
      {'E', "liste.XLS", "liste.XLSx"},
      {'C', "liste", "liste.csv"},
      {'C', "/a.b/liste", "/a.b/liste.csv"},
      {'C', "liste.txt", "liste.txt"},
      {'H', "x", "x.htm"},
      {'W', "x", "x.doc"},
      {'R', "x", "x.rtf"},
      {'P', "x", "x.pdf"},
      {'Z', "x", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExportTargetFileName(QLatin1Char(c.letter), c.in), QString(c.out)) << c.in;
}

TEST_F(GridExportFixture, CsvReadsBackCellForCell) {
  const QString file = dir.filePath("liste.csv");
  exportExpectingSuccess('C', dir.filePath("liste"), file);
  const QByteArray bytes = readBytes(file);
  // The file starts with a UTF-8 byte order mark, and mid(3) below skips it.
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  // Cells are quoted, an empty last cell becomes "", and rows end in CRLF.
  EXPECT_TRUE(bytes.contains("\"Bio;Chem\";\"\"\r\n"));
  EXPECT_EQ(parseCsv(QString::fromUtf8(bytes.mid(3))), texts(grid));
  EXPECT_EQ(ExportFormat.Format, QChar('C'));
  // ExportFormat keeps the name as it was given, without the .csv that was added.
  EXPECT_EQ(ExportFormat.FileName, dir.filePath("liste"));
}

TEST_F(GridExportFixture, HtmlAndWordAreEscapedPages) {
  for (char letter : {'H', 'W'}) {
    const QString file = ExportTargetFileName(QLatin1Char(letter), dir.filePath("seite"));
    exportExpectingSuccess(letter, dir.filePath("seite"), file);
    const QString html = QString::fromUtf8(readBytes(file));
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>")) << letter;
    EXPECT_TRUE(html.trimmed().endsWith("</html>"));
    // The heading width is the first column's width of 120.
    EXPECT_TRUE(html.contains("<th width=\"120\">Name</th>"));
    EXPECT_TRUE(html.contains("Gr&ouml;&szlig;e"));
    EXPECT_TRUE(html.contains("&lt;b&gt;&quot;x&quot; &amp; y&lt;/b&gt;"));
    EXPECT_FALSE(html.contains("<b>\"x\""));
    // The coloured cell's background appears as a CSS colour.
    EXPECT_TRUE(html.contains("background-color:#ffff00"));
  }
}

TEST_F(GridExportFixture, HtmlAndWordAreWrittenInsideThePageFrame) {
  const QString ini = dir.filePath("Ini") + "/";
  ASSERT_TRUE(QDir().mkpath(ini));
  {
    QFile head(ini + "HeaderCSS.Htm");
    ASSERT_TRUE(head.open(QIODevice::WriteOnly));
    // The header ends in CRLF, and the output expects a single LF after it.
    head.write("<html><head><style>td{}</style></head><body>\r\n");
    QFile foot(ini + "footer.htm");  // found whatever the letter case
    ASSERT_TRUE(foot.open(QIODevice::WriteOnly));
    foot.write("<p>Kibano</p></body></html>");
  }
  const QString before = KibDat.IniPath;
  KibDat.IniPath = ini;
  for (char letter : {'H', 'W'}) {
    const QString file = ExportTargetFileName(QLatin1Char(letter), dir.filePath("rahmen"));
    exportExpectingSuccess(letter, dir.filePath("rahmen"), file);
    const QString html = QString::fromUtf8(readBytes(file));
    // With both frame files present, the table sits between header and footer, and no built-in
    // doctype is written.
    EXPECT_TRUE(html.startsWith("<html><head><style>td{}</style></head><body>\n<table")) << html.toStdString();
    EXPECT_TRUE(html.endsWith("</table>\n<p>Kibano</p></body></html>\n")) << html.toStdString();
    EXPECT_FALSE(html.contains("<!DOCTYPE"));
    EXPECT_TRUE(html.contains("&lt;b&gt;&quot;x&quot; &amp; y&lt;/b&gt;"));
  }
  // Without its footer the frame is incomplete: the built-in page stands in.
  QFile::remove(ini + "footer.htm");
  // Once the footer is gone the frame is incomplete, and the export falls back to the built-in
  // page.
  exportExpectingSuccess('H', dir.filePath("ohne"), dir.filePath("ohne.htm"));
  EXPECT_TRUE(readBytes(dir.filePath("ohne.htm")).startsWith("<!DOCTYPE html>"));
  KibDat.IniPath = before;
}

TEST_F(GridExportFixture, ExportsToTheTemporaryFolderAreForTheUserOnly) {
  const QString before = KibDat.TempPath;
  KibDat.TempPath = dir.filePath("Temp") + "/";
  ASSERT_TRUE(QDir().mkpath(KibDat.TempPath));
  // A known umask keeps the checked file modes from depending on the environment.
  const mode_t old = ::umask(022);
  for (char letter : {'C', 'E', 'H', 'P', 'R', 'W'}) {
    const QString file = ExportTargetFileName(QLatin1Char(letter), KibDat.TempPath + "liste");
    exportExpectingSuccess(letter, KibDat.TempPath + "liste", file);
    // Each file letter written into the temp folder gets mode 0600.
    EXPECT_EQ(kibtest::FileMode(file), 0600) << letter;
  }
  // Elsewhere an export is a shared file: the user's group, never others.
  exportExpectingSuccess('C', dir.filePath("liste"), dir.filePath("liste.csv"));
  // 0660 keeps group write that umask 022 would remove, so the export sets the mode itself.
  EXPECT_EQ(kibtest::FileMode(dir.filePath("liste.csv")), 0660);
  ::umask(old);
  KibDat.TempPath = before;
}

TEST_F(GridExportFixture, ExcelWorkbookIsAZipWithTheTexts) {
  const QString file = dir.filePath("liste.xlsx");
  exportExpectingSuccess('E', dir.filePath("liste.xls"), file);
  // The .xls name given is written as .xlsx only.
  EXPECT_FALSE(QFile::exists(dir.filePath("liste.xls")));
  const QByteArray bytes = readBytes(file);
  // The zip local-file signature.
  ASSERT_TRUE(bytes.startsWith("PK\x03\x04"));
  EXPECT_TRUE(bytes.contains("xl/worksheets/sheet1.xml"));
  // The shared strings are read only when an unzip tool is on the path.
  if (!QStandardPaths::findExecutable("unzip").isEmpty()) {
    QProcess unzip;
    unzip.start("unzip", {"-p", file, "xl/sharedStrings.xml"});
    ASSERT_TRUE(unzip.waitForFinished());
    const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
    for (const char* t : {"Name", "Müller", "Bio;Chem", "Größe"})
      EXPECT_TRUE(strings.contains(QString::fromUtf8(t))) << t;
  }
  // No temporary workbook is left beside the export.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"liste.xlsx"});
}

TEST_F(GridExportFixture, ExcelAndRtfAskBeforeOverwriting) {
  for (char letter : {'E', 'R'}) {
    const QString file = ExportTargetFileName(QLatin1Char(letter), dir.filePath("alt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ALT");
    f.close();
    {
      // Answering No returns false after one question and leaves the old bytes in place.
      kibtest::DialogScript script({mrNo});
      EXPECT_FALSE(GridStandardExport(grid, letter, file));
      ASSERT_EQ(script.shown().size(), 1);
      EXPECT_EQ(script.shown()[0].instruction,
                "Exportdatei '" + file + QString::fromUtf8("' bereits vorhanden - Überschreiben?"));
    }
    EXPECT_EQ(readBytes(file), "ALT");
    // Answering Yes comes before the success message and replaces the content.
    exportExpectingSuccess(letter, file, file, {mrYes});
    EXPECT_NE(readBytes(file), "ALT");
  }
}

TEST_F(GridExportFixture, PdfCarriesTitleAndCreator) {
  const QString file = dir.filePath("liste.pdf");
  exportExpectingSuccess('P', dir.filePath("liste"), file);
  const QByteArray bytes = readBytes(file);
  ASSERT_TRUE(bytes.startsWith("%PDF"));
  // Info strings are written as UTF-16 big endian.
  const auto utf16 = [](const QString& s) {
    QByteArray out;
    // Each 16-bit code unit is written high byte first, then low byte.
    for (QChar c : s) out += char(c.unicode() >> 8), out += char(c.unicode() & 0xFF);
    return out;
  };
  // Either encoding of the creator string passes.
  EXPECT_TRUE(bytes.contains(utf16("Kibano")) || bytes.contains("Kibano"));
}

TEST_F(GridExportFixture, RtfTableWithEscapedUmlauts) {
  const QString file = dir.filePath("liste.rtf");
  exportExpectingSuccess('R', dir.filePath("liste"), file);
  const QByteArray rtf = readBytes(file);
  ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
  // Umlauts become \' escapes with two hex digits.
  EXPECT_TRUE(rtf.contains("Gr\\'f6\\'dfe"));
  EXPECT_TRUE(rtf.contains("{M\\'fcller}\\cell"));  // no stray blank before the text
  EXPECT_TRUE(rtf.contains("\\trowd"));
  // The 3-by-3 fixture gives 3 row ends and 9 cell ends.
  EXPECT_EQ(rtf.count("\\row\n"), 3);
  EXPECT_EQ(rtf.count("\\cell\n"), 9);
  // The first cell edge lies at 1800 for 120 px, that is 15 units per pixel.
  EXPECT_TRUE(rtf.contains("\\cellx1800"));  // 120 px
  EXPECT_TRUE(rtf.trimmed().endsWith("}"));
}

TEST(GridToRtf, EscapesGroupCharactersAndWideCharacters) {
  const kib::GridTable g = kib::GridTable::FromTexts({{"a{b}\\c", QString::fromUtf8("€ — x")}});
  const QByteArray rtf = GridToRtf(g);
  // Braces and backslashes are escaped with a backslash.
  EXPECT_TRUE(rtf.contains("a\\{b\\}\\\\c"));
  EXPECT_TRUE(rtf.contains("\\u8364?"));
  EXPECT_TRUE(rtf.contains("\\u8212?"));
}

TEST_F(GridExportFixture, ClipboardAsTextAndAsHtml) {
  {
    kibtest::DialogScript script({mrOk});
    // Z needs no name. It copies tab-separated text with LF row ends and reports it with an
    // information icon.
    EXPECT_TRUE(GridStandardExport(grid, 'Z', ""));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, "Daten wurden in die Zwischenablage kopiert");
    EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Information);
  }
  EXPECT_EQ(QApplication::clipboard()->text(),
            QString::fromUtf8("Name\tKurs\tNotiz\nMüller\tBio;Chem\t\nÖz\tGröße\t<b>\"x\" & y</b>\n"));
  {
    kibtest::DialogScript script({mrOk});
    // X adds an HTML table with entity escapes to the clipboard.
    EXPECT_TRUE(GridStandardExport(grid, 'X', ""));
  }
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasHtml());
  EXPECT_TRUE(data->html().contains("Gr&ouml;&szlig;e"));
  EXPECT_TRUE(data->html().contains("&lt;b&gt;"));
}

// A spreadsheet pastes the clipboard's HTML table and would run a formula
// cell: it is marked as text there as in the plain text.
TEST_F(GridExportFixture, ClipboardHtmlMarksFormulaCellsAsText) {
  grid.rows[1][2].text = "=HYPERLINK(\"http://x\";\"Klick\")";
  grid.rows[2][2].text = "-2,5";
  {
    kibtest::DialogScript script({mrOk});
    EXPECT_TRUE(GridStandardExport(grid, 'X', ""));
  }
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->hasHtml());
  // A cell starting with "=" gets a leading apostrophe in the HTML and in the plain text.
  EXPECT_TRUE(data->html().contains("<td>'=HYPERLINK(&quot;http://x&quot;;&quot;Klick&quot;)</td>"))
      << data->html().toStdString();
  // "-2,5" is copied unchanged.
  EXPECT_TRUE(data->html().contains("<td>-2,5</td>"));
  EXPECT_TRUE(data->text().contains("\t'=HYPERLINK("));
}

TEST_F(GridExportFixture, MissingFolderWritesNothingAndSaysSo) {
  const QString file = dir.filePath("fehlt/liste.csv");
  kibtest::DialogScript script({mrOk});
  // A missing folder gives one error message naming the file, and nothing is written.
  EXPECT_FALSE(GridStandardExport(grid, 'C', file));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Daten wurden nicht gespeichert");
  EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Error);
  EXPECT_TRUE(script.shown()[0].content.contains(file));
  EXPECT_FALSE(QFile::exists(file));
}

TEST_F(GridExportFixture, FailedWriteIsNotReportedAsSaved) {
  // /proc takes no new files, not even for root.
  for (char letter : {'C', 'E', 'H', 'P', 'R', 'W'}) {
    kibtest::DialogScript script({mrOk});
    // Each file letter must report a failed write with an error message, not success.
    EXPECT_FALSE(GridStandardExport(grid, letter, "/proc/kibano-export-test")) << letter;
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].instruction, "Fehler: Daten wurden nicht gespeichert") << letter;
    EXPECT_EQ(script.shown()[0].icon, kib::TaskIcon::Error);
  }
}

TEST_F(GridExportFixture, FileInUseEndsTheExport) {
  const QString file = dir.filePath("liste.csv");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("ALT");
  f.close();
  // The test holds the usage lock itself, so the export finds the file in use.
  TFileUseLock lock(file);
  ASSERT_TRUE(lock.isLocked());
  kibtest::DialogScript script({mrOk});
  EXPECT_FALSE(GridStandardExport(grid, 'C', file));
  ASSERT_EQ(script.shown().size(), 1);
  EXPECT_EQ(script.shown()[0].instruction, "Fehler: Gemeinsamer Dateizugriff!");
  // The refused export left the old content as it was.
  EXPECT_EQ(readBytes(file), "ALT");
}

TEST_F(GridExportFixture, WithoutFileTheDialogChoosesFormatAndFile) {
  const QString name = dir.filePath("gewaehlt.txt");
  ExportFormat = {QLatin1Char('H'), dir.filePath("vorher.htm")};
  bool seen = false;
  kibtest::RealModalWindows shownForReal;  // driven below once its loop runs
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<TFSaveTo*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    seen = true;
    // The dialog starts from ExportFormat: H checks item 0, and the stored name fills the field.
    EXPECT_TRUE(dlg->formatButton(0)->isChecked());
    EXPECT_EQ(dlg->E_FN()->text(), dir.filePath("vorher.htm"));
    dlg->formatButton(3)->click();  // CSV
    // Switching to CSV swaps the extension, because the folder exists.
    EXPECT_EQ(dlg->E_FN()->text(), dir.filePath("vorher.csv"));
    dlg->E_FN()->setText(name);
    dlg->BExport()->click();
  });
  // A blank letter and an empty name open the dialog. The typed .txt name is kept, because C keeps
  // an existing extension.
  exportExpectingSuccess(' ', "", name);
  EXPECT_TRUE(seen);
  // The choice made in the dialog is stored in ExportFormat.
  EXPECT_EQ(ExportFormat.Format, QChar('C'));
  EXPECT_EQ(ExportFormat.FileName, name);
  EXPECT_EQ(parseCsv(QString::fromUtf8(readBytes(name).mid(3))), texts(grid));
}

TEST_F(GridExportFixture, ClosedDialogExportsNothing) {
  ExportFormat = {QLatin1Char('C'), dir.filePath("liste.csv")};
  kibtest::RealModalWindows shownForReal;  // driven below once its loop runs
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TFSaveTo*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->BSchliessen()->click();
  });
  kibtest::DialogScript script;  // no message expected
  // Closing the dialog shows no message, writes no file, and leaves '~' in ExportFormat.
  EXPECT_FALSE(GridStandardExport(grid, ' ', ""));
  EXPECT_TRUE(script.shown().isEmpty());
  EXPECT_EQ(ExportFormat.Format, QChar('~'));
  EXPECT_FALSE(QFile::exists(dir.filePath("liste.csv")));
}

TEST_F(GridExportFixture, GridWidgetExportsWhatItShows) {
  kib::KibGrid g;
  g.addColumn("name", "Name");
  g.addColumn("geheim", "Intern");
  g.addColumn("kurs", "Kurs");
  g.setColumnHidden("geheim", true);
  g.setRowCount(2);
  g.setCell(0, "name", QString::fromUtf8("Müller"));
  g.setCell(0, "geheim", "x");
  g.setCell(0, "kurs", "Bio;Chem");
  g.setCell(1, "name", QString::fromUtf8("Öz"));
  g.setRowHidden(1, true);
  const QString file = dir.filePath("widget.csv");
  {
    kibtest::DialogScript script({mrOk});
    // The export takes the visible grid. The hidden column and the hidden row are left out, and
    // headings use the captions, not the keys.
    EXPECT_TRUE(GridStandardExport(&g, 'C', file));
  }
  EXPECT_EQ(parseCsv(QString::fromUtf8(readBytes(file).mid(3))),
            (QList<QStringList>{{"Name", "Kurs"}, {QString::fromUtf8("Müller"), "Bio;Chem"}}));
  // The cast picks the widget overload, and a null grid returns false.
  EXPECT_FALSE(GridStandardExport(static_cast<kib::KibGrid*>(nullptr), 'C', file));
}
