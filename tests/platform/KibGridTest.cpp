/*
 * Drives KibGrid, a table widget that addresses columns by string keys and either holds its own
 * rows or shows an external item model. Most tests use a fixture of five pupils in five columns,
 * one sorting as numbers and one of check boxes. Results are read through source-row numbers, the
 * view's proxy model and snapshot(), a GridTable whose row 0 is the header and whose following
 * rows are the shown rows in view order. Keys stay bound to their columns when columns move or
 * hide, while sorting, filtering, hidden rows and search work in view order and report source
 * rows.
 */
#include <gtest/gtest.h>
#include <QHelpEvent>
#include <QToolTip>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "tests/support/WidgetDriver.h"

using kib::GridColumnOptions;
using kib::GridSortKind;
using kib::KibGrid;

namespace {

// Records the arguments of every emission of a grid signal.
struct Toggles {
  struct Call {
    int row;
    QString key;
    bool checked;
  };
  QList<Call> calls;
  // Connected in the constructor, so only toggles after a Toggles is made are recorded.
  explicit Toggles(KibGrid& grid) {
    QObject::connect(&grid, &KibGrid::checkToggled, [this](int row, const QString& key, bool checked) {
      calls.append({row, key, checked});
    });
  }
};

// All texts of one snapshot row; value() gives an empty list for a row that does not exist.
QStringList Texts(const kib::GridTable& t, int row) {
  QStringList out;
  for (const kib::GridCell& c : t.rows.value(row)) out.append(c.text);
  return out;
}

// One snapshot column without the header, which is row 0.
QStringList Column(const kib::GridTable& t, int col) {
  QStringList out;
  for (int r = 1; r < t.rowCount(); ++r) out.append(t.text(col, r));
  return out;
}

// Five pupils; "No" sorts as a number, "Fix." is a check-box column.
struct PupilGrid {
  KibGrid grid;

  PupilGrid() {
    grid.addColumn("N", "Nachname");
    grid.addColumn("V", "Vorname");
    grid.addColumn("K", "Kl.");
    GridColumnOptions note;
    note.sortKind = GridSortKind::Number;
    note.alignment = Qt::AlignRight | Qt::AlignVCenter;
    grid.addColumn("No", "Note", note);
    GridColumnOptions fix;
    fix.checkBox = true;
    fix.sortable = false;
    grid.addColumn("Fx", "Fix.", fix);
    const QList<QStringList> rows = {{"Meier", "Anna", "5a", "2"},
                                     {"müller", "Ben", "5b", "10"},
                                     {"Abel", "Carla", "5a", "1"},
                                     {"Özkan", "Deniz", "6c", ""},
                                     {"Zander", "Emil", "5b", "3"}};
    // The Fx cells are never set, so every box starts unchecked.
    grid.setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
      grid.setCell(r, "N", rows[r][0]);
      grid.setCell(r, "V", rows[r][1]);
      grid.setCell(r, "K", rows[r][2]);
      grid.setCell(r, "No", rows[r][3]);
    }
  }

  // Maps each view row back to its source row, so the list follows sorting, filtering and hidden
  // rows.
  QStringList shownNames() const {
    QStringList out;
    for (int v = 0; v < grid.visibleRowCount(); ++v) out.append(grid.cellText(grid.sourceRowAt(v), "N"));
    return out;
  }

  // Emits the header's sectionClicked as a real click would, so sorting can be driven without
  // showing the widget.
  void clickHeader(const QString& key) { emit grid.view()->horizontalHeader()->sectionClicked(grid.columnIndex(key)); }
};

struct GridFixture : ::testing::Test, PupilGrid {};

}  // namespace

// Hints are made from data: a name that looks like markup is shown as it is
// written, in a cell's hint and in a column's.
TEST_F(GridFixture, HintsAreShownAsText) {
  const QString name = "<h1 style=\"color:red\">GROSS</h1>";
  // Every cell and header gets the same markup-like text as its hint.
  grid.setHintCallback([&](int, const QString&) { return name; });
  grid.resize(500, 300);
  grid.show();
  QCoreApplication::processEvents();
  const QRect cell = grid.view()->visualRect(grid.view()->model()->index(0, 0));
  QHelpEvent cellHint(QEvent::ToolTip, cell.center(), grid.view()->viewport()->mapToGlobal(cell.center()));
  QApplication::sendEvent(grid.view()->viewport(), &cellHint);
  // The tooltip holds the plain-text conversion, so the angle brackets show as escaped characters
  // and are not rendered.
  EXPECT_EQ(QToolTip::text(), Qt::convertFromPlainText(name, Qt::WhiteSpaceNormal));
  EXPECT_TRUE(QToolTip::text().contains("&lt;h1")) << QToolTip::text().toStdString();
  QToolTip::hideText();

  QHeaderView* header = grid.view()->horizontalHeader();
  // A point five pixels inside the first header section, halfway down.
  const QPoint mitte(header->sectionViewportPosition(0) + 5, header->height() / 2);
  QHelpEvent headerHint(QEvent::ToolTip, mitte, header->viewport()->mapToGlobal(mitte));
  QApplication::sendEvent(header->viewport(), &headerHint);
  EXPECT_TRUE(QToolTip::text().contains("&lt;h1")) << QToolTip::text().toStdString();
  QToolTip::hideText();
}

