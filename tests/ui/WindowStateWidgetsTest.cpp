/*
 * Checks the helpers that save and restore window and grid state. Column-state texts reach a grid
 * only when they fit it, and the DB variant reports a fitting text it cannot apply in one error
 * dialog. The checks also cover the German search-footer captions, and list editors filled from
 * and written back to separator-terminated text, comma lists and pick lists. Further checks cover
 * design indexes mapped to style and palette, directly and through the data module's hook, a
 * selection's colour and size set from a letter, and window geometry round-tripped through the
 * settings file.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRect>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QWidget>

#include "core/base/Messages.h"
#include "core/settings/WindowState.h"
#include "core/state/MainWindowHooks.h"
#include "core/state/ProgramGlobals.h"
#include "core/store/DataModule.h"
#include "platform/KibGrid.h"
#include "platform/KibIniFile.h"
#include "platform/ListEditor.h"
#include "tests/support/DialogScript.h"
#include "ui/WindowStateWidgets.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Columns are named C0 to C(n-1), so a test finds column i by the name "Ci".
void AddColumns(kib::KibGrid& grid, int n) {
  for (int i = 0; i < n; ++i) grid.addColumn(QString("C%1").arg(i), QString("Spalte %1").arg(i));
}

}  // namespace

TEST(ColumnStatesAllVisible, MarksEveryColumnVisible) {
  // A state text is count#widths#order#visibility flags, each list comma-terminated; only the flag
  // list becomes all ones, so 0,1,0 turns into 1,1,1 while widths and order stay.
  EXPECT_EQ(ColumnStatesAllVisible("3#10,20,30,#0,1,2,#0,1,0,"), "3#10,20,30,#0,1,2,#1,1,1,");
  EXPECT_EQ(ColumnStatesAllVisible(""), "");
  EXPECT_EQ(ColumnStatesAllVisible("x#1,#0,#0,"), "x#1,#0,#0,");  // no count: left alone
  // A count followed by nothing comes back unchanged as well.
  EXPECT_EQ(ColumnStatesAllVisible("999999999#"), "999999999#");
}

TEST(SetGridColumnStates, AppliesOnlyATextThatFitsTheGrid) {
  kib::KibGrid grid;
  AddColumns(grid, 5);
  // Taken before any attempt, so each refused text can be shown to leave the grid exactly as it
  // was.
  const QString before = grid.columnStates();
  // Each refused text has a wrong count, a width or flag list shorter than the count, or is empty.
  const char* refused[] = {
      "4#10,20,30,40,#0,1,2,3,#1,1,1,1,",       // four columns for five
      "5#10,20,30,40,#0,1,2,3,4,#1,1,1,1,1,",   // four widths
      "5#10,20,30,40,50,#0,1,2,3,4,#1,1,1,1,",  // four flags
      "",
  };
  for (const char* s : refused) {
    EXPECT_FALSE(SetGridColumnStates(&grid, s)) << s;
    EXPECT_EQ(grid.columnStates(), before) << s;
  }
  // The order 4,3,2,1,0 reverses the columns, so C0 ends at visual index 4, and the flag 0 in
  // second place hides C1; the grid reports back the very text it was given.
  const QString fits = "5#10,20,30,40,50,#4,3,2,1,0,#1,0,1,1,1,";
  EXPECT_TRUE(SetGridColumnStates(&grid, fits));
  EXPECT_EQ(grid.columnStates(), fits);
  EXPECT_TRUE(grid.isColumnHidden("C1"));
  EXPECT_EQ(grid.visualIndex("C0"), 4);
  EXPECT_FALSE(SetGridColumnStates(nullptr, fits));
}

// A wrong count gives false without any dialog. A text whose count and lists fit but cannot be
// applied gives false, one error dialog quoting the text, and an unchanged grid.
TEST(SetDBGridColumnStates, ReportsATextThatFitsButCannotBeApplied) {
  kib::KibGrid grid;
  AddColumns(grid, 3);
  const QString before = grid.columnStates();
  {
    kibtest::DialogScript script;  // other count: silently ignored
    EXPECT_FALSE(SetDBGridColumnStates(&grid, "4#1,2,3,4,#0,1,2,3,#1,1,1,1,"));
    EXPECT_TRUE(script.shown().isEmpty());
  }
  // Answers the single expected error dialog with mrOk.
  kibtest::DialogScript script({mrOk});
  // The order names column 0 twice and column 2 never, so only the applying step can fail.
  const QString broken = "3#10,20,30,#0,0,1,#1,1,1,";
  EXPECT_FALSE(SetDBGridColumnStates(&grid, broken));
  ASSERT_EQ(script.shown().size(), 1);
  const kib::TaskDialogSpec& shown = script.shown().first();
  EXPECT_TRUE(shown.instruction.startsWith("Fehler beim Rekonfigurieren der Spaltenwerte\n\nSpaltenwerte: " + broken +
                                           "\n\nFehlermeldung: "))
      << shown.instruction.toStdString();
  EXPECT_EQ(shown.icon, kib::TaskIcon::Error);
  EXPECT_EQ(grid.columnStates(), before);

  // A fitting text with a valid order is applied, and its last flag 0 hides C2.
  EXPECT_TRUE(SetDBGridColumnStates(&grid, "3#10,20,30,#2,1,0,#1,1,0,"));
  EXPECT_TRUE(grid.isColumnHidden("C2"));
}

TEST(SetSearchFooterCaptions, GivesTheGermanTexts) {
  kib::KibGrid grid;
  kib::SearchFooterCaptions english;
  english.findNext = "&next";
  english.resultFormat = "(%d of %d)";
  // English captions go in first, so the test shows they are overwritten and not merely left at a
  // default.
  grid.setSearchFooterCaptions(english);
  SetSearchFooterCaptions(&grid);
  const kib::SearchFooterCaptions& c = grid.searchFooterCaptions();
  EXPECT_EQ(c.findNext, QString::fromUtf8("&nächster"));
  EXPECT_EQ(c.findPrevious, "&vorheriger");
  EXPECT_EQ(c.highlight, "markieren");
  EXPECT_EQ(c.matchCase, QString::fromUtf8("groß / klein"));
  EXPECT_EQ(c.hintClose, QString::fromUtf8("schließen"));
  EXPECT_EQ(c.hintFindNext, QString::fromUtf8("finde nächsten"));
  EXPECT_EQ(c.hintFindPrevious, "finde vorherigen");
  EXPECT_EQ(c.hintHighlight, QString::fromUtf8("markiere Übereinstimmungen"));
  EXPECT_EQ(c.resultFormat, "(%d von %d)");
  // The visible search button follows the new caption too.
  EXPECT_EQ(grid.findChild<QPushButton*>("kibGridSearchNext")->text(), QString::fromUtf8("&nächster"));
}

TEST(ListEditorHelpers, ValuesAndLookupFromAndToText) {
  kib::ListEditor editor;
  ListEditorFromStr("5a;5b;;6c;", &editor);  // every value followed by the separator
  ASSERT_EQ(editor.valueCount(), 4);
  EXPECT_EQ(editor.value(1).displayText, "5b");
  EXPECT_EQ(editor.value(2).displayText, "");
  EXPECT_EQ(ListEditorToStr(&editor), "5a;5b;;6c;");

  ListEditorFromStr("a;b", &editor);  // the count of separators counts the values
  ASSERT_EQ(editor.valueCount(), 1);
  EXPECT_EQ(editor.value(0).displayText, "a");
  ListEditorFromStr("", &editor);
  EXPECT_EQ(editor.valueCount(), 0);
  EXPECT_EQ(ListEditorToStr(&editor), "");

  // The editor's own separator is used both when reading and when writing.
  editor.setSeparator('|');
  ListEditorFromStr("x|y|", &editor);
  EXPECT_EQ(ListEditorToStr(&editor), "x|y|");

  // Each entry is split at the dash into key and text, as the second entry shows with M and
  // Mathematik.
  ListEditorLookupFromList({QString::fromUtf8("D — Deutsch"), QString::fromUtf8("M — Mathematik")}, &editor);
  ASSERT_EQ(editor.lookup().size(), 2);
  EXPECT_EQ(editor.lookup()[1], (QPair<QString, QString>("M", "Mathematik")));
  ListEditorLookupFromList({QString::fromUtf8("E — Englisch")}, &editor);  // replaces the old list
  ASSERT_EQ(editor.lookup().size(), 1);
  // The input matches the lookup text regardless of case; the value gets key E, and
  // ListEditorToStr writes its display text Englisch.
  EXPECT_TRUE(editor.addFromInput("englisch"));
  EXPECT_EQ(editor.value(editor.valueCount() - 1).key, "E");
  EXPECT_EQ(ListEditorToStr(&editor), "x|y|Englisch|");
}

// The editors of codes: the code of each pick-list row stands for itself,
// and a comma list written by hand loses no item.
TEST(ListEditorHelpers, CodesFromPickListAndValuesFromCommaList) {
  kib::ListEditor editor;
  // This old entry must vanish: after the call only the two coded rows are left.
  editor.addLookup(u"alt"_s, u"alt"_s);
  // Codes are trimmed, so " WP " becomes WP; a row with an empty code adds nothing, and key and
  // text are both the code.
  ListEditorCodesFromList({u" WP "_s + SpaltenTrenner + u"Wahlpflicht"_s, SpaltenTrenner + u"ohne Code"_s,
                           u"E"_s + SpaltenTrenner + u"Erweiterung"_s},
                          &editor);
  ASSERT_EQ(editor.lookup().size(), 2);
  EXPECT_EQ(editor.lookup()[0], (QPair<QString, QString>(u"WP"_s, u"WP"_s)));
  EXPECT_EQ(editor.lookup()[1], (QPair<QString, QString>(u"E"_s, u"E"_s)));

  const struct {
    const char* text;
    QStringList werte;
  } faelle[] = {{"05,06,", {u"05"_s, u"06"_s}}, {" 05 , ,06", {u"05"_s, u"06"_s}}, {"", {}}, {",", {}}};
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.text);
    // Each case first adds a value "vorher", so the expected lists show that the comma list
    // replaces values. Blanks are trimmed, empty items dropped, and the key equals the display
    // text.
    editor.addValue(u"vorher"_s, u"vorher"_s);
    ListEditorFromCommaList(QString::fromUtf8(f.text), &editor);
    QStringList werte;
    for (int i = 0; i < editor.valueCount(); ++i) werte << editor.value(i).key + u'=' + editor.value(i).displayText;
    QStringList erwartet;
    for (const QString& w : f.werte) erwartet << w + u'=' + w;
    EXPECT_EQ(werte, erwartet);
  }
}

TEST(Designs, ListAndStyleTableByIndex) {
  // The list arrives holding "alt" and comes back with the 24 names only, so its old content is
  // replaced.
  QStringList list{"alt"};
  FillDesignList(list);
  ASSERT_EQ(list.size(), 24);
  EXPECT_EQ(list[0], "Windows XP");
  EXPECT_EQ(list[9], "Office 2007 Luna");
  EXPECT_EQ(list[13], "Office 2010 Silber");
  EXPECT_EQ(list[23], "Office 2019 Weiss");

  // The stored index decides, not the entry's name.
  EXPECT_EQ(AppDesignStyleName(9), "Office 2010 blue");
  EXPECT_EQ(AppDesignStyleName(12), "Office 2007 silver");
  EXPECT_EQ(AppDesignStyleName(20), "Office 2019 white");
  EXPECT_EQ(AppDesignStyleName(23), "Office 2010 silver");
  // Index -1 gets the same style as 23.
  EXPECT_EQ(AppDesignStyleName(-1), "Office 2010 silver");
  // Designs 20 and 22 share one palette.
  EXPECT_EQ(AppDesignPalette(20), AppDesignPalette(22));
  EXPECT_NE(AppDesignPalette(13), AppDesignPalette(9));
  // Dark designs get light text.
  EXPECT_GT(AppDesignPalette(14).color(QPalette::WindowText).lightness(), 200);
  EXPECT_LT(AppDesignPalette(14).color(QPalette::Window).lightness(), 100);
}

// Index 99 is beyond the 24 listed designs, yet it gives the same Fusion style and palette as 13.
TEST(Designs, Index13And99GiveTheSameStyleAndPalette) {
  const QPalette saved = QApplication::palette();
  SetAppDesign(99);
  const QPalette p99 = QApplication::palette();
  const QString style99 = QApplication::style()->name();
  SetAppDesign(13);
  EXPECT_EQ(QApplication::palette(), p99);
  EXPECT_EQ(QApplication::style()->name(), style99);
  EXPECT_EQ(style99.toLower(), "fusion");
  EXPECT_EQ(AppDesignStyleName(99), AppDesignStyleName(13));
  // Design 14 gives another palette, so the earlier equality does not come from the palette never
  // changing.
  SetAppDesign(14);
  EXPECT_NE(QApplication::palette(), p99);
  QApplication::setPalette(saved);
}

TEST(Designs, DataModuleSetsTheDesignThroughTheInstalledHook) {
  const QPalette saved = QApplication::palette();
  // The hook pointer is saved and restored, so later tests see the hook as it was.
  auto* const before = KibAppDesign;
  TDMKib dm;
  KibAppDesign = nullptr;
  // A known palette is set first, so the unchanged check after InitDesign means something.
  SetAppDesign(4);
  dm.InitDesign(14);  // no window layer: nothing happens
  EXPECT_EQ(QApplication::palette(), AppDesignPalette(4));
  // Only once the hook is installed does InitDesign set the palette of each index.
  InstallAppDesign();
  for (int index : {14, 0, 23}) {
    dm.InitDesign(index);
    EXPECT_EQ(QApplication::palette(), AppDesignPalette(index)) << index;
  }
  KibAppDesign = before;
  QApplication::setPalette(saved);
}

// The letter chooses the colour and a nonzero size the point size. The unknown letter Q leaves the
// foreground alone. Cases run one after another on the same text.
TEST(SetRichEditSelColor, ColoursAndSizesTheSelection) {
  QTextEdit edit;
  edit.setPlainText("eins zwei");
  struct Case {
    QChar letter;
    int size;
    QColor colour;  // invalid = unchanged
    double points;  // 0 = unchanged
  } cases[] = {
      {'r', 0, QColor(255, 0, 0), 0}, {'B', 14, QColor(0, 0, 255), 14}, {'g', 0, QColor(0, 128, 0), 0},
      {'S', 0, QColor(0, 0, 0), 0},   {'y', 0, QColor(255, 255, 0), 0}, {'Q', 9, QColor(), 9},
  };
  for (const Case& c : cases) {
    QTextCursor cur(edit.document());
    // The selection covers "zwei", positions 5 to 9; the probe at 7 reads inside it.
    cur.setPosition(5);
    cur.setPosition(9, QTextCursor::KeepAnchor);
    edit.setTextCursor(cur);
    const QTextCharFormat before = cur.charFormat();
    SetRichEditSelColor(&edit, c.letter, c.size);
    QTextCursor probe(edit.document());
    probe.setPosition(7);
    const QTextCharFormat after = probe.charFormat();
    if (c.colour.isValid()) {
      EXPECT_EQ(after.foreground().color(), c.colour) << c.letter.toLatin1();
    } else {
      EXPECT_EQ(after.foreground(), before.foreground()) << c.letter.toLatin1();
    }
    if (c.points > 0) {
      EXPECT_DOUBLE_EQ(after.fontPointSize(), c.points) << c.letter.toLatin1();
    }
    QTextCursor first(edit.document());
    // Position 2 lies in "eins"; with no brush there, no colour has spread beyond the selection.
    first.setPosition(2);
    EXPECT_EQ(first.charFormat().foreground().style(), Qt::NoBrush);  // outside the selection
  }
}

TEST(Formular, WindowGeometryRoundTripsThroughTheSettingsFile) {
  QTemporaryDir dir;
  const QString fn = dir.filePath("u_Kib.INI");
  QWidget first;
  first.setGeometry(30, 40, 320, 240);
  first.show();

  tFormular f;
  FormBoundsToFormular(f, &first);
  EXPECT_EQ(QRect(f.L, f.T, f.W, f.H), first.geometry());
  {
    kib::KibIniFile ini(fn, QStringLiteral("schluessel"));
    WriteFormular(f, ini, QStringLiteral("Formularfenster"));
    ASSERT_TRUE(ini.UpdateFile());
  }
  const kib::KibIniFile ini(fn, QStringLiteral("schluessel"));
  ASSERT_EQ(ini.state(), kib::KibIniFile::State::Ok);
  tFormular r;
  ReadFormular(r, ini, QStringLiteral("Formularfenster"), 600, 800, 0, 0);

  QWidget second;
  ApplyFormular(&second, r);
  second.show();
  EXPECT_EQ(second.geometry(), QRect(30, 40, 320, 240));

  // An empty size leaves the window alone.
  tFormular empty;
  ApplyFormular(&second, empty);
  EXPECT_EQ(second.geometry(), QRect(30, 40, 320, 240));
}
