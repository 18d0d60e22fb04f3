/*
 * Checks the HTML output helpers by their results: umlaut encoding, single table cells, free text
 * lines, whole grid pages, and appended protocol lines. The cell cases run as a parameterised
 * suite named after each case. The grid tests share a temporary folder holding small header and
 * footer files written in SetUp. Each page is built from the header file, free lines, a table and
 * the footer file. Pages are read back as UTF-8 and compared exactly, so any change to spacing,
 * line ends or attribute order in the writers shows up here.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include "core/output/HtmlPages.h"
#include "tests/support/TestEnv.h"

namespace {

// Returns an empty string when the file cannot be opened, so a missing output fails the comparison
// instead of stopping the test.
QString readAll(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// Truncate makes each call replace earlier content; the fatal assertion only leaves this helper,
// and the calling test keeps running.
void writeText(const QString& file, const QString& text) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text.toUtf8());
}

// The flush moves the stream's buffered text into out before it is returned; without it the result
// could be short or empty.
QString lineOut(const QString& text) {
  QString out;
  QTextStream ts(&out);
  WriteHtmlLine(ts, text);
  ts.flush();
  return out;
}

}  // namespace

TEST(HtmlEncodeUmlauts, EveryUmlautSharpSAndSeparator) {
  // Worked case: in Größe the ö and ß each become their named entity, while G, r and e stay.
  EXPECT_EQ(HtmlEncodeUmlauts(QString::fromUtf8("Größe")), QStringLiteral("Gr&ouml;&szlig;e"));
  EXPECT_EQ(HtmlEncodeUmlauts(QString::fromUtf8("äöüÄÖÜäß")),
            QStringLiteral("&auml;&ouml;&uuml;&Auml;&Ouml;&Uuml;&auml;&szlig;"));
  // The long dash becomes a plain hyphen, and Ö keeps its case as &Ouml;.
  EXPECT_EQ(HtmlEncodeUmlauts(QString::fromUtf8("Bio — Herr Öz")), QStringLiteral("Bio - Herr &Ouml;z"));
  // Markup passes: the free lines of the pages carry tags.
  EXPECT_EQ(HtmlEncodeUmlauts(QStringLiteral("<h2>a & b</h2>")), QStringLiteral("<h2>a & b</h2>"));
}

// One cell case: the text, whether it is a header cell, the centred and right-aligned column sets,
// and the exact tag expected for column 2.
struct CellCase {
  const char* name;
  QString text;
  bool header;
  THtmlColumns centred;
  THtmlColumns right;
  QString expected;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class HtmlCell : public ::testing::TestWithParam<CellCase> {};

TEST_P(HtmlCell, WritesTag) {
  const CellCase& c = GetParam();
  // The column is always 2, so only cases whose centred or right set holds 2 get an align
  // attribute; OtherColumnAligned checks that 1 and 3 do not.
  EXPECT_EQ(HtmlTableCell(c.text, 2, c.header, c.centred, c.right), c.expected);
}

// The expected tags keep the writer's exact spacing: an empty align leaves "<td >", and an id adds
// " id=…" behind that blank, giving two blanks. Only cells built by HtmlMarkupCell or
// HtmlAttributedCell have their ~id~ and td:…; markers read. HtmlAttributedCell escapes its text,
// including ~ as &#126;, and quotes an id with blanks. Plain data is escaped before umlauts are
// encoded, so Ä&Ö gives &Auml;&amp;&Ouml; and the umlaut entities are not escaped again. The last
// argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlCell,
    ::testing::Values(
        CellCase{"Plain", "Kurs", false, {}, {}, "<td >Kurs</td>"},
        CellCase{"Trimmed", "  Kurs  ", false, {}, {}, "<td >Kurs</td>"},
        CellCase{"Empty", "   ", false, {}, {}, "<td >&nbsp;</td>"},
        CellCase{"Id", HtmlMarkupCell("~x3~Text"), false, {}, {}, "<td  id=x3>Text</td>"},
        CellCase{"IdEveryOccurrence", HtmlMarkupCell("~k~A~k~B"), false, {}, {}, "<td  id=k>AB</td>"},
        CellCase{"IdOnly", HtmlMarkupCell("~x3~"), false, {}, {}, "<td  id=x3>&nbsp;</td>"},
        CellCase{"Attribute", HtmlMarkupCell("td:bgcolor=yellow;5a"), false, {}, {}, "<td bgcolor=yellow>5a</td>"},
        CellCase{"AttributeEmptyText", HtmlMarkupCell("td:bgcolor=red;"), false, {}, {}, "<td bgcolor=red>&nbsp;</td>"},
        // The id is kept apart from the attribute text behind it.
        CellCase{
            "IdAndAttribute", HtmlMarkupCell("~k7~td:bgcolor=red;7"), false, {}, {}, "<td  id=k7 bgcolor=red>7</td>"},
        // The ";" of an entity must not end the attribute text early.
        CellCase{"AttributeWithUmlaut",
                 HtmlMarkupCell(QString::fromUtf8("td:title=Größe;x")),
                 false,
                 {},
                 {},
                 "<td title=Gr&ouml;&szlig;e>x</td>"},
        CellCase{"Umlauts", QString::fromUtf8("Größe"), false, {}, {}, "<td >Gr&ouml;&szlig;e</td>"},
        CellCase{"Escaped", "<b>&\"", false, {}, {}, "<td >&lt;b&gt;&amp;&quot;</td>"},
        CellCase{"EscapedBeforeUmlauts", QString::fromUtf8("Ä&Ö"), false, {}, {}, "<td >&Auml;&amp;&Ouml;</td>"},
        // In data the markers are text: a course name cannot add attributes.
        CellCase{"DataAttributeMarkerIsText",
                 "td:onmouseover=alert(1);X",
                 false,
                 {},
                 {},
                 "<td >td:onmouseover=alert(1);X</td>"},
        CellCase{"DataIdMarkerIsText", "~evil~<b>x", false, {}, {}, "<td >~evil~&lt;b&gt;x</td>"},
        // Nor can a text that starts with the noncharacter of markup cells:
        // only a cell the program builds is markup.
        CellCase{"DataWithTheMarkupCharacterIsText",
                 QString(QChar(0xFDD0)) + "td:onmouseover=alert(1);<b>X</b>",
                 false,
                 {},
                 {},
                 QString("<td >") + QChar(0xFDD0) + "td:onmouseover=alert(1);&lt;b&gt;X&lt;/b&gt;</td>"},
        CellCase{"AttributedCell",
                 HtmlAttributedCell("<b>~a~ td:x;", "k7", "bgcolor=red"),
                 false,
                 {},
                 {},
                 "<td  id=k7 bgcolor=red>&lt;b&gt;&#126;a&#126; td:x;</td>"},
        CellCase{"AttributedCellWithoutIdOrAttributes",
                 HtmlAttributedCell("td:a;b", "", ""),
                 false,
                 {},
                 {},
                 "<td >td:a;b</td>"},
        CellCase{"AttributedIdWithBlanksQuoted",
                 HtmlAttributedCell("T", "a b", ""),
                 false,
                 {},
                 {},
                 "<td  id=\"a b\">T</td>"},
        CellCase{"Header", "Kurs", true, {}, {}, "<th >Kurs</th>"},
        CellCase{"Right", "5", false, {}, {2}, "<td align=\"right\">5</td>"},
        CellCase{"Centred", "5", false, {2}, {}, "<td align=\"center\">5</td>"},
        CellCase{"OtherColumnAligned", "5", false, {1}, {3}, "<td >5</td>"},
        CellCase{"RightWithAttribute",
                 HtmlMarkupCell("td:bgcolor=red;5"),
                 false,
                 {},
                 {2},
                 "<td align=\"right\" bgcolor=red>5</td>"},
        CellCase{
            "Markup", HtmlMarkupCell("<a href=\"#A\">Kurs</a>"), false, {}, {}, "<td ><a href=\"#A\">Kurs</a></td>"}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

// ~ with a number writes that many line breaks (~3 three, ~0 none), while ~ before letters stays
// text. Between words only the first ~ becomes <br>, as a~b~c shows. <hr> is trimmed and written
// closed. Blank input writes nothing.
TEST(WriteHtmlLine, Rules) {
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"<hr>", "<hr />\n"},
      {"  <hr> ", "<hr />\n"},
      {"~3", "<br>\n<br>\n<br>\n"},
      {"~0", ""},
      {"Erste~Zweite", "Erste<br>Zweite\n"},
      {"a~b~c", "a<br>b~c\n"},
      {"~abc", "~abc\n"},
      {"<h2>Titel</h2>", "<h2>Titel</h2>\n"},
  };
  // The input is streamed after a failure so the failing row can be told apart.
  for (const auto& c : cases) EXPECT_EQ(lineOut(c.in), c.out) << c.in.toStdString();
}

class GridToHtml : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder, and the header and footer files written here frame
  // every page made in it.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    header = dir.filePath("HeaderCSS.Htm");
    footer = dir.filePath("Footer.Htm");
    writeText(header, "<html><body>\n");
    writeText(footer, "</body></html>\n");
    // Column 1 is blank in every row, row 2 is blank in every column.
    grid = kib::GridTable::FromTexts({{"Kurs", " ", QString::fromUtf8("Größe")},
                                      {"Bio", "", "12"},
                                      {" ", "", "  "},
                                      {"<Chemie>", "", HtmlAttributedCell("5a", "", "bgcolor=yellow")}});
  }
  // The folder is removed with its contents when the fixture ends, so written pages do not carry
  // over between tests.
  QTemporaryDir dir;
  QString header, footer;
  kib::GridTable grid;
};

// Arguments in order: grid, target, header file, first row as header, centred columns, right
// columns, keep old content, two lines before the table, one line after it, footer file. The right
// set {2} names the Größe column by its grid index, although it is written as the second column
// once blank column 1 is dropped.
TEST_F(GridToHtml, WritesFrameLinesAndTableWithoutEmptyRowsAndColumns) {
  const QString file = dir.filePath("Statistik.HTML");
  ASSERT_TRUE(GridToHtmlFile(grid, file, header, true, {}, {2}, false, "<h1>Kurse</h1>",
                             QString::fromUtf8("Übersicht~Teil 2"), "~2", footer));
  // The name keeps its case: on Linux another case is another file.
  ASSERT_TRUE(QFile::exists(file));
  // Traced: header file text, the first line, then Übersicht~Teil 2 encoded with its ~ as <br>.
  // Next comes the table without the blank row and column, then ~2 as two breaks, then the footer
  // file; the 5a cell's attribute follows the right alignment.
  const QString expected = QString::fromUtf8(
      "<html><body>\n"
      "<h1>Kurse</h1>\n"
      "&Uuml;bersicht<br>Teil 2\n"
      "<table border=\"1\" cellspacing=\"0\" cellpadding=\"5\">\n"
      "<tr>\n<th >Kurs</th>\n<th align=\"right\">Gr&ouml;&szlig;e</th>\n</tr>\n"
      "<tr>\n<td >Bio</td>\n<td align=\"right\">12</td>\n</tr>\n"
      "<tr>\n<td >&lt;Chemie&gt;</td>\n<td align=\"right\" bgcolor=yellow>5a</td>\n</tr>\n"
      "</table>\n"
      "<br>\n<br>\n"
      "</body></html>\n");
  EXPECT_EQ(readAll(file), expected);
}

// Grid cells from data carrying both marker forms must come out as escaped text.
TEST_F(GridToHtml, MarkersInDataAreWrittenEscaped) {
  const QString file = dir.filePath("Kursoptimierung.html");
  const kib::GridTable evil = kib::GridTable::FromTexts({{"Kurs"}, {"td:onmouseover=alert(1);X"}, {"~evil~<script>"}});
  ASSERT_TRUE(GridToHtmlFile(evil, file, header, true, {}, {}, false, "", "", "", footer));
  const QString html = readAll(file);
  EXPECT_TRUE(html.contains("<td >td:onmouseover=alert(1);X</td>")) << html.toStdString();
  EXPECT_TRUE(html.contains("<td >~evil~&lt;script&gt;</td>")) << html.toStdString();
  // Neither marker may turn into an attribute or an id.
  EXPECT_FALSE(html.contains("<td onmouseover"));
  EXPECT_FALSE(html.contains("id=evil"));
  // A page of pupils' data is for the group of staff accounts only.
  EXPECT_EQ(kibtest::FileMode(file), 0660);
}

TEST_F(GridToHtml, WithoutHeaderRowEveryRowIsData) {
  const QString file = dir.filePath("t.htm");
  // With the header flag off, the first grid row is written with td cells like the rest.
  ASSERT_TRUE(GridToHtmlFile(grid, file, header, false, {}, {}, false, "", "", "", footer));
  const QString html = readAll(file);
  EXPECT_FALSE(html.contains("<th"));
  EXPECT_TRUE(html.contains("<td >Kurs</td>"));
}

// With the keep flag on, the target's old text is written after the header file and before the new
// lines; with it off, a second write drops it.
TEST_F(GridToHtml, KeepsOldContentAfterTheHeader) {
  const QString file = dir.filePath("t.htm");
  writeText(file, "ALTE ZEILE\n");
  ASSERT_TRUE(GridToHtmlFile(grid, file, header, true, {}, {}, true, "NEU", "", "", footer));
  const QString html = readAll(file);
  EXPECT_TRUE(html.startsWith("<html><body>\nALTE ZEILE\nNEU\n<table")) << html.toStdString();
  ASSERT_TRUE(GridToHtmlFile(grid, file, header, true, {}, {}, false, "NEU", "", "", footer));
  EXPECT_FALSE(readAll(file).contains("ALTE ZEILE"));
}

// Missing header and footer files are left out without failing, so the page starts directly with
// the table.
TEST_F(GridToHtml, MissingFrameFilesAreSkipped) {
  const QString file = dir.filePath("t.htm");
  ASSERT_TRUE(
      GridToHtmlFile(grid, file, dir.filePath("nope1"), true, {}, {}, false, "", "", "", dir.filePath("nope2")));
  EXPECT_TRUE(readAll(file).startsWith("<table "));
}

TEST_F(GridToHtml, FailedWriteIsReportedAndLeavesNothing) {
  // The parent folder does not exist: the call returns false and no file is made.
  EXPECT_FALSE(GridToHtmlFile(grid, dir.filePath("fehlt/t.htm"), header, true, {}, {}, false, "", "", "", footer));
  EXPECT_FALSE(QFile::exists(dir.filePath("fehlt/t.htm")));
  // /proc takes no new files, not even for root.
  EXPECT_FALSE(GridToHtmlFile(grid, "/proc/kibano-test.htm", header, true, {}, {}, true, "", "", "", footer));
}

// The first call creates the file and the second appends. Umlauts become entities while tags such
// as <h3> and </br> pass unchanged, and each line ends with a newline.
TEST(AppendHtmlLine, CreatesThenAppendsEncodedLines) {
  QTemporaryDir dir;
  const QString file = dir.filePath("prot.htm");
  EXPECT_TRUE(AppendHtmlLine(QString::fromUtf8("<h3>Überfüllte Kurse</h3>"), file));
  EXPECT_TRUE(AppendHtmlLine("keine </br>", file));
  EXPECT_EQ(readAll(file), QStringLiteral("<h3>&Uuml;berf&uuml;llte Kurse</h3>\nkeine </br>\n"));
  // A missing folder makes the call return false instead of creating it.
  EXPECT_FALSE(AppendHtmlLine("x", dir.filePath("fehlt/prot.htm")));
  // An appended file gets the same 0660 mode as the grid pages.
  EXPECT_EQ(kibtest::FileMode(file), 0660);
}

TEST(HtmlFrameFiles, ShippedHeaderAndFooterFrameAPage) {
  // Found from the source tree: the test may run from any folder.
  const QString ini = kibtest::SourceDir() + "/resources/Ini/";
  // A missing resource reads as an empty string, so the checks below then fail rather than crash.
  const QString head = readAll(ini + "HeaderCSS.Htm");
  const QString foot = readAll(ini + "Footer.Htm");
  EXPECT_TRUE(head.startsWith("<!DOCTYPE html>"));
  EXPECT_TRUE(head.contains("<meta charset=\"utf-8\">"));
  EXPECT_TRUE(head.trimmed().endsWith("<body>"));
  EXPECT_TRUE(foot.contains("</body>"));
  EXPECT_TRUE(foot.trimmed().endsWith("</html>"));
}