TEST_F(GridFixture, KeysKeepTheirColumnsWhenColumnsAreHiddenAndMoved) {
  grid.setColumnHidden("V", true);
  // Moving changes only the visual position: No is shown first while its logical index stays 3.
  ASSERT_TRUE(grid.moveColumn("No", 0));
  EXPECT_EQ(grid.visualIndex("No"), 0);
  EXPECT_EQ(grid.columnIndex("No"), 3);

  ASSERT_TRUE(grid.setCell(2, "No", "4"));
  EXPECT_EQ(grid.cellText(2, "No"), "4");
  EXPECT_EQ(grid.cellText(2, "V"), "Carla");  // hidden, still addressed by key

  const kib::GridTable t = grid.snapshot();
  // The snapshot follows the visual order and leaves the hidden V out: Note, then Nachname, Kl.
  // and Fix.
  EXPECT_EQ(Texts(t, 0), (QStringList{"Note", "Nachname", "Kl.", "Fix."}));
  // Snapshot row 3 is source row 2, Abel, because row 0 is the header.
  EXPECT_EQ(Texts(t, 3), (QStringList{"4", "Abel", "5a", ""}));
  EXPECT_EQ(t.rows[3][0].alignment, Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(t.columnWidths.size(), 4);

  EXPECT_EQ(grid.columnIndex("nope"), -1);
  EXPECT_FALSE(grid.setCell(0, "nope", "x"));
  EXPECT_FALSE(grid.setCell(99, "N", "x"));
  // Unknown keys and rows beyond the five are refused, and a second column with an existing key is
  // not added.
  EXPECT_EQ(grid.addColumn("N", "doppelt"), -1);
}

TEST_F(GridFixture, FilterRowNarrowsRowsAndHidingAColumnDropsItsFilter) {
  grid.setFilterRowVisible(true);
  grid.filterEdit("K")->setText("5");  // what typing does
  // "5" is contained in 5a and 5b, so only Özkan in 6c is hidden.
  EXPECT_EQ(shownNames(), (QStringList{"Meier", "müller", "Abel", "Zander"}));
  grid.filterEdit("N")->setText("ER");  // contains, ignoring case
  // "ER" matches regardless of case: Meier, müller and Zander stay, Abel drops out.
  EXPECT_EQ(shownNames(), (QStringList{"Meier", "müller", "Zander"}));
  EXPECT_EQ(grid.filterText("N"), "ER");

  // Hiding K clears its filter, so the rows shown equal those of the N filter alone.
  grid.setColumnHidden("K", true);
  EXPECT_EQ(grid.filterText("K"), "");
  EXPECT_TRUE(grid.filterEdit("K")->text().isEmpty());
  EXPECT_EQ(shownNames(), (QStringList{"Meier", "müller", "Zander"}));
  EXPECT_FALSE(grid.setFilterText("K", "6"));  // no filter on a column nobody sees

  grid.clearFilters();
  EXPECT_EQ(grid.visibleRowCount(), 5);
}

TEST_F(GridFixture, FilterEditorsSitOverTheirColumns) {
  grid.resize(800, 300);
  grid.setFilterRowVisible(true);
  grid.show();
  grid.setColumnWidth("N", 140);
  grid.moveColumn("No", 0);
  grid.setColumnHidden("V", true);
  QApplication::processEvents();
  QHeaderView* h = grid.view()->horizontalHeader();
  for (const QString& key : grid.columnKeys()) {
    QLineEdit* edit = grid.filterEdit(key);
    ASSERT_NE(edit, nullptr);
    if (grid.isColumnHidden(key)) {
      EXPECT_FALSE(edit->isVisible()) << key.toStdString();
      continue;
    }
    const int c = grid.columnIndex(key);
    EXPECT_TRUE(edit->isVisible()) << key.toStdString();
    // After the width change, the move and the hiding, each visible editor has its section's width
    // and sits at the section's viewport position plus the view's frame.
    EXPECT_EQ(edit->width(), h->sectionSize(c)) << key.toStdString();
    EXPECT_EQ(edit->x(), grid.view()->frameWidth() + h->sectionViewportPosition(c)) << key.toStdString();
  }
  // No was moved to the front, so its editor lies left of Nachname's.
  EXPECT_LT(grid.filterEdit("No")->x(), grid.filterEdit("N")->x());
}

TEST_F(GridFixture, HeaderClicksSortByKindAndKeepTheCurrentRow) {
  ASSERT_TRUE(grid.setCurrentCell(1, "V"));  // müller
  clickHeader("N");
  // müller sorts after Meier and Özkan before Zander, so names are not compared by plain character
  // codes, which would put both after Zander.
  EXPECT_EQ(shownNames(), (QStringList{"Abel", "Meier", "müller", "Özkan", "Zander"}));
  // müller is still current as source row 1, though it moved to view row 2.
  EXPECT_EQ(grid.currentSourceRow(), 1);
  EXPECT_EQ(grid.sortKey(), "N");
  // A second click on the same column reverses the order, and sortState writes the key with D.
  clickHeader("N");
  EXPECT_EQ(shownNames(), (QStringList{"Zander", "Özkan", "müller", "Meier", "Abel"}));
  EXPECT_EQ(grid.sortState(), "N|D");

  clickHeader("No");  // numbers: 10 after 3; a cell without a number first
  EXPECT_EQ(shownNames(), (QStringList{"Özkan", "Abel", "Meier", "Zander", "müller"}));

  clickHeader("Fx");  // not sortable: nothing changes, indicator stays
  EXPECT_EQ(grid.sortKey(), "No");
  EXPECT_EQ(grid.view()->horizontalHeader()->sortIndicatorSection(), grid.columnIndex("No"));

  // clearSort returns to the order the rows were set in.
  grid.clearSort();
  EXPECT_EQ(shownNames(), (QStringList{"Meier", "müller", "Abel", "Özkan", "Zander"}));
}

// A short-valued column under a longer header ("Note") keeps the room of a
// sort arrow only while it is sorted: auto-sized for the sorted column, it
// gives that room back, and it gets it again, header uncut, once a header
// click sorts by it.
TEST_F(GridFixture, SortArrowRoomFollowsTheSortedColumn) {
  QHeaderView* h = grid.view()->horizontalHeader();
  auto width = [&](const QString& key) { return h->sectionSize(grid.columnIndex(key)); };
  auto headerWithArrow = [&](const QString& key) { return h->sectionSizeHint(grid.columnIndex(key)); };
  clickHeader("N");
  // Auto-sized this way, No keeps room for a sort arrow; that width is the reference.
  grid.autoSizeColumns();
  const int noteWithArrow = width("No");

  // With SortedColumn only the sorted column N keeps the room: No gets narrower, while N still
  // fits its header's size hint with the arrow shown.
  grid.autoSizeColumns(0, KibGrid::SortArrowRoom::SortedColumn);
  EXPECT_LT(width("No"), noteWithArrow);
  EXPECT_GE(width("N"), headerWithArrow("N"));
  EXPECT_TRUE(h->isSortIndicatorShown());
  EXPECT_EQ(h->sortIndicatorSection(), grid.columnIndex("N"));

  // Once No is sorted it gets the room back and its header fits uncut.
  clickHeader("No");
  EXPECT_EQ(grid.sortKey(), "No");
  EXPECT_GE(width("No"), headerWithArrow("No"));
}

// The width the grid asks for shows every column beside the vertical
// scroll bar of a long list, to the pixel.
TEST(KibGridWidth, WidthForColumnsShowsEveryColumnBesideTheVerticalScrollBar) {
  KibGrid grid;
  for (const char* key : {"A", "B", "C"}) grid.addColumn(key, QString::fromLatin1(key) + " Spalte");
  grid.setRowCount(60);
  for (int r = 0; r < 60; ++r) grid.setCell(r, "B", "Zeile " + QString::number(r));
  grid.autoSizeColumns(10);
  // widthForColumns must be exact: at that width nothing scrolls sideways, while one pixel less
  // needs horizontal scrolling.
  for (const int less : {0, 1}) {
    grid.resize(grid.widthForColumns() - less, 200);
    grid.show();
    QApplication::processEvents();
    // 60 rows in 200 pixels need the vertical bar, and the asked-for width leaves room for it.
    EXPECT_TRUE(grid.view()->verticalScrollBar()->isVisible());
    EXPECT_EQ(grid.view()->horizontalScrollBar()->maximum() > 0, less > 0) << less << " pixels less";
  }
}

TEST_F(GridFixture, WithoutAutoSortAHeaderClickOnlyAsks) {
  grid.setAutoSort(false);
  QList<QPair<QString, Qt::SortOrder>> asked;
  QObject::connect(&grid, &KibGrid::sortRequested, [&](const QString& key, Qt::SortOrder order) {
    asked.append({key, order});
  });
  // With auto sort off a click emits sortRequested with the order the click would choose and
  // leaves the rows as they are.
  clickHeader("N");
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].first, "N");
  EXPECT_EQ(asked[0].second, Qt::AscendingOrder);
  EXPECT_EQ(shownNames().first(), "Meier");  // unsorted
  // The owner shows the indicator once it has sorted; the next click on N then asks for
  // descending.
  grid.showSortIndicator("N", Qt::AscendingOrder);
  clickHeader("N");
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(asked[1].second, Qt::DescendingOrder);
}

