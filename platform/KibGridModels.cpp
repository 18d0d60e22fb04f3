/*
 * Supplies the two models behind the grid and the helpers they share: a table model that keeps the
 * string grid's rows in memory, and a sort/filter proxy that sits over either that model or an
 * external one and derives every shown value from a shared GridLook. The proxy turns column
 * options into display text, check states, alignment, colours, fonts and tool tips. It filters
 * rows by per-column "contains" texts and by the string model's hidden flags, and it sorts by
 * check state, number, date or collated text. Both models read the GridLook through a const
 * pointer and never change it.
 */
#include "platform/KibGridModels.h"

#include <QBrush>
#include <QDateTime>
#include <QFont>
#include <QItemSelectionModel>
#include <QLocale>
#include <QStyledItemDelegate>
#include <algorithm>

#include "platform/DateText.h"

namespace kib {

// Row 0 (the header), a fixed or focused cell and an invalid alternate all keep `colour`.
// Otherwise odd rows get the alternate and even rows white: grid rows 1, 2, 3 give alternate,
// white, alternate.
QColor RowAlternationColor(int gridRow, bool fixedOrFocused, const QColor& colour, const QColor& alternate) {
  if (gridRow <= 0 || fixedOrFocused || !alternate.isValid()) return colour;
  return gridRow % 2 == 1 ? alternate : QColor(Qt::white);
}

namespace {
// A function-local static, so it is built on first use. It stays empty until
// SetDefaultAlternateRowColorSource stores a callable.
GridAlternateColorSource& alternateSource() {
  static GridAlternateColorSource source;
  return source;
}
}  // namespace

void SetDefaultAlternateRowColorSource(GridAlternateColorSource source) { alternateSource() = std::move(source); }

// With no source set, the result is an invalid colour, which means no alternating rows.
QColor DefaultAlternateRowColor() { return alternateSource() ? alternateSource()() : QColor(); }

}  // namespace kib

namespace kib::detail {

// An empty search text never matches, so an empty highlight text marks no cell.
bool SearchMatches(const QString& cell, const QString& text, bool caseSensitive, bool fromStart) {
  if (text.isEmpty()) return false;
  const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  return fromStart ? cell.startsWith(text, cs) : cell.contains(text, cs);
}

// Bool and integer values are read directly, so Int 2 counts as checked. Any other value is
// compared as trimmed lower-case text, so " X " and "Ja" count as checked and the text "2" does
// not.
bool CheckedFromValue(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return false;
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) return value.toLongLong() != 0;
  const QString s = value.toString().trimmed().toLower();
  return s == QLatin1String("+") || s == QLatin1String("1") || s == QLatin1String("-1") || s == QLatin1String("true") ||
         s == QLatin1String("ja") || s == QLatin1String("x");
}

namespace {

// Only QColor and QBrush values give a colour. A NoBrush brush and every other type give an
// invalid colour, which callers treat as "no colour".
QColor colorOf(const QVariant& v) {
  if (!v.isValid()) return {};
  if (v.typeId() == QMetaType::QColor) return v.value<QColor>();
  if (v.typeId() == QMetaType::QBrush) {
    const QBrush b = v.value<QBrush>();
    return b.style() == Qt::NoBrush ? QColor() : b.color();
  }
  return {};
}

bool isNumericType(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

// Typed numbers convert directly. Text is tried in the current locale first and then in the C
// locale, so a point decimal still parses where the current locale rejects it. Empty or blank text
// is never a number.
bool toNumber(const QVariant& v, double& out) {
  if (isNumericType(v)) {
    out = v.toDouble();
    return true;
  }
  const QString s = v.toString().trimmed();
  if (s.isEmpty()) return false;
  bool ok = false;
  out = QLocale().toDouble(s, &ok);
  if (!ok) out = QLocale::c().toDouble(s, &ok);
  return ok;
}

// A QDate becomes the start of that day. Any other value is read as text through ReadDateText,
// whose validity decides the result.
bool toDateTime(const QVariant& v, QDateTime& out) {
  if (v.typeId() == QMetaType::QDateTime) {
    out = v.toDateTime();
    return out.isValid();
  }
  if (v.typeId() == QMetaType::QDate) {
    out = v.toDate().startOfDay();
    return out.isValid();
  }
  const DateTextValue d = ReadDateText(v.toString());
  out = d.moment;
  return d.isValid();
}

}  // namespace

// ---------------------------------------------------------------------------

GridStringModel::GridStringModel(const GridLook* look, QObject* parent) : QAbstractTableModel(parent), m_look(look) {}

// A flat table: the invisible root alone has rows and columns.
int GridStringModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GridStringModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols; }

