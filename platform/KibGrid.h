#pragma once
// The one grid of the program. A QTableView over a filter/sort proxy, with an
// optional filter row above the table and an optional search footer below
// it. Columns are addressed by key: code never depends on where a column
// sits on screen, so users may move and hide columns freely.
//
// Two modes:
//  - string grid: the grid keeps its own rows (setRowCount, setCell, check
//    boxes, cell and row colours, hidden rows);
//  - over an external model (setSourceModel): keys are mapped to the
//    model's columns; the rows are the model's. A model that edits rows
//    (a dataset's) is asked to submit the row when the user leaves it,
//    presses Enter in its last column or leaves the grid, and to revert it
//    on Esc; a refused row keeps the cursor.
//
// Row numbers in the interface are source rows (rows of the grid's own
// storage or of the external model); they do not change when the user
// sorts or filters. View rows only appear where a name says so.
//
// Zoom: zoom() is the stored zoom factor of the window settings. 0 is the
// normal size; each step up or down scales the font by 10 % of the normal
// size (range -9 .. +20, font at least 4 points).
//
// Column-state text (columnStates / applyColumnStates), n = column count:
//   n "#" w0 "," ... w(n-1) "," "#" p0 "," ... "#" v0 "," ... v(n-1) ","
// w = width in pixels (the width before hiding for a hidden column),
// p = display position of source column i (0-based), v = 1 visible / 0 hidden.
//
// Sort-state text (sortState / applySortState): empty = unsorted, otherwise
// the column key, "|" and "A" (ascending) or "D" (descending).

#include <QList>
#include <QPointer>
#include <QWidget>

#include "platform/GridTable.h"
#include "platform/KibGridModels.h"

class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QToolButton;

namespace kib {

// Texts of the search footer (the program's German texts by default).
struct SearchFooterCaptions {
  QString findNext = QStringLiteral("&nächster");
  QString findPrevious = QStringLiteral("&vorheriger");
  QString highlight = QStringLiteral("markieren");
  QString matchCase = QStringLiteral("groß / klein");
  QString hintClose = QStringLiteral("schließen");
  QString hintFindNext = QStringLiteral("finde nächsten");
  QString hintFindPrevious = QStringLiteral("finde vorherigen");
  QString hintHighlight = QStringLiteral("markiere Übereinstimmungen");
  QString resultFormat = QStringLiteral("(%d von %d)");  // current match, number of matches
};

class KibGrid : public QWidget {
  Q_OBJECT
 public:
  explicit KibGrid(QWidget* parent = nullptr);
  ~KibGrid() override;

  QTableView* view() const { return m_view; }
  QSortFilterProxyModel* proxyModel() const;

  // ---- columns -----------------------------------------------------------
  // String grid only: appends a column; returns its source column, or -1
  // for an empty or duplicate key or over an external model.
  int addColumn(const QString& key, const QString& header, const GridColumnOptions& options = {});
  // String grid: removes all columns and rows.
  void clearColumns();
  int columnCount() const;
  int columnIndex(const QString& key) const;  // source column, -1 when unknown
  int visualIndex(const QString& key) const;  // display position, -1 when unknown
  QString columnKey(int column) const;
  QStringList columnKeys() const;  // in source order
  QString headerText(const QString& key) const;
  bool setHeaderText(const QString& key, const QString& header);
  GridColumnOptions columnOptions(const QString& key) const;
  bool setColumnOptions(const QString& key, const GridColumnOptions& options);
  bool setColumnHidden(const QString& key, bool hidden);
  bool isColumnHidden(const QString& key) const;
  bool setColumnWidth(const QString& key, int width);
  int columnWidth(const QString& key) const;  // a hidden column: its width before hiding
  bool moveColumn(const QString& key, int visualPosition);
  void showAllColumns();
  void resetColumnOrder();  // source order again
  // How autoSizeColumns makes room for the header's sort arrow: in every
  // column, or only in the column that shows it (and, from then on, in the
  // column a later sort marks), so that narrow columns under long headers
  // do not each keep an arrow's width they never show.
  enum class SortArrowRoom { EveryColumn, SortedColumn };
  // Every visible column as wide as its contents and header, plus `extra`.
  void autoSizeColumns(int extra = 0, SortArrowRoom arrowRoom = SortArrowRoom::EveryColumn);
  // The width the grid needs to show its visible columns side by side
  // without a horizontal scroll bar: the columns, the table's frame and the
  // room of the vertical scroll bar (unless switched off), whether or not
  // the rows need it yet.
  int widthForColumns() const;
  void setColumnsMovable(bool movable);