TEST_F(GridFixture, SortStateRoundTripsByKey) {
  grid.sortBy("K", Qt::DescendingOrder);
  const QString state = grid.sortState();
  PupilGrid other;
  other.grid.moveColumn("K", 0);  // positions differ, the key still fits
  ASSERT_TRUE(other.grid.applySortState(state));
  EXPECT_EQ(other.grid.sortKey(), "K");
  EXPECT_EQ(other.grid.sortOrder(), Qt::DescendingOrder);
  // K descending puts 6c first, so Özkan leads in the other grid whose K column was moved.
  EXPECT_EQ(other.shownNames().first(), "Özkan");
  // An unknown key or order letter is refused; an empty state is accepted and clears the sort.
  EXPECT_FALSE(other.grid.applySortState("Unbekannt|A"));
  EXPECT_FALSE(other.grid.applySortState("K|X"));
  EXPECT_TRUE(other.grid.applySortState(""));
  EXPECT_EQ(other.grid.sortKey(), "");
}

TEST_F(GridFixture, CheckBoxesToggleByMouseAndSpace) {
  grid.resize(700, 300);
  grid.show();
  QApplication::processEvents();
  Toggles toggled(grid);
  QTableView* view = grid.view();
  const QModelIndex cell = view->model()->index(2, grid.columnIndex("Fx"));
  // A click into the Fx cell of source row 2 checks it and emits once with row, key and new state.
  kibtest::ClickCell(view, cell.row(), cell.column());
  EXPECT_TRUE(grid.isChecked(2, "Fx"));
  ASSERT_EQ(toggled.calls.size(), 1);
  EXPECT_EQ(toggled.calls[0].row, 2);
  EXPECT_EQ(toggled.calls[0].key, "Fx");
  EXPECT_TRUE(toggled.calls[0].checked);

  view->setCurrentIndex(cell);
  // Space on the current check-box cell toggles it back and emits a second time.
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(view, &space);
  EXPECT_FALSE(grid.isChecked(2, "Fx"));
  EXPECT_EQ(toggled.calls.size(), 2);

  // Set by code: no user event.
  grid.setChecked(0, "Fx", true);
  EXPECT_TRUE(grid.isChecked(0, "Fx"));
  EXPECT_EQ(toggled.calls.size(), 2);
  // setChecked refuses a column without check boxes.
  EXPECT_FALSE(grid.setChecked(0, "N", true));  // not a check-box column
}