// A cell's own colour wins over its row's colour. A brush is returned only when one of the two is
// valid.
QVariant GridStringModel::data(const QModelIndex& index, int role) const {
  if (!validCell(index.row(), index.column())) return {};
  const Row& r = m_rows[index.row()];
  const Cell& c = r.cells[index.column()];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return c.text;
    case Qt::CheckStateRole:
      if (m_look->isCheckColumn(index.column())) return c.checked ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::BackgroundRole: {
      const QColor bg = c.background.isValid() ? c.background : r.background;
      return bg.isValid() ? QVariant(QBrush(bg)) : QVariant();
    }
    case Qt::ForegroundRole: {
      const QColor fg = c.foreground.isValid() ? c.foreground : r.foreground;
      return fg.isValid() ? QVariant(QBrush(fg)) : QVariant();
    }
    default:
      return {};
  }
}

// Check states are accepted only in check columns. Text goes through setText, so an unchanged
// value emits nothing.
bool GridStringModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!validCell(index.row(), index.column())) return false;
  if (role == Qt::CheckStateRole) {
    if (!m_look->isCheckColumn(index.column())) return false;
    setChecked(index.row(), index.column(), value.toInt() == Qt::Checked);
    return true;
  }
  if (role == Qt::EditRole || role == Qt::DisplayRole) {
    setText(index.row(), index.column(), value.toString());
    return true;
  }
  return false;
}

// A check-box column is checkable but never editable. Editing also needs the grid's editable flag
// and a column that is not read-only.
Qt::ItemFlags GridStringModel::flags(const QModelIndex& index) const {
  if (!validCell(index.row(), index.column())) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const GridColumnDef* def = m_look->column(index.column());
  if (def && def->options.checkBox) {
    f |= Qt::ItemIsUserCheckable;
  } else if (m_look->editable && def && !def->options.readOnly) {
    f |= Qt::ItemIsEditable;
  }
  return f;
}

QVariant GridStringModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  // Vertical headers number rows from 1.
  if (orientation == Qt::Vertical) return section + 1;
  const GridColumnDef* def = m_look->column(section);
  return def ? QVariant(def->header) : QVariant();
}

// Every row gets one empty cell, which keeps the rule that each row holds exactly m_cols cells;
// validCell indexing relies on it.
void GridStringModel::columnAppended() {
  beginInsertColumns({}, m_cols, m_cols);
  ++m_cols;
  for (Row& r : m_rows) r.cells.append(Cell{});
  endInsertColumns();
}

// Rows go as well, since their cells would no longer match a column count of zero.
void GridStringModel::columnsCleared() {
  beginResetModel();
  m_cols = 0;
  m_rows.clear();
  endResetModel();
}

// A negative count becomes 0. Growing from 3 to 5 announces rows 3..4, each with m_cols empty
// cells; shrinking drops rows from the end.
void GridStringModel::setRows(int count) {
  count = std::max(0, count);
  const int old = static_cast<int>(m_rows.size());
  if (count > old) {
    beginInsertRows({}, old, count - 1);
    Row proto;
    proto.cells.resize(m_cols);
    m_rows.reserve(count);
    while (m_rows.size() < count) m_rows.append(proto);
    endInsertRows();
  } else if (count < old) {
    beginRemoveRows({}, count, old - 1);
    m_rows.resize(count);
    endRemoveRows();
  }
}

void GridStringModel::insertRowAt(int row) {
  // Out-of-range positions are clamped, so -5 inserts at the top and a row past the end appends.
  row = std::clamp(row, 0, static_cast<int>(m_rows.size()));
  beginInsertRows({}, row, row);
  Row r;
  r.cells.resize(m_cols);
  m_rows.insert(row, r);
  endInsertRows();
}

void GridStringModel::removeRowAt(int row) {
  if (row < 0 || row >= m_rows.size()) return;
  beginRemoveRows({}, row, row);
  m_rows.removeAt(row);
  endRemoveRows();
}

void GridStringModel::changed(int row, int col, QList<int> roles) {
  const QModelIndex i = index(row, col);
  emit dataChanged(i, i, roles);
}

// Skipping unchanged text avoids a dataChanged, and with it the proxy's re-sorting and
// re-filtering.
void GridStringModel::setText(int row, int col, const QString& text) {
  if (!validCell(row, col) || m_rows[row].cells[col].text == text) return;
  m_rows[row].cells[col].text = text;
  changed(row, col, {Qt::DisplayRole, Qt::EditRole});
}