  // ---- rows of a string grid ---------------------------------------------
  void setRowCount(int count);
  int rowCount() const;         // source rows
  int visibleRowCount() const;  // rows shown after hidden rows and filters
  void insertRow(int row);
  void removeRow(int row);
  void clearRows();
  bool setCell(int row, const QString& key, const QString& text);  // also over a model (EditRole)
  QString cellText(int row, const QString& key) const;             // both modes
  // The rows of a string grid in one go: row r holds rows[r][i] in the
  // column keys[i] (an unknown key is left out), every other cell empty;
  // the row count becomes rows.size(). A large list costs one model reset,
  // not a change per cell. False over an external model.
  bool setRowTexts(const QList<QStringList>& rows, const QStringList& keys);
  bool setChecked(int row, const QString& key, bool checked);
  // The check boxes of the rows of one column, with one change.
  bool setCheckedRows(const QList<int>& rows, const QString& key, bool checked);
  bool isChecked(int row, const QString& key) const;  // both modes
  bool setCellColors(int row, const QString& key, const QColor& background, const QColor& foreground = QColor());
  bool setRowColors(int row, const QColor& background, const QColor& foreground = QColor());
  bool setRowHidden(int row, bool hidden);
  bool isRowHidden(int row) const;
  // Bulk changes: no re-sorting, re-filtering or painting until the
  // outermost endUpdate.
  void beginUpdate();
  void endUpdate();
  void setEditable(bool editable);  // in-place editing of non-read-only columns
  bool isEditable() const { return m_look.editable; }

  // ---- external model ----------------------------------------------------
  // keys[i] is the key of model column i; a missing or empty key is the
  // model's header text of that column. nullptr returns to the grid's own
  // rows (with no columns). The grid does not own the model.
  void setSourceModel(QAbstractItemModel* model, const QStringList& keys = {});
  QAbstractItemModel* sourceModel() const;
  bool isExternal() const { return m_look.external; }

  // ---- look --------------------------------------------------------------
  void setColorCallback(GridColorCallback callback);
  void setStyleCallback(GridStyleCallback callback);
  void setHintCallback(GridHintCallback callback);
  void refreshColors();  // repaint after what the callbacks read has changed
  // An own alternate row colour in place of the program-wide one (see
  // SetDefaultAlternateRowColorSource); invalid = no alternating rows.
  void setAlternateRowColor(const QColor& color);
  QColor alternateRowColor() const { return m_look.alternateColor; }
  void setSelectionColor(const QColor& color);
  QColor selectionColor() const;
  void setZoom(int zoom);
  int zoom() const { return m_zoom; }
  void setMultiSelect(bool multi);  // several rows, also disjoint
  bool multiSelect() const;
  void setRowSelect(bool rows);  // selection covers whole rows
  // Cell style as exported (no search highlight); sourceRow/key of a shown row.
  GridCellStyle cellStyle(int sourceRow, const QString& key) const;

  // ---- sorting -----------------------------------------------------------
  bool sortBy(const QString& key, Qt::SortOrder order = Qt::AscendingOrder);
  void clearSort();
  QString sortKey() const;  // empty = unsorted
  Qt::SortOrder sortOrder() const { return m_sortOrder; }
  // Without auto sort a header click only asks (sortRequested); the owner
  // sorts its data and calls showSortIndicator.
  void setAutoSort(bool autoSort) { m_autoSort = autoSort; }
  bool autoSort() const { return m_autoSort; }
  void showSortIndicator(const QString& key, Qt::SortOrder order);
  QString sortState() const;
  bool applySortState(const QString& state);

  // ---- column states -----------------------------------------------------
  QString columnStates() const;
  // Nothing changes unless the whole text is sound and fits the grid; the
  // reason goes to error.
  bool applyColumnStates(const QString& states, QString* error = nullptr);

  // ---- filter row --------------------------------------------------------
  void setFilterRowVisible(bool visible);
  bool isFilterRowVisible() const;
  bool setFilterText(const QString& key, const QString& text);  // "contains", ignoring case
  QString filterText(const QString& key) const;
  void clearFilters();
  QLineEdit* filterEdit(const QString& key) const;