TEST_F(GridFixture, ColoursFromCallbackCellRowAndAlternationReachTheSnapshot) {
  // ColorFromBgr reads the integer with blue in its high byte: 0xE0FFFF gives red 255, green 255,
  // blue 224.
  grid.setAlternateRowColor(kib::ColorFromBgr(0xE0FFFF));  // light yellow as stored
  grid.setRowColors(4, QColor(Qt::lightGray));
  grid.setCellColors(4, "V", QColor(Qt::cyan), QColor(Qt::darkBlue));
  // The cell colour event: grades below 3 green, from the cell's own data.
  grid.setColorCallback([this](int row, const QString& key) {
    // Only the No column is coloured, and only when its text is a number below 3.
    if (key != "No") return QColor();
    bool ok = false;
    const int note = grid.cellText(row, "No").toInt(&ok);
    return ok && note < 3 ? QColor(Qt::green) : QColor();
  });
  grid.setStyleCallback([](int, const QString& key, kib::GridCellStyle& s) {
    if (key == "N") s.bold = true;
  });
  grid.sortBy("N");  // Abel, Meier, müller, Özkan, Zander
  const kib::GridTable t = grid.snapshot();
  ASSERT_EQ(t.rowCount(), 6);
  // The snapshot's columns are in visual order N, V, K, No, Fx, so No is 3 and V is 1.
  const int no = 3, v = 1;
  EXPECT_EQ(t.text(0, 1), "Abel");
  EXPECT_EQ(t.rows[1][no].background, QColor(Qt::green));  // Abel 1
  EXPECT_EQ(t.rows[2][no].background, QColor(Qt::green));  // Meier 2
  // First, third, ... shown row coloured (rows 1, 3, ... below the header).
  EXPECT_EQ(t.rows[3][no].background, QColor(255, 255, 224));  // müller 10
  // Row 4 is even, so Özkan's cells get white.
  EXPECT_EQ(t.rows[4][0].background, QColor(Qt::white));       // Özkan
  EXPECT_EQ(t.rows[5][0].background, QColor(Qt::lightGray));   // Zander row colour
  EXPECT_EQ(t.rows[5][v].background, QColor(Qt::cyan));        // own cell colour wins
  EXPECT_EQ(t.rows[5][v].foreground, QColor(Qt::darkBlue));
  // The style callback makes only the N cells bold.
  EXPECT_TRUE(t.rows[2][0].bold);
  EXPECT_FALSE(t.rows[2][v].bold);
}

TEST(GridRowColours, OddRowsAlternateAndKeptCellsKeepTheirColour) {
  const QColor alt(250, 250, 245), own(Qt::cyan), none;
  const struct {
    int row;
    bool keep;
    QColor colour, alternate, expected;
  } cases[] = {
      {1, false, none, alt, alt},  // first row below the header
      {2, false, none, alt, QColor(Qt::white)},
      {3, false, none, alt, alt},
      {3, true, own, alt, own},   // fixed or focused cell
      {0, false, own, alt, own},  // header
      {-1, false, none, alt, none},
      {3, false, own, none, own},  // no alternate colour: nothing changes
  };
  // Odd rows below the header take the alternate colour and even rows white, while a kept cell,
  // the header row 0, a negative row and a missing alternate colour leave the given colour.
  for (const auto& c : cases)
    EXPECT_EQ(kib::RowAlternationColor(c.row, c.keep, c.colour, c.alternate), c.expected) << c.row << c.keep;
  // Even row 2 gets white, 0xFFFFFF, which is 16777215 as an integer.
  EXPECT_EQ(kib::BgrFromColor(kib::RowAlternationColor(2, false, none, alt)), 16777215);
}