// cols[i] is the source column for texts[r][i]. Column entries that are negative or too large are
// skipped, texts beyond cols are dropped, and every other cell stays empty. The rows are new, so
// checks, colours and hidden flags from before are gone.
void GridStringModel::setTextRows(const QList<QStringList>& texts, const QList<int>& cols) {
  beginResetModel();
  Row proto;
  proto.cells.resize(m_cols);
  m_rows = QList<Row>(texts.size(), proto);
  for (qsizetype r = 0; r < texts.size(); ++r) {
    QList<Cell>& cells = m_rows[r].cells;
    const QStringList& t = texts.at(r);
    for (qsizetype i = 0; i < cols.size() && i < t.size(); ++i)
      if (cols.at(i) >= 0 && cols.at(i) < m_cols) cells[cols.at(i)].text = t.at(i);
  }
  endResetModel();
}

QString GridStringModel::text(int row, int col) const {
  return validCell(row, col) ? m_rows[row].cells[col].text : QString();
}

void GridStringModel::setChecked(int row, int col, bool checked) {
  if (!validCell(row, col) || m_rows[row].cells[col].checked == checked) return;
  m_rows[row].cells[col].checked = checked;
  changed(row, col, {Qt::CheckStateRole});
}

// One signal covers the lowest to the highest changed row. If rows {7, 2, 5} change, rows 2..7 are
// reported, including the unchanged ones between them. If nothing changes, nothing is emitted.
void GridStringModel::setCheckedRows(const QList<int>& rows, int col, bool checked) {
  int first = -1, last = -1;
  for (const int row : rows) {
    if (!validCell(row, col) || m_rows[row].cells[col].checked == checked) continue;
    m_rows[row].cells[col].checked = checked;
    first = first < 0 ? row : std::min(first, row);
    last = std::max(last, row);
  }
  if (first >= 0) emit dataChanged(index(first, col), index(last, col), {Qt::CheckStateRole});
}

bool GridStringModel::isChecked(int row, int col) const {
  return validCell(row, col) && m_rows[row].cells[col].checked;
}

// Emits even when the colours are unchanged.
void GridStringModel::setCellColors(int row, int col, const QColor& background, const QColor& foreground) {
  if (!validCell(row, col)) return;
  m_rows[row].cells[col].background = background;
  m_rows[row].cells[col].foreground = foreground;
  changed(row, col, {Qt::BackgroundRole, Qt::ForegroundRole});
}

void GridStringModel::setRowColors(int row, const QColor& background, const QColor& foreground) {
  // With no columns there is no last index for the signal, so the call does nothing.
  if (row < 0 || row >= m_rows.size() || m_cols == 0) return;
  m_rows[row].background = background;
  m_rows[row].foreground = foreground;
  emit dataChanged(index(row, 0), index(row, m_cols - 1), {Qt::BackgroundRole, Qt::ForegroundRole});
}

// Emits nothing. The flag takes effect only when the proxy re-runs filterAcceptsRow, which reads
// it.
void GridStringModel::setRowHidden(int row, bool hidden) {
  if (row >= 0 && row < m_rows.size()) m_rows[row].hidden = hidden;
}

bool GridStringModel::isRowHidden(int row) const { return row >= 0 && row < m_rows.size() && m_rows[row].hidden; }

// ---------------------------------------------------------------------------