  // ---- current cell and selection ---------------------------------------
  int currentSourceRow() const;  // -1 when none
  QString currentKey() const;
  bool setCurrentCell(int sourceRow, const QString& key = QString());
  QList<int> selectedSourceRows() const;  // ascending
  void selectSourceRows(const QList<int>& rows);
  int sourceRowAt(int viewRow) const;
  int viewRowOf(int sourceRow) const;  // -1 when hidden or filtered out

  // ---- search footer -----------------------------------------------------
  void setSearchFooterVisible(bool visible);
  bool isSearchFooterVisible() const;
  void showSearchFooter();  // shows it and puts the cursor into its field, text selected
  void setSearchFooterCaptions(const SearchFooterCaptions& captions);
  const SearchFooterCaptions& searchFooterCaptions() const { return m_captions; }
  void setSearchText(const QString& text);  // searches from the current cell on
  QString searchText() const;
  void setSearchCaseSensitive(bool on);
  void setSearchHighlight(bool on);
  void setSearchActiveColumnOnly(bool on) { m_searchActiveColumnOnly = on; }
  void setSearchFromStart(bool on);  // match the start of cells only
  bool findNext();
  bool findPrevious();
  QString searchResultText() const;

  // ---- output ------------------------------------------------------------
  // The grid as shown: visible columns in display order, rows in view order,
  // header row first.
  GridTable snapshot() const;

 signals:
  void currentCellChanged(int sourceRow, const QString& key);
  void cellClicked(int sourceRow, const QString& key);
  void cellDoubleClicked(int sourceRow, const QString& key);
  void cellRightClicked(int sourceRow, const QString& key, const QPoint& globalPos);
  void headerClicked(const QString& key);
  void headerRightClicked(const QString& key, const QPoint& globalPos);
  // A user toggled a check box. Over an external model the grid writes
  // nothing: the receiver stores the state in its data.
  void checkToggled(int sourceRow, const QString& key, bool checked);
  void sortRequested(const QString& key, Qt::SortOrder order);
  void searchFooterClosed();

 protected:
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class SearchMove { FromCurrent, Next, Previous };

  int stringColumn(int row, const QString& key) const;
  void rebuildKeyIndex();
  void rebuildFilterEditors();
  void layoutFilterRow();
  void applyColumnLayout(int column);
  void hideColumn(int column, bool hide);
  void syncExternalColumns();
  void applyZoom();
  void refilter();
  void onSectionClicked(int logical);
  void restoreSortIndicator();
  void makeRoomForSortArrow();
  bool search(SearchMove move);
  void updateHighlight();
  void buildSearchFooter();
  void applyCaptions();

  detail::GridLook m_look;
  QHash<QString, int> m_keyIndex;
  detail::GridStringModel* m_strings = nullptr;
  detail::GridProxy* m_proxy = nullptr;
  QPointer<QAbstractItemModel> m_external;
  QStringList m_externalKeys;
  QHash<QString, GridColumnOptions> m_externalOptions;
  QString m_statesBeforeReset;
  QList<QMetaObject::Connection> m_externalConnections;
  QMetaObject::Connection m_focusConnection;
  QTableView* m_view = nullptr;

  QWidget* m_filterBar = nullptr;
  QList<QLineEdit*> m_filterEdits;  // index = source column

  QWidget* m_footer = nullptr;
  QToolButton* m_closeButton = nullptr;
  QLineEdit* m_searchEdit = nullptr;
  QPushButton* m_nextButton = nullptr;
  QPushButton* m_previousButton = nullptr;
  QCheckBox* m_highlightBox = nullptr;
  QCheckBox* m_caseBox = nullptr;
  QLabel* m_resultLabel = nullptr;
  SearchFooterCaptions m_captions;
  bool m_searchActiveColumnOnly = false;
  bool m_searchFromStart = false;

  int m_sortColumn = -1;
  Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
  bool m_autoSort = true;
  bool m_arrowRoomOnSortedOnly = false;
  int m_zoom = 0;
  QFont m_baseFont;
  bool m_applyingZoom = false;
  int m_updateDepth = 0;
  bool m_refilterPending = false;
};

}  // namespace kib