TEST_F(GridFixture, ProgramWideAlternateColourAndTheFocusedCell) {
  QColor programColour(Qt::yellow);
  // The program-wide colour comes from a callback asked on each data query, so a changed setting
  // shows without touching the grid.
  kib::SetDefaultAlternateRowColorSource([&programColour] { return programColour; });
  QAbstractItemModel* m = grid.proxyModel();
  auto bg = [m](int viewRow, int col) {
    return m->index(viewRow, col).data(Qt::BackgroundRole).value<QBrush>().color();
  };
  EXPECT_EQ(bg(0, 0), QColor(Qt::yellow));  // row 1 below the header
  EXPECT_EQ(bg(1, 0), QColor(Qt::white));   // row 2
  EXPECT_EQ(bg(2, 0), QColor(Qt::yellow));  // row 3
  programColour = QColor(Qt::green);        // a changed setting shows at once
  EXPECT_EQ(bg(2, 0), QColor(Qt::green));

  // The focused cell keeps its colour; the rest of its row alternates.
  ASSERT_TRUE(grid.setCurrentCell(grid.sourceRowAt(2), "V"));
  // The focused cell reports no background of its own, while the rest of its row keeps the
  // alternate colour.
  EXPECT_FALSE(m->index(2, 1).data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(bg(2, 0), QColor(Qt::green));
  // Exports do not know a focus.
  EXPECT_EQ(grid.snapshot().rows[3][1].background, QColor(Qt::green));

  // A grid's own setting wins; invalid switches alternation off.
  grid.setAlternateRowColor(QColor());
  // An invalid colour set on the grid overrides the program-wide source and turns alternation off.
  EXPECT_FALSE(m->index(0, 0).data(Qt::BackgroundRole).isValid());
  // The program-wide source is reset so later tests do not inherit it.
  kib::SetDefaultAlternateRowColorSource({});
}

TEST_F(GridFixture, HiddenRowsLeaveViewSearchAndSnapshot) {
  grid.setRowHidden(0, true);
  grid.setRowHidden(3, true);
  EXPECT_EQ(grid.visibleRowCount(), 3);
  // A hidden row has no view row, cannot become current and leaves the snapshot: with source rows
  // 0 and 3 hidden, müller, Abel and Zander remain.
  EXPECT_EQ(grid.viewRowOf(0), -1);
  EXPECT_FALSE(grid.setCurrentCell(0, "N"));
  EXPECT_EQ(Column(grid.snapshot(), 0), (QStringList{"müller", "Abel", "Zander"}));
  grid.setRowHidden(0, false);
  EXPECT_EQ(grid.visibleRowCount(), 4);
}

TEST_F(GridFixture, BulkUpdateSortsOnceAtTheEnd) {
  grid.sortBy("N");
  // After endUpdate the view is sorted by N with the two new rows in place and hidden Zander gone.
  grid.beginUpdate();
  grid.setRowCount(7);
  grid.setCell(5, "N", "Aaron");
  grid.setCell(6, "N", "Bauer");
  grid.setRowHidden(4, true);
  grid.endUpdate();
  EXPECT_EQ(shownNames(), (QStringList{"Aaron", "Abel", "Bauer", "Meier", "müller", "Özkan"}));
}

TEST_F(GridFixture, SelectionOfSeveralRowsIsReportedAsSourceRows) {
  grid.setMultiSelect(true);
  grid.sortBy("N", Qt::DescendingOrder);
  grid.selectSourceRows({4, 0, 2});
  // Selected rows are reported as source rows in ascending order, whatever order they were given
  // in or shown in.
  EXPECT_EQ(grid.selectedSourceRows(), (QList<int>{0, 2, 4}));
  // Rows given twice, out of range, or neighbours in the sorted view: each
  // row is selected whole and once.
  const QList<std::pair<QList<int>, QList<int>>> faelle = {
      {{3, 3, 0, -1, 9}, {0, 3}}, {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}}, {{1, 2, 1}, {1, 2}}, {{}, {}}};
  for (const auto& [rows, expected] : faelle) {
    grid.selectSourceRows(rows);
    EXPECT_EQ(grid.selectedSourceRows(), expected);
    EXPECT_EQ(grid.view()->selectionModel()->selectedIndexes().size(), expected.size() * grid.columnCount());
  }
  grid.setMultiSelect(false);
  EXPECT_FALSE(grid.multiSelect());
}

TEST_F(GridFixture, ColumnStatesRoundTripIntoAFreshGrid) {
  grid.setColumnWidth("N", 120);
  grid.setColumnWidth("V", 77);
  grid.setColumnHidden("V", true);
  grid.moveColumn("No", 0);
  grid.moveColumn("Fx", 1);
  // The state reads count#widths#positions#visibility, each list by logical column with a trailing
  // comma. Here N is 120 wide, hidden V keeps 77, the positions 2,3,4,0,1 put No first and Fx
  // second, and V alone is marked 0.
  const QString states = grid.columnStates();
  EXPECT_TRUE(states.startsWith("5#120,77,"));
  EXPECT_TRUE(states.endsWith("#1,0,1,1,1,"));
  EXPECT_EQ(states.section('#', 2, 2), "2,3,4,0,1,");

  PupilGrid fresh;
  ASSERT_TRUE(fresh.grid.applyColumnStates(states));
  EXPECT_EQ(fresh.grid.columnStates(), states);
  EXPECT_TRUE(fresh.grid.isColumnHidden("V"));
  EXPECT_EQ(fresh.grid.columnWidth("V"), 77);
  fresh.grid.setColumnHidden("V", false);
  EXPECT_EQ(fresh.grid.columnWidth("V"), 77);  // the width before hiding comes back
  // The fresh grid takes over the whole order, and showing V again brings it back between Nachname
  // and Kl.
  EXPECT_EQ(Texts(fresh.grid.snapshot(), 0), (QStringList{"Note", "Fix.", "Nachname", "Vorname", "Kl."}));
}

TEST_F(GridFixture, DamagedColumnStatesChangeNothing) {
  grid.setColumnWidth("N", 90);
  const QString before = grid.columnStates();
  // Each string breaks one rule; applying it must fail with an error text and leave the earlier
  // state untouched, so nothing is applied in part.
  const char* damaged[] = {
      "4#10,10,10,10,#0,1,2,3,#1,1,1,1,",         // other column count
      "5#10,10,10,10,10,#0,1,1,3,4,#1,1,1,1,1,",  // position used twice
      "5#10,10,10,10,10,#0,1,2,3,9,#1,1,1,1,1,",  // position out of range
      "5#10,10,10,10,#0,1,2,3,4,#1,1,1,1,1,",     // a width missing
      "5#10,10,x,10,10,#0,1,2,3,4,#1,1,1,1,1,",   // not a number
      "5#10,10,10,10,10,#0,1,2,3,4,#1,1,1,1,2,",  // visibility neither 0 nor 1
      "5#10,10,10,10,10,#0,1,2,3,4,",             // a part missing
      "",
  };
  for (const char* s : damaged) {
    QString error;
    EXPECT_FALSE(grid.applyColumnStates(s, &error)) << s;
    EXPECT_FALSE(error.isEmpty()) << s;
    EXPECT_EQ(grid.columnStates(), before) << s;
  }
}