GridProxy::GridProxy(const GridLook* look, QObject* parent)
    : QSortFilterProxyModel(parent), m_look(look), m_formatter(new QStyledItemDelegate(this)) {
  // The collator is used only for text sorting in lessThan. Ignoring case puts "abc" and "ABC"
  // together.
  m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

// Strings pass unchanged. Other types are formatted by the delegate in the default locale, so
// numbers and dates read as the delegate would paint them.
QString GridProxy::displayString(const QVariant& value) const {
  if (!value.isValid() || value.isNull()) return {};
  if (value.typeId() == QMetaType::QString) return value.toString();
  return m_formatter->displayText(value, QLocale());
}

QString GridProxy::sourceText(int sourceRow, int column) const {
  if (!sourceModel()) return {};
  return displayString(sourceModel()->index(sourceRow, column).data(Qt::DisplayRole));
}

// Date columns, other than check boxes, show typed dates through GermanDateText. Filtering and
// highlighting use this same text, so they match what the user sees.
QString GridProxy::shownText(int sourceRow, int column) const {
  const GridColumnDef* def = m_look->column(column);
  if (!def || def->options.sortKind != GridSortKind::Date || def->options.checkBox || !sourceModel())
    return sourceText(sourceRow, column);
  // A typed date would otherwise be written in the system locale's form.
  const QVariant v = sourceModel()->index(sourceRow, column).data(Qt::DisplayRole);
  if (v.typeId() == QMetaType::QDate) return GermanDateText(v.toDate().toString(Qt::ISODate));
  if (v.typeId() == QMetaType::QDateTime)
    return GermanDateText(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
  return GermanDateText(displayString(v));
}

// A model without a check state still shows a check box when its displayed value passes
// CheckedFromValue.
bool GridProxy::sourceChecked(int sourceRow, int column) const {
  if (!sourceModel()) return false;
  const QModelIndex src = sourceModel()->index(sourceRow, column);
  const QVariant state = src.data(Qt::CheckStateRole);
  if (state.isValid()) return state.toInt() == Qt::Checked;
  return CheckedFromValue(src.data(Qt::DisplayRole));
}

// Later steps override earlier ones in this order: alternation, then the model's background,
// foreground and bold font, then the colour callback, then the style callback (which may change
// anything), and last the search highlight.
GridCellStyle GridProxy::cellStyle(const QModelIndex& index, bool withHighlight) const {
  GridCellStyle s;
  if (!index.isValid()) return s;
  const QModelIndex src = mapToSource(index);
  // The first shown row is row 1 below the header. Only the screen knows a
  // focused cell; exports colour every row alike.
  const QColor alternate = m_look->ownAlternateColor ? m_look->alternateColor : DefaultAlternateRowColor();
  const bool focused = withHighlight && m_look->selection && m_look->selection->currentIndex() == index;
  s.background = RowAlternationColor(index.row() + 1, focused, s.background, alternate);
  const QColor bg = colorOf(src.data(Qt::BackgroundRole));
  if (bg.isValid()) s.background = bg;
  s.foreground = colorOf(src.data(Qt::ForegroundRole));
  const QVariant font = src.data(Qt::FontRole);
  if (font.isValid()) s.bold = font.value<QFont>().bold();

  const GridColumnDef* def = m_look->column(src.column());
  const QString key = def ? def->key : QString();
  if (m_look->colorCallback) {
    const QColor c = m_look->colorCallback(src.row(), key);
    if (c.isValid()) s.background = c;
  }
  if (m_look->styleCallback) m_look->styleCallback(src.row(), key, s);
  if (withHighlight && !m_look->highlightText.isEmpty() && !m_look->isCheckColumn(src.column()) &&
      SearchMatches(shownText(src.row(), src.column()), m_look->highlightText, m_look->highlightCaseSensitive,
                    m_look->highlightFromStart))
    s.background = m_look->highlightColor;
  return s;
}

// Check-box columns show no text, only their state.
QVariant GridProxy::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int col = mapToSource(index).column();
  const GridColumnDef* def = m_look->column(col);
  switch (role) {
    case Qt::DisplayRole:
      if (def && def->options.checkBox) return {};
      if (def && def->options.sortKind == GridSortKind::Date) {
        const QModelIndex src = mapToSource(index);
        return shownText(src.row(), src.column());
      }
      return QSortFilterProxyModel::data(index, role);
    case Qt::CheckStateRole:
      if (!def || !def->options.checkBox) return {};
      return sourceChecked(mapToSource(index).row(), col) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
      if (def && def->options.checkBox) return static_cast<int>(Qt::AlignCenter);
      return def ? QVariant(static_cast<int>(def->options.alignment)) : QVariant();
    // Only the background asks for the focused cell and the highlight; the other roles build the
    // style without them.
    case Qt::BackgroundRole: {
      const GridCellStyle s = cellStyle(index, true);
      return s.background.isValid() ? QVariant(QBrush(s.background)) : QVariant();
    }
    case Qt::ForegroundRole: {
      const GridCellStyle s = cellStyle(index, false);
      return s.foreground.isValid() ? QVariant(QBrush(s.foreground)) : QVariant();
    }
    case Qt::FontRole: {
      const GridCellStyle s = cellStyle(index, false);
      const QVariant own = QSortFilterProxyModel::data(index, role);
      // Returns no font unless the model has its own, the style wants bold or it sets a point
      // size, so the view's zoomed font stays in charge.
      if (!own.isValid() && !s.bold && s.pointSize <= 0) return {};
      QFont f = own.isValid() ? own.value<QFont>() : QFont();
      f.setBold(s.bold);
      if (s.pointSize > 0) f.setPointSize(s.pointSize);
      return f;
    }
    case Qt::ToolTipRole:
      // An empty hint falls back to the model's own tool tip.
      if (m_look->hintCallback && def) {
        const QString hint = m_look->hintCallback(mapToSource(index).row(), def->key);
        if (!hint.isEmpty()) return hint;
      }
      return QSortFilterProxyModel::data(index, role);
    default:
      return QSortFilterProxyModel::data(index, role);
  }
}

// Over an external model the toggle is only reported, and false is returned: the model stays
// unchanged until the receiver stores the new state. In the string grid the signal follows a
// successful write only.
bool GridProxy::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  const QModelIndex src = mapToSource(index);
  if (role == Qt::CheckStateRole) {
    if (!m_look->isCheckColumn(src.column())) return false;
    const bool checked = value.toInt() == Qt::Checked;
    if (m_look->external) {
      emit checkToggled(src.row(), src.column(), checked);
      return false;
    }
    if (!sourceModel()->setData(src, value, role)) return false;
    emit checkToggled(src.row(), src.column(), checked);
    return true;
  }
  return QSortFilterProxyModel::setData(index, value, role);
}

