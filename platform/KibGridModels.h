#pragma once
// The models behind KibGrid: a table of strings for grids that keep their
// own rows, and the proxy that every grid shows (filter row, hidden rows,
// sorting, colours, check boxes, hints). Column definitions and look
// settings live in one GridLook that the grid owns and both models read.

#include <QAbstractTableModel>
#include <QCollator>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <functional>

class QItemSelectionModel;
class QStyledItemDelegate;

namespace kib {

enum class GridSortKind { Text, Number, Date };

struct GridColumnOptions {
  int width = -1;  // pixels; -1 = the view's default
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  bool checkBox = false;  // a centred check box instead of text
  bool hidden = false;
  bool sortable = true;   // a header click sorts by this column
  bool readOnly = false;  // never edited in place, even in an editable grid
  // Date: sorted by date and shown as German date texts (the source
  // keeps its stored form, and edits start from it).
  GridSortKind sortKind = GridSortKind::Text;
  QColor headerBackground;  // invalid = the header's own colour
};

struct GridCellStyle {
  QColor background;  // invalid = default
  QColor foreground;  // invalid = default
  bool bold = false;
  int pointSize = 0;  // 0 = the grid's own size
};

// The cell colour event: the background of a cell; an invalid colour keeps
// what the cell has (own colour, row colour, alternate row colour).
using GridColorCallback = std::function<QColor(int sourceRow, const QString& key)>;
// The richer form: receives the style worked out so far and may change it.
using GridStyleCallback = std::function<void(int sourceRow, const QString& key, GridCellStyle& style)>;
// Tool tip of a cell; sourceRow is -1 for the header.
using GridHintCallback = std::function<QString(int sourceRow, const QString& key)>;

// The alternating row colours of every grid. Rows count as in a grid whose
// header is row 0, so the first data row is row 1: odd rows get the
// alternate colour, even rows white (BGR 16777215). The header (row 0 or
// less), a fixed or focused cell, and every row while there is no valid
// alternate colour keep `colour`.
QColor RowAlternationColor(int gridRow, bool fixedOrFocused, const QColor& colour, const QColor& alternate);

// Where a grid without an alternate colour of its own gets one: asked at
// every paint, so a changed setting shows at the next repaint. None set (or
// an invalid colour): such grids do not alternate.
using GridAlternateColorSource = std::function<QColor()>;
void SetDefaultAlternateRowColorSource(GridAlternateColorSource source);
QColor DefaultAlternateRowColor();

namespace detail {

struct GridColumnDef {
  QString key;
  QString header;  // empty over an external model = the model's header
  GridColumnOptions options;
  int hiddenWidth = -1;  // width before the column was hidden
};

struct GridLook {
  QList<GridColumnDef> columns;  // index = source column
  bool external = false;
  bool editable = false;
  GridColorCallback colorCallback;
  GridStyleCallback styleCallback;
  GridHintCallback hintCallback;
  bool ownAlternateColor = false;                  // false: the program-wide colour
  QColor alternateColor;                           // an own invalid colour = no alternating rows
  const QItemSelectionModel* selection = nullptr;  // the view's, for the focused cell
  QString highlightText;                           // search matches drawn in highlightColor
  bool highlightCaseSensitive = false;
  bool highlightFromStart = false;
  QColor highlightColor = QColor(255, 255, 128);

  const GridColumnDef* column(int c) const { return c >= 0 && c < columns.size() ? &columns[c] : nullptr; }
  bool isCheckColumn(int c) const {
    const GridColumnDef* d = column(c);
    return d && d->options.checkBox;
  }
};

// Does the cell text match a search text?
bool SearchMatches(const QString& cell, const QString& text, bool caseSensitive, bool fromStart);

// Check state read from a stored value ("+", "1", "true", "ja", "x", "-1").
bool CheckedFromValue(const QVariant& value);

class GridStringModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit GridStringModel(const GridLook* look, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Column definitions change in the GridLook first, then these follow.
  void columnAppended();
  void columnsCleared();

  void setRows(int count);
  void insertRowAt(int row);
  void removeRowAt(int row);
  bool validCell(int row, int col) const { return row >= 0 && row < m_rows.size() && col >= 0 && col < m_cols; }

  void setText(int row, int col, const QString& text);
  // Every row anew: row r holds texts[r][i] in column cols[i] (-1: left
  // out), the rest empty; one reset instead of a change per cell.
  void setTextRows(const QList<QStringList>& texts, const QList<int>& cols);
  QString text(int row, int col) const;
  void setChecked(int row, int col, bool checked);
  // The rows' check boxes of one column with one change.
  void setCheckedRows(const QList<int>& rows, int col, bool checked);
  bool isChecked(int row, int col) const;
  void setCellColors(int row, int col, const QColor& background, const QColor& foreground);
  void setRowColors(int row, const QColor& background, const QColor& foreground);
  void setRowHidden(int row, bool hidden);
  bool isRowHidden(int row) const;

 private:
  struct Cell {
    QString text;
    QColor background;
    QColor foreground;
    bool checked = false;
  };
  struct Row {
    QList<Cell> cells;
    QColor background;
    QColor foreground;
    bool hidden = false;
  };
  void changed(int row, int col, QList<int> roles);

  const GridLook* m_look;
  QList<Row> m_rows;
  int m_cols = 0;
};

class GridProxy : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit GridProxy(const GridLook* look, QObject* parent = nullptr);

  // The string model, when it is the source (its hidden rows are filtered).
  void setStringModel(GridStringModel* model) { m_strings = model; }

  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void setColumnFilter(int column, const QString& text);
  QString columnFilter(int column) const { return m_filters.value(column); }
  bool hasFilters() const { return !m_filters.isEmpty(); }
  void clearFilters();
  void refilter() { invalidateFilter(); }

  // Text of a source cell as the model holds it (check columns: the stored text).
  QString sourceText(int sourceRow, int column) const;
  // Text of a source cell as the view shows it: a date column's stored
  // dates as German date texts, every other cell as sourceText. Filters,
  // the search and the exports see this text, as the user does.
  QString shownText(int sourceRow, int column) const;
  bool sourceChecked(int sourceRow, int column) const;
  // Colours and weight of a cell of the proxy; the search highlight only
  // on request, as it belongs to the screen and not to exports.
  GridCellStyle cellStyle(const QModelIndex& index, bool withHighlight) const;

 signals:
  // A user toggled a check box. Over an external model nothing is written:
  // the receiver stores the new state in its data.
  void checkToggled(int sourceRow, int column, bool checked);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
  QString displayString(const QVariant& value) const;

  const GridLook* m_look;
  GridStringModel* m_strings = nullptr;
  QHash<int, QString> m_filters;
  QCollator m_collator;
  QStyledItemDelegate* m_formatter;
};

}  // namespace detail
}  // namespace kib