TEST_F(GridFixture, SearchFooterFindsNextAndPreviousWithCount) {
  grid.setSearchFooterVisible(true);
  // The footer's buttons are found by their object names.
  EXPECT_EQ(grid.findChild<QPushButton*>("kibGridSearchNext")->text(), QString::fromUtf8("&nächster"));
  EXPECT_EQ(grid.findChild<QPushButton*>("kibGridSearchPrevious")->toolTip(), "finde vorherigen");

  ASSERT_TRUE(grid.setCurrentCell(0, "N"));
  // The search starts at the current cell: from Meier the first match of "5b" is müller's K cell.
  grid.setSearchText("5b");  // müller, Zander (column K)
  EXPECT_EQ(grid.searchResultText(), "(1 von 2)");
  EXPECT_EQ(grid.currentSourceRow(), 1);
  EXPECT_EQ(grid.currentKey(), "K");

  // "er": Meier (0), müller (1), Zander (4), all in column N.
  ASSERT_TRUE(grid.setCurrentCell(0, "N"));
  grid.setSearchText("er");  // typing searches from the current cell on, itself included
  EXPECT_EQ(grid.searchResultText(), "(1 von 3)");
  EXPECT_EQ(grid.currentSourceRow(), 0);
  EXPECT_TRUE(grid.findNext());
  EXPECT_EQ(grid.searchResultText(), "(2 von 3)");
  EXPECT_EQ(grid.currentSourceRow(), 1);
  EXPECT_TRUE(grid.findNext());
  EXPECT_EQ(grid.searchResultText(), "(3 von 3)");
  EXPECT_TRUE(grid.findNext());  // wraps to the first
  EXPECT_EQ(grid.searchResultText(), "(1 von 3)");
  EXPECT_TRUE(grid.findPrevious());  // wraps to the last
  EXPECT_EQ(grid.searchResultText(), "(3 von 3)");
  EXPECT_EQ(grid.currentSourceRow(), 4);
  EXPECT_TRUE(grid.findPrevious());
  EXPECT_EQ(grid.searchResultText(), "(2 von 3)");
  EXPECT_EQ(grid.currentSourceRow(), 1);

  // View order counts: sorted descending, Zander comes first.
  grid.sortBy("N", Qt::DescendingOrder);
  grid.setCurrentCell(3, "N");  // Özkan, second in view
  // In the descending view Zander, Özkan, müller, Meier, Abel, the next match after Özkan is
  // müller, the second of the three matches in view order.
  EXPECT_TRUE(grid.findNext());
  EXPECT_EQ(grid.currentSourceRow(), 1);
  EXPECT_EQ(grid.searchResultText(), "(2 von 3)");

  // "m" ignoring case: Meier, müller, Emil; with case: müller, Emil.
  grid.setSearchText("m");
  EXPECT_TRUE(grid.searchResultText().endsWith("von 3)"));
  // Case-sensitive "m" leaves müller and Emil.
  grid.setSearchCaseSensitive(true);
  EXPECT_TRUE(grid.findNext());
  EXPECT_TRUE(grid.searchResultText().endsWith("von 2)"));

  // Without a match findNext fails and the count shows zero of zero.
  grid.setSearchText("xyz");
  EXPECT_FALSE(grid.findNext());
  EXPECT_EQ(grid.searchResultText(), "(0 von 0)");
}

TEST_F(GridFixture, SearchHighlightMarksMatchesOnScreenOnly) {
  grid.setSearchText("5a");
  grid.setSearchHighlight(true);
  // View row 0 is Meier in 5a, a hit; view row 1 is müller in 5b, a miss.
  const QModelIndex hit = grid.proxyModel()->index(0, grid.columnIndex("K"));
  const QModelIndex miss = grid.proxyModel()->index(1, grid.columnIndex("K"));
  EXPECT_TRUE(hit.data(Qt::BackgroundRole).isValid());
  EXPECT_FALSE(miss.data(Qt::BackgroundRole).isValid());
  // The highlight is a screen-only background: snapshot row 1, column K, carries none.
  EXPECT_FALSE(grid.snapshot().rows[1][2].background.isValid());
  grid.setSearchHighlight(false);
  EXPECT_FALSE(hit.data(Qt::BackgroundRole).isValid());
}

TEST_F(GridFixture, ZoomScalesTheFontInTenPercentSteps) {
  QFont base = grid.font();
  base.setPointSizeF(10);
  grid.setFont(base);
  // Each step adds ten percent of the base size: +2 gives 12 points and -3 gives 7.
  grid.setZoom(2);
  EXPECT_DOUBLE_EQ(grid.view()->font().pointSizeF(), 12.0);
  grid.setZoom(-3);
  EXPECT_DOUBLE_EQ(grid.view()->font().pointSizeF(), 7.0);
  // The zoom is clamped to -9, and the test expects 4 points there, above the 1 point that
  // ten-percent steps alone would give.
  grid.setZoom(-50);
  EXPECT_EQ(grid.zoom(), -9);
  EXPECT_DOUBLE_EQ(grid.view()->font().pointSizeF(), 4.0);
  grid.setZoom(0);
  EXPECT_DOUBLE_EQ(grid.view()->font().pointSizeF(), 10.0);
  // A new window font keeps the zoom.
  grid.setZoom(5);
  base.setPointSizeF(8);
  // The zoom is kept for a new base: 5 steps on 8 points give 8 × 1.5 = 12.
  grid.setFont(base);
  EXPECT_DOUBLE_EQ(grid.view()->font().pointSizeF(), 12.0);
}