// Check-box columns are always enabled and checkable. Read-only columns, and every column of an
// external model when the grid is not editable, lose editing.
Qt::ItemFlags GridProxy::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QSortFilterProxyModel::flags(index);
  if (!index.isValid()) return f;
  const GridColumnDef* def = m_look->column(mapToSource(index).column());
  if (def && def->options.checkBox) {
    f |= Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    f &= ~Qt::ItemIsEditable;
  }
  if (def && def->options.readOnly) f &= ~Qt::ItemIsEditable;
  if (m_look->external && !m_look->editable) f &= ~Qt::ItemIsEditable;
  return f;
}

QVariant GridProxy::headerData(int section, Qt::Orientation orientation, int role) const {
  // Header texts come from the column definitions. An empty definition header falls back to the
  // model's own text.
  if (orientation == Qt::Horizontal && sourceModel()) {
    const GridColumnDef* def = m_look->column(section);
    if (role == Qt::DisplayRole && def && !def->header.isEmpty()) return def->header;
    if (role == Qt::TextAlignmentRole) return static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::BackgroundRole && def && def->options.headerBackground.isValid())
      return def->options.headerBackground;
    if (role == Qt::ToolTipRole && def && m_look->hintCallback) {
      // Row -1 tells the hint callback it is asked about the header.
      const QString hint = m_look->hintCallback(-1, def->key);
      if (!hint.isEmpty()) return hint;
    }
  }
  return QSortFilterProxyModel::headerData(section, orientation, role);
}

// Empty text removes the filter. An unchanged or already-absent filter returns early so the rows
// are not filtered again.
void GridProxy::setColumnFilter(int column, const QString& text) {
  if (text.isEmpty()) {
    if (m_filters.remove(column) == 0) return;
  } else {
    if (m_filters.value(column) == text) return;
    m_filters.insert(column, text);
  }
  invalidateFilter();
}

void GridProxy::clearFilters() {
  if (m_filters.isEmpty()) return;
  m_filters.clear();
  invalidateFilter();
}

// Hidden rows apply only to the grid's own string model. All column filters must match, each as a
// case-insensitive "contains" on the shown text; for filters {0: "ab", 2: "x"}, a row needs "ab"
// in column 0 and "x" in column 2.
bool GridProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  if (sourceParent.isValid()) return false;
  if (m_strings && sourceModel() == m_strings && m_strings->isRowHidden(sourceRow)) return false;
  for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
    if (!shownText(sourceRow, it.key()).contains(it.value(), Qt::CaseInsensitive)) return false;
  }
  return true;
}

bool GridProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const GridColumnDef* def = m_look->column(left.column());
  if (def && def->options.checkBox)
    return !sourceChecked(left.row(), left.column()) && sourceChecked(right.row(), right.column());
  const QVariant lv = left.data(Qt::DisplayRole);
  const QVariant rv = right.data(Qt::DisplayRole);
  const GridSortKind kind = def ? def->options.sortKind : GridSortKind::Text;
  // Values that cannot be read as numbers or dates come first and sort
  // among themselves as text.
  if (kind == GridSortKind::Number) {
    double a = 0, b = 0;
    const bool okA = toNumber(lv, a), okB = toNumber(rv, b);
    if (okA && okB) return a < b;
    // Exactly one side parses: left is less exactly when right is the parsed one. So "n/a" against
    // "5" returns true and "n/a" comes first.
    if (okA != okB) return okB;
  } else if (kind == GridSortKind::Date) {
    QDateTime a, b;
    const bool okA = toDateTime(lv, a), okB = toDateTime(rv, b);
    if (okA && okB) return a < b;
    if (okA != okB) return okB;
  }
  // Two values that both fail to parse, and all other columns, fall through to a case-insensitive
  // collated comparison of the display text.
  return m_collator.compare(displayString(lv), displayString(rv)) < 0;
}

}  // namespace kib::detail