TEST(KibGridColors, BgrIntegersConvertBothWays) {
  // The integer's low byte is red, so 0x0000FF is pure red.
  EXPECT_EQ(kib::ColorFromBgr(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(kib::ColorFromBgr(0xFF0000), QColor(0, 0, 255));
  EXPECT_EQ(kib::ColorFromBgr(0x123456), QColor(0x56, 0x34, 0x12));
  EXPECT_EQ(kib::BgrFromColor(QColor(0x56, 0x34, 0x12)), 0x123456);
  EXPECT_FALSE(kib::ColorFromBgr(static_cast<int>(0xFF00000F)).isValid());  // a system colour
  EXPECT_FALSE(kib::ColorFromBgr(kib::kBgrNone).isValid());
  EXPECT_EQ(kib::BgrFromColor(QColor()), kib::kBgrNone);
}

TEST(KibGridSelection, SelectionColourIsKeptWithoutFocus) {
  KibGrid grid;
  grid.setSelectionColor(kib::ColorFromBgr(0x00FFFF));  // yellow
  EXPECT_EQ(grid.selectionColor(), QColor(Qt::yellow));
  // The colour is set in the inactive palette too, so the selection stays yellow without focus,
  // with black text over it.
  EXPECT_EQ(grid.view()->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::yellow));
  EXPECT_EQ(grid.view()->palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::black));
}

// ---- over an external model ----------------------------------------------------------

namespace {

struct ExternalFixture : ::testing::Test {
  QStandardItemModel model{0, 4};
  KibGrid grid;

  void SetUp() override {
    model.setHorizontalHeaderLabels({"ID", "Nachname", "Fixiert", "letzte Änderung"});
    const QList<QStringList> rows = {
        {"7", "Meier", "+", "01.02.2024"}, {"12", "Abel", "-", "15.01.2023"}, {"9", "Zander", "+", "03.03.2022"}};
    for (const QStringList& r : rows) {
      QList<QStandardItem*> items;
      for (const QString& s : r) items.append(new QStandardItem(s));
      model.appendRow(items);
    }
    // One key per model column; the empty first key makes the grid use the header text "ID" as the
    // key.
    grid.setSourceModel(&model, {"", "N", "Fx", QString::fromUtf8("lÄ")});
  }
};

}  // namespace

TEST_F(ExternalFixture, KeysMapToModelColumnsAndEmptyKeysUseTheHeader) {
  EXPECT_TRUE(grid.isExternal());
  EXPECT_EQ(grid.columnKeys(), (QStringList{"ID", "N", "Fx", QString::fromUtf8("lÄ")}));
  EXPECT_EQ(grid.cellText(1, "N"), "Abel");
  EXPECT_EQ(grid.headerText("N"), "Nachname");
  // Columns cannot be added over an external model, and setCell writes through into the model's
  // item.
  EXPECT_EQ(grid.addColumn("X", "X"), -1);
  ASSERT_TRUE(grid.setCell(1, "N", "Abele"));  // written into the model
  EXPECT_EQ(model.item(1, 1)->text(), "Abele");
  grid.setHeaderText("N", "Name");
  EXPECT_EQ(grid.snapshot().text(1, 0), "Name");
}

TEST_F(ExternalFixture, SortsFiltersAndHidesByKey) {
  GridColumnOptions id;
  id.sortKind = GridSortKind::Number;
  grid.setColumnOptions("ID", id);
  GridColumnOptions date;
  date.sortKind = GridSortKind::Date;
  grid.setColumnOptions(QString::fromUtf8("lÄ"), date);

  // Numbers sort ID as 7, 9, 12, giving Meier, Zander, Abel, where text order would put 12 first.
  grid.sortBy("ID");
  EXPECT_EQ(Column(grid.snapshot(), 1), (QStringList{"Meier", "Zander", "Abel"}));
  // Dates sort the German texts by year 2022, 2023, 2024.
  grid.sortBy(QString::fromUtf8("lÄ"));
  EXPECT_EQ(Column(grid.snapshot(), 1), (QStringList{"Zander", "Abel", "Meier"}));

  // "e" matches all three names, Abel included; "ER" matches only Meier and Zander.
  grid.setFilterText("N", "e");
  EXPECT_EQ(grid.visibleRowCount(), 3);
  grid.setFilterText("N", "ER");
  EXPECT_EQ(grid.visibleRowCount(), 2);

  grid.setColumnHidden("ID", true);
  EXPECT_EQ(Texts(grid.snapshot(), 0).first(), "Nachname");
}

TEST_F(ExternalFixture, CheckColumnReadsTheStoredFlagAndLeavesWritingToTheOwner) {
  GridColumnOptions fx;
  fx.checkBox = true;
  grid.setColumnOptions("Fx", fx);
  // The stored "+" reads as checked and "-" as unchecked.
  EXPECT_TRUE(grid.isChecked(0, "Fx"));
  EXPECT_FALSE(grid.isChecked(1, "Fx"));

  Toggles toggled(grid);
  const QModelIndex cell = grid.proxyModel()->index(1, grid.columnIndex("Fx"));
  // setData returns false and the model keeps "-": the grid only emits checkToggled and leaves
  // writing the flag to the model's owner.
  EXPECT_FALSE(grid.proxyModel()->setData(cell, Qt::Checked, Qt::CheckStateRole));
  ASSERT_EQ(toggled.calls.size(), 1);
  EXPECT_EQ(toggled.calls[0].row, 1);
  EXPECT_TRUE(toggled.calls[0].checked);
  EXPECT_EQ(model.item(1, 2)->text(), "-");
  // The snapshot carries the stored flag, not an empty cell.
  EXPECT_EQ(grid.snapshot().text(2, 1), "+");
  EXPECT_EQ(grid.snapshot().text(2, 2), "-");
}

// A date column over stored ISO texts: the screen, the filter row, the
// search and the snapshot see German dates; the grid's data interface and
// the sort keep to the stored values, and a text that is no date stays.
TEST(KibGridDates, ADateColumnShowsGermanDatesAndKeepsTheStoredOnes) {
  QStandardItemModel model(0, 2);
  for (const auto& [name, stored] : {std::pair{"Meier", "2026-12-13 18:14:26"}, std::pair{"Abel", "2008-01-02"},
                                     std::pair{"Zander", "unbekannt"}, std::pair{"Berg", "2026-02-01T09:30:00.250"}})
    model.appendRow({new QStandardItem(QString::fromUtf8(name)), new QStandardItem(QString::fromUtf8(stored))});
  KibGrid grid;
  grid.setSourceModel(&model, {"N", "D"});
  GridColumnOptions date;
  date.sortKind = GridSortKind::Date;
  ASSERT_TRUE(grid.setColumnOptions("D", date));

  const QStringList shown{"13.12.2026 18:14:26", "02.01.2008", "unbekannt", "01.02.2026 09:30:00"};
  // The display shows German dates, drops the fractional seconds, and leaves the non-date text as
  // it is.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(grid.proxyModel()->index(r, 1).data(Qt::DisplayRole).toString(), shown[r]) << r;
  // cellText and the edit role still give the stored ISO text.
  EXPECT_EQ(grid.cellText(0, "D"), "2026-12-13 18:14:26");
  EXPECT_EQ(grid.proxyModel()->index(0, 1).data(Qt::EditRole).toString(), "2026-12-13 18:14:26");

  const kib::GridTable table = grid.snapshot();
  EXPECT_EQ(Column(table, 1), shown);
  EXPECT_EQ(table.dateColumns, (QList<bool>{false, true}));

  grid.sortBy("D");
  // The non-date sorts first, then 2008, February 2026 and December 2026.
  EXPECT_EQ(Column(grid.snapshot(), 0), (QStringList{"Zander", "Abel", "Berg", "Meier"}));

  // The filter matches the shown text: "13.12." finds Meier, while the stored form "2026-12" finds
  // nothing.
  grid.setFilterText("D", "13.12.");
  EXPECT_EQ(grid.visibleRowCount(), 1);
  grid.setFilterText("D", "2026-12");
  EXPECT_EQ(grid.visibleRowCount(), 0);
}

namespace {

// A model that is re-read as a whole, like a re-opened query.
struct ReloadModel : QAbstractTableModel {
  QStringList headers{"ID", "Nachname", "Klasse"};
  QList<QStringList> rows;
  int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(rows.size()); }
  int columnCount(const QModelIndex& = {}) const override { return static_cast<int>(headers.size()); }
  QVariant data(const QModelIndex& i, int role) const override {
    return role == Qt::DisplayRole ? QVariant(rows[i.row()].value(i.column())) : QVariant();
  }
  QVariant headerData(int s, Qt::Orientation o, int role) const override {
    return o == Qt::Horizontal && role == Qt::DisplayRole ? QVariant(headers.value(s)) : QVariant();
  }
  // A full reset, like re-running a query, in which the headers may change too.
  void reload(const QList<QStringList>& fresh, const QStringList& freshHeaders) {
    beginResetModel();
    rows = fresh;
    headers = freshHeaders;
    endResetModel();
  }
};

}  // namespace

TEST(KibGridExternal, AReloadKeepsLayoutAndSortWhileTheColumnsStayTheSame) {
  ReloadModel model;
  model.rows = {{"1", "Meier", "5a"}, {"2", "Abel", "5b"}};
  KibGrid grid;
  grid.setSourceModel(&model, {"ID", "N", "K"});
  grid.setColumnWidth("N", 150);
  grid.setColumnHidden("ID", true);
  grid.moveColumn("K", 0);
  grid.sortBy("N");
  const QString states = grid.columnStates();

  // With the same headers, widths, hidden and moved columns and the sort survive the reset, and
  // the new rows come sorted by N.
  model.reload({{"3", "Zander", "6a"}, {"4", "Berg", "6b"}, {"5", "Adam", "6c"}}, model.headers);
  EXPECT_EQ(grid.columnStates(), states);
  EXPECT_EQ(Column(grid.snapshot(), 1), (QStringList{"Adam", "Berg", "Zander"}));
  EXPECT_EQ(grid.view()->horizontalHeader()->sortIndicatorSection(), grid.columnIndex("N"));

  // Other columns: a fresh layout, keys from the new headers where none were given.
  model.reload({{"x", "y", "z", "w"}}, {"ID", "Nachname", "Klasse", "Neu"});
  EXPECT_EQ(grid.columnCount(), 4);
  EXPECT_EQ(grid.columnIndex("Neu"), 3);
  EXPECT_EQ(grid.cellText(0, "N"), "y");
}

TEST(KibGridExternal, BackToOwnRowsAfterAModel) {
  QStandardItemModel model(2, 2);
  KibGrid grid;
  grid.setSourceModel(&model, {"A", "B"});
  // Detaching the model leaves an empty grid of its own, where addColumn works again from index 0.
  grid.setSourceModel(nullptr);
  EXPECT_FALSE(grid.isExternal());
  EXPECT_EQ(grid.columnCount(), 0);
  EXPECT_EQ(grid.addColumn("X", "X"), 0);
  grid.setRowCount(1);
  grid.setCell(0, "X", "eins");
  EXPECT_EQ(grid.snapshot().text(0, 1), "eins");
}
