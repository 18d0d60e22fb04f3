/*
 * Implements KibGrid, a widget that shows either its own string model or a caller's model through
 * one filter-and-sort proxy in a table view, with a row of per-column filter editors above and a
 * search footer below. Columns are named by keys: m_keyIndex maps a key to its logical column, and
 * m_look holds the column definitions, callbacks and highlight settings that the string model and
 * the proxy read through a pointer. In external mode the column list is rebuilt from the model on
 * resets and column changes, and most string-grid row methods do nothing or return false. The view
 * posts a row to the model on leaving it, on Enter in the last visible column and when focus
 * leaves the grid. Signals report source rows and column keys, never view positions.
 */
#include "platform/KibGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/DatasetModel.h"

namespace kib {

namespace {

// Zoom steps are 10 % each: -9 shrinks the font to a tenth and 20 triples it (see applyZoom).
constexpr int kZoomMin = -9;
constexpr int kZoomMax = 20;

// Draws check boxes centred in their cells and toggles them on a click into
// the box or on the space key.
class GridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Check cells are drawn in two passes: background and selection through CE_ItemViewItem with the
  // style's own indicator and text removed, then the indicator alone in checkRect, so the box sits
  // centred instead of at the left.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!isCheck(index)) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    o.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    o.text.clear();
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
    QStyleOptionViewItem box(o);
    box.rect = checkRect(option);
    // The box itself draws no focus frame; the cell pass above already shows the focus.
    box.state &= ~QStyle::State_HasFocus;
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
  }

  // Press and double click are only swallowed (true) so the view neither starts an edit nor
  // toggles twice; the toggle happens once, on a left release inside the box or on Space or
  // Select.
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
    if (!isCheck(index)) return QStyledItemDelegate::editorEvent(event, model, option, index);
    // A check cell that is not user-checkable or not enabled swallows nothing and changes nothing.
    if (!(index.flags() & Qt::ItemIsUserCheckable) || !(index.flags() & Qt::ItemIsEnabled)) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        return me->button() == Qt::LeftButton && checkRect(option).contains(me->position().toPoint());
      }
      case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !checkRect(option).contains(me->position().toPoint())) return false;
        break;
      }
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
        break;
      }
      default:
        return false;
    }
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // Only a fully checked box turns off; an unchecked or partly checked one becomes checked.
    model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    return true;
  }

 private:
  // Any CheckStateRole value makes a cell a check cell, so the model decides cell by cell.
  static bool isCheck(const QModelIndex& index) { return index.data(Qt::CheckStateRole).isValid(); }

  // Indicator size from the style, centred in the cell; paint and the hit tests share this rect,
  // so a click lands where the box is drawn.
  static QRect checkRect(const QStyleOptionViewItem& option) {
    const QWidget* w = option.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    const int bw = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, w);
    const int bh = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, w);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, QSize(bw, bh), option.rect);
  }
};

// The table of the grid. Over a model that edits rows (a dataset) a row is
// handed to the model when the user is done with it: on leaving the row,
// on Enter in the row's last column, or when the grid loses the focus (the
// grid itself calls submit then). Esc drops the row's changes. Qt's own
// item views would instead submit on every Enter; that hint is taken back
// here, so a new row is not posted after its first typed cell.
// Shows a cell's or a column's hint as plain text: hints are made from
// data, and a text that merely looks like markup must not be rendered as it.
bool showPlainHint(QEvent* event, QWidget* widget, const QString& hint, const QRect& area) {
  // Only tooltip events are handled, and those always return true, so the caller's default
  // handling never shows the hint as rich text.
  if (event->type() != QEvent::ToolTip) return false;
  const auto* help = static_cast<QHelpEvent*>(event);
  // No hint hides a tip still shown from a neighbouring cell, and the event is ignored.
  if (hint.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    // convertFromPlainText escapes markup characters, so the text appears literally; the area
    // makes the tip vanish once the mouse leaves that cell.
    QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(hint, Qt::WhiteSpaceNormal), widget, area);
  }
  return true;
}

// Table view that decides itself when a row is posted; three flags keep its own calls from
// re-entering that logic.
class GridView : public QTableView {
 public:
  using QTableView::QTableView;

 protected:
  // The hint comes from the proxy index under the mouse; over empty space the index is invalid,
  // the hint empty and the tip hidden.
  bool viewportEvent(QEvent* event) override {
    if (event->type() == QEvent::ToolTip) {
      const QModelIndex index = indexAt(static_cast<QHelpEvent*>(event)->pos());
      return showPlainHint(event, viewport(), index.data(Qt::ToolTipRole).toString(), visualRect(index));
    }
    return QTableView::viewportEvent(event);
  }

 public:
  // Qt's views submit to the model whenever the current row changes, which
  // row ever is in edit; the grid decides itself (currentChanged).
  void setSelectionModel(QItemSelectionModel* selectionModel) override {
    // setModel installs its selection model through this, so model() is already set when the
    // disconnect runs.
    QTableView::setSelectionModel(selectionModel);
    if (selectionModel && model())
      disconnect(selectionModel, SIGNAL(currentRowChanged(QModelIndex, QModelIndex)), model(), SLOT(submit()));
  }

  // Posts the row in edit; false when the model refused it. `row` is the
  // row the user is done with: a model that tells which row is in edit is
  // not asked when that is another one.
  bool submitRow(const QModelIndex& row = {}) {
    // A call while a submit is running returns true at once, so a submit that moves the current
    // row cannot start a second one.
    if (m_submitting || !model()) return true;
    if (row.isValid()) {
      // kRowInEditRole is optional: a model that gives no value is always asked, one that answers
      // false for the row left is not, so leaving an untouched row posts nothing.
      const QVariant inEdit = row.data(kRowInEditRole);
      if (inEdit.isValid() && !inEdit.toBool()) return true;
    }
    m_submitting = true;
    const bool ok = model()->submit();
    m_submitting = false;
    return ok;
  }

 protected:
  // SubmitModelCache is the hint an editor closed with Enter sends; it is passed on as NoHint so
  // the base class does not submit, and the grid submits only at the row's last visible column.
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
    if (hint != QAbstractItemDelegate::SubmitModelCache) {
      QTableView::closeEditor(editor, hint);
      return;
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // Leaving the row submits in currentChanged; here only Enter is left.
    if (!m_changingCurrent && atRowEnd(currentIndex())) submitRow(currentIndex());
  }

  // m_changingCurrent marks the base call: editors closed during it must not submit, because the
  // row change is handled just below.
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    m_changingCurrent = true;
    QTableView::currentChanged(current, previous);
    m_changingCurrent = false;
    // The move back after a refusal, the very first current cell and moves within one row post
    // nothing.
    if (m_returning || !previous.isValid() || current.row() == previous.row()) return;
    if (submitRow(previous)) return;
    // Refused: the user stays on the row to correct or cancel it. Moved back
    // once the view has finished this move.
    const QPersistentModelIndex back(previous);
    // A persistent index lets the queued call notice a row removed in the meantime, and
    // m_returning keeps the move back from posting the refused row once more.
    QMetaObject::invokeMethod(
        this,
        [this, back] {
          if (!back.isValid()) return;
          m_returning = true;
          setCurrentIndex(back);
          m_returning = false;
        },
        Qt::QueuedConnection);
  }

  void keyPressEvent(QKeyEvent* event) override {
    // Only while no editor is open: inside an editor Esc and Enter reach the editor and then
    // closeEditor.
    if (state() != EditingState && model()) {
      if (event->key() == Qt::Key_Escape) {
        // Esc drops the changes of the row in edit; with none to drop it
        // belongs to the window (a dialog's cancel).
        if (!rowInEdit()) {
          event->ignore();
          return;
        }
        // revert drops the pending row; what it restores is up to the model.
        model()->revert();
        event->accept();
        return;
      }
      // Enter in the last visible column posts the row and stays; anywhere else the key goes to
      // the base class.
      if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && atRowEnd(currentIndex())) {
        submitRow(currentIndex());
        event->accept();
        return;
      }
    }
    QTableView::keyPressEvent(event);
  }

 private:
  // Without a kRowInEditRole value this is false, so for models that do not report it Esc always
  // goes to the window.
  bool rowInEdit() const {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) return false;
    return current.data(kRowInEditRole).toBool();
  }

  // The last column the user sees in the row (display order, hidden ones
  // left out).
  bool atRowEnd(const QModelIndex& index) const {
    // Walks visual positions from the right to the first shown section. Example: logical columns
    // 0, 1, 2 shown in the order 2, 0, 1 with 1 hidden make column 0 the row end.
    if (!index.isValid()) return false;
    const QHeaderView* h = horizontalHeader();
    for (int visual = h->count() - 1; visual >= 0; --visual) {
      const int logical = h->logicalIndex(visual);
      if (!h->isSectionHidden(logical)) return logical == index.column();
    }
    return false;
  }

  // Re-entry guards, each true only for the length of one call: the base currentChanged,
  // model()->submit() and the queued move back.
  bool m_changingCurrent = false;
  bool m_submitting = false;
  bool m_returning = false;
};

// Fills the first "%d" with current and the next with total, left to right; with one "%d" only
// current appears, with none the format is returned unchanged. Example: "%d / %d" with 3 and 7
// gives "3 / 7".
QString formatResult(QString format, int current, int total) {
  for (int value : {current, total}) {
    const int at = format.indexOf(QLatin1String("%d"));
    if (at < 0) break;
    format.replace(at, 2, QString::number(value));
  }
  return format;
}

}  // namespace

// The string model and the proxy both keep a pointer to m_look, so changes made here reach them
// without copying, and m_look must outlive both.
KibGrid::KibGrid(QWidget* parent) : QWidget(parent) {
  m_strings = new detail::GridStringModel(&m_look, this);
  m_proxy = new detail::GridProxy(&m_look, this);
  // The string model is registered apart from the source; in external mode it is set to null while
  // the caller's model becomes the source.
  m_proxy->setStringModel(m_strings);
  m_proxy->setSourceModel(m_strings);

  auto* view = new GridView(this);
  m_view = view;
  m_view->setModel(m_proxy);
  m_view->setItemDelegate(new GridDelegate(m_view));
  m_look.selection = m_view->selectionModel();
  m_view->setSortingEnabled(false);
  // Editing stays off until setEditable; the view never sorts by itself, the grid sorts through
  // the proxy on header clicks.
  m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_view->setSelectionMode(QAbstractItemView::SingleSelection);
  m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
  m_view->verticalHeader()->hide();
  m_view->setContextMenuPolicy(Qt::CustomContextMenu);
  // Cell colours come from the data and are chosen for a light ground,
  // whatever design the program wears.
  QPalette pal = m_view->palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  m_view->setPalette(pal);

  QHeaderView* header = m_view->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSectionsMovable(true);
  header->setHighlightSections(false);
  // Stored widths come back as they were, however narrow.
  header->setMinimumSectionSize(0);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  // Every header click goes to onSectionClicked, which decides on sorting since the view's own
  // sorting is off.
  connect(header, &QHeaderView::sectionClicked, this, &KibGrid::onSectionClicked);
  // Filter editors are placed by hand under each section, so changes of size, order, header
  // geometry or horizontal scroll lay them out again.
  connect(header, &QHeaderView::sectionResized, this, [this] { layoutFilterRow(); });
  connect(header, &QHeaderView::sectionMoved, this, [this] { layoutFilterRow(); });
  connect(header, &QHeaderView::geometriesChanged, this, [this] { layoutFilterRow(); });
  connect(header, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    QHeaderView* h = m_view->horizontalHeader();
    const int logical = h->logicalIndexAt(pos);
    if (logical >= 0) emit headerRightClicked(columnKey(logical), h->viewport()->mapToGlobal(pos));
  });
  connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutFilterRow(); });

  // Signals carry source rows and column keys, so callers never see the proxy's sorted and
  // filtered positions; a click outside any cell gives row -1 and an empty key.
  auto sourceOf = [this](const QModelIndex& index) { return m_proxy->mapToSource(index); };
  connect(m_view, &QAbstractItemView::clicked, this, [this, sourceOf](const QModelIndex& index) {
    const QModelIndex s = sourceOf(index);
    emit cellClicked(s.row(), columnKey(s.column()));
  });
  connect(m_view, &QAbstractItemView::doubleClicked, this, [this, sourceOf](const QModelIndex& index) {
    const QModelIndex s = sourceOf(index);
    emit cellDoubleClicked(s.row(), columnKey(s.column()));
  });
  connect(m_view, &QWidget::customContextMenuRequested, this, [this, sourceOf](const QPoint& pos) {
    const QModelIndex s = sourceOf(m_view->indexAt(pos));
    emit cellRightClicked(s.isValid() ? s.row() : -1, s.isValid() ? columnKey(s.column()) : QString(),
                          m_view->viewport()->mapToGlobal(pos));
  });
  connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this, sourceOf](const QModelIndex& current) {
            const QModelIndex s = sourceOf(current);
            emit currentCellChanged(s.isValid() ? s.row() : -1, s.isValid() ? columnKey(s.column()) : QString());
          });
  connect(m_proxy, &detail::GridProxy::checkToggled, this,
          [this](int row, int column, bool checked) { emit checkToggled(row, columnKey(column), checked); });

  // Leaving the grid for another control of its window ends the row being
  // edited; a dialog or another window taking the focus does not.
  m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this, view](QWidget* old, QWidget* now) {
    // focusChanged is application-wide; a change with a missing side or into another window is
    // ignored, and the connection is kept so the destructor can cut it first.
    if (!old || !now || now->window() != window()) return;
    if ((old == view || view->isAncestorOf(old)) && now != view && !view->isAncestorOf(now)) view->submitRow();
  });

  // Hidden until setFilterRowVisible shows it.
  m_filterBar = new QWidget(this);
  m_filterBar->hide();

  buildSearchFooter();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_filterBar);
  layout->addWidget(m_view, 1);
  layout->addWidget(m_footer);

  // The unzoomed font; changeEvent replaces it when the font is changed from outside.
  m_baseFont = font();
}

KibGrid::~KibGrid() {
  // The children outlive this part of the object and still signal while
  // they are torn down; none of that may reach the grid any more.
  disconnect(m_focusConnection);
  for (const QMetaObject::Connection& c : m_externalConnections) disconnect(c);
  // A window closing as it is destroyed still asks its header for sizes,
  // which reads the column looks: hidden while they are all still there.
  hide();
  for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

QSortFilterProxyModel* KibGrid::proxyModel() const { return m_proxy; }

// ---- columns ---------------------------------------------------------------

void KibGrid::rebuildKeyIndex() {
  // The first column with a key wins: header-derived keys of an external model can repeat, and the
  // later column is then reachable only by its index.
  m_keyIndex.clear();
  for (int i = 0; i < m_look.columns.size(); ++i)
    if (!m_keyIndex.contains(m_look.columns[i].key)) m_keyIndex.insert(m_look.columns[i].key, i);
}

int KibGrid::addColumn(const QString& key, const QString& header, const GridColumnOptions& options) {
  // Returns -1 in external mode, where columns come from the model, for an empty key and for a key
  // already taken.
  if (m_look.external || key.isEmpty() || m_keyIndex.contains(key)) return -1;
  m_look.columns.append(detail::GridColumnDef{key, header, options, -1});
  const int column = static_cast<int>(m_look.columns.size()) - 1;
  m_keyIndex.insert(key, column);
  // The string model reports the new column first, so the header has its section before the layout
  // and the filter editor are made.
  m_strings->columnAppended();
  applyColumnLayout(column);
  rebuildFilterEditors();
  return column;
}

void KibGrid::clearColumns() {
  if (m_look.external) return;
  // Filters and sort refer to column numbers, so they are dropped before the columns go.
  m_proxy->clearFilters();
  clearSort();
  m_look.columns.clear();
  m_keyIndex.clear();
  m_strings->columnsCleared();
  rebuildFilterEditors();
}

int KibGrid::columnCount() const { return static_cast<int>(m_look.columns.size()); }

int KibGrid::columnIndex(const QString& key) const { return m_keyIndex.value(key, -1); }

int KibGrid::visualIndex(const QString& key) const {
  const int c = columnIndex(key);
  return c < 0 ? -1 : m_view->horizontalHeader()->visualIndex(c);
}

QString KibGrid::columnKey(int column) const {
  const detail::GridColumnDef* def = m_look.column(column);
  return def ? def->key : QString();
}

QStringList KibGrid::columnKeys() const {
  QStringList keys;
  for (const detail::GridColumnDef& d : m_look.columns) keys.append(d.key);
  return keys;
}

QString KibGrid::headerText(const QString& key) const {
  const int c = columnIndex(key);
  return c < 0 ? QString() : m_proxy->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
}

bool KibGrid::setHeaderText(const QString& key, const QString& header) {
  const int c = columnIndex(key);
  if (c < 0) return false;
  m_look.columns[c].header = header;
  // Emitted on the proxy's behalf so the view repaints just that header section.
  emit m_proxy->headerDataChanged(Qt::Horizontal, c, c);
  return true;
}

GridColumnOptions KibGrid::columnOptions(const QString& key) const {
  const int c = columnIndex(key);
  return c < 0 ? GridColumnOptions{} : m_look.columns[c].options;
}

bool KibGrid::setColumnOptions(const QString& key, const GridColumnOptions& options) {
  const int c = columnIndex(key);
  if (c < 0) return false;
  m_look.columns[c].options = options;
  // Options are also kept by key in external mode, because syncExternalColumns rebuilds the
  // columns from m_externalOptions after each reset.
  if (m_look.external) m_externalOptions.insert(key, options);
  applyColumnLayout(c);
  m_view->viewport()->update();
  return true;
}

// A negative width leaves the section as it is; a hidden column only remembers the width for when
// it is shown again.
void KibGrid::applyColumnLayout(int column) {
  const GridColumnOptions& o = m_look.columns[column].options;
  QHeaderView* h = m_view->horizontalHeader();
  if (o.width >= 0) {
    if (h->isSectionHidden(column)) {
      m_look.columns[column].hiddenWidth = o.width;
    } else {
      h->resizeSection(column, o.width);
    }
  }
  hideColumn(column, o.hidden);
}

void KibGrid::hideColumn(int column, bool hide) {
  QHeaderView* h = m_view->horizontalHeader();
  // Nothing happens when the section already is in the wanted state, so a second hide cannot
  // overwrite hiddenWidth with 0.
  if (column < 0 || column >= m_look.columns.size() || h->isSectionHidden(column) == hide) return;
  if (hide) {
    // The width while shown is kept, so showing the column again restores it.
    m_look.columns[column].hiddenWidth = h->sectionSize(column);
    // A filter nobody can see must not hide rows.
    if (column < m_filterEdits.size() && m_filterEdits[column]) m_filterEdits[column]->clear();
    m_proxy->setColumnFilter(column, QString());
    h->hideSection(column);
  } else {
    h->showSection(column);
    const int w = m_look.columns[column].hiddenWidth;
    // -1 means no width was ever recorded, and the header's own size stands.
    if (w >= 0 && h->sectionSize(column) != w) h->resizeSection(column, w);
  }
  layoutFilterRow();
}

bool KibGrid::setColumnHidden(const QString& key, bool hidden) {
  const int c = columnIndex(key);
  if (c < 0) return false;
  m_look.columns[c].options.hidden = hidden;
  if (m_look.external) m_externalOptions.insert(key, m_look.columns[c].options);
  hideColumn(c, hidden);
  return true;
}

bool KibGrid::isColumnHidden(const QString& key) const {
  const int c = columnIndex(key);
  return c >= 0 && m_view->horizontalHeader()->isSectionHidden(c);
}

bool KibGrid::setColumnWidth(const QString& key, int width) {
  const int c = columnIndex(key);
  if (c < 0 || width < 0) return false;
  QHeaderView* h = m_view->horizontalHeader();
  if (h->isSectionHidden(c)) {
    m_look.columns[c].hiddenWidth = width;
  } else {
    h->resizeSection(c, width);
  }
  return true;
}

// For a hidden column this is the width it will come back with, or the header's default, instead
// of the 0 the header reports for a hidden section.
int KibGrid::columnWidth(const QString& key) const {
  const int c = columnIndex(key);
  if (c < 0) return -1;
  QHeaderView* h = m_view->horizontalHeader();
  if (!h->isSectionHidden(c)) return h->sectionSize(c);
  const int w = m_look.columns[c].hiddenWidth;
  return w >= 0 ? w : h->defaultSectionSize();
}

bool KibGrid::moveColumn(const QString& key, int visualPosition) {
  const int c = columnIndex(key);
  // visualPosition counts all columns, hidden ones included.
  if (c < 0 || visualPosition < 0 || visualPosition >= columnCount()) return false;
  QHeaderView* h = m_view->horizontalHeader();
  h->moveSection(h->visualIndex(c), visualPosition);
  return true;
}

void KibGrid::showAllColumns() {
  for (int c = 0; c < columnCount(); ++c) {
    m_look.columns[c].options.hidden = false;
    hideColumn(c, false);
  }
}

// Moving column c to position c in ascending order never disturbs columns already placed, so one
// pass restores logical order.
void KibGrid::resetColumnOrder() {
  QHeaderView* h = m_view->horizontalHeader();
  for (int c = 0; c < columnCount(); ++c) {
    const int from = h->visualIndex(c);
    if (from != c) h->moveSection(from, c);
  }
}

// Sizes each shown column to its content and adds extra pixels. With SortedColumn the arrow is off
// while measuring, and restoreSortIndicator then widens only the sorted column through
// makeRoomForSortArrow.
void KibGrid::autoSizeColumns(int extra, SortArrowRoom arrowRoom) {
  QHeaderView* h = m_view->horizontalHeader();
  m_arrowRoomOnSortedOnly = arrowRoom == SortArrowRoom::SortedColumn;
  // The header counts an arrow's room into every column while it shows one.
  if (m_arrowRoomOnSortedOnly) h->setSortIndicatorShown(false);
  for (int c = 0; c < columnCount(); ++c) {
    if (h->isSectionHidden(c)) continue;
    m_view->resizeColumnToContents(c);
    if (extra) h->resizeSection(c, h->sectionSize(c) + extra);
  }
  restoreSortIndicator();
}

void KibGrid::makeRoomForSortArrow() {
  QHeaderView* h = m_view->horizontalHeader();
  if (!m_arrowRoomOnSortedOnly || m_sortColumn < 0 || h->isSectionHidden(m_sortColumn)) return;
  // The header with its arrow, never cut: the column grows when it is
  // narrower than that.
  const int needed = h->sectionSizeHint(m_sortColumn);
  if (h->sectionSize(m_sortColumn) < needed) h->resizeSection(m_sortColumn, needed);
}

// The width the view needs to show every shown column without a horizontal scroll bar: frame on
// both sides, all shown sections, the vertical header when shown and the vertical scroll bar
// whenever it may appear.
int KibGrid::widthForColumns() const {
  const QHeaderView* h = m_view->horizontalHeader();
  int width = 2 * m_view->frameWidth();
  for (int c = 0; c < columnCount(); ++c)
    if (!h->isSectionHidden(c)) width += h->sectionSize(c);
  if (!m_view->verticalHeader()->isHidden()) width += m_view->verticalHeader()->sizeHint().width();
  if (m_view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
    width += m_view->verticalScrollBar()->sizeHint().width();
  return width;
}

void KibGrid::setColumnsMovable(bool movable) { m_view->horizontalHeader()->setSectionsMovable(movable); }

// ---- rows of a string grid --------------------------------------------------

int KibGrid::stringColumn(int row, const QString& key) const {
  // The column only for a string grid and a cell that exists, -1 otherwise; the setters below
  // share this check.
  if (m_look.external) return -1;
  const int c = columnIndex(key);
  return m_strings->validCell(row, c) ? c : -1;
}

// Ignored in external mode, where rows belong to the caller's model; the same holds for inserting,
// removing and clearing rows.
void KibGrid::setRowCount(int count) {
  if (!m_look.external) m_strings->setRows(count);
}

// Counts source rows, filtered ones included; visibleRowCount counts what the proxy lets through.
int KibGrid::rowCount() const {
  const QAbstractItemModel* m = sourceModel();
  return m ? m->rowCount() : 0;
}

int KibGrid::visibleRowCount() const { return m_proxy->rowCount(); }

void KibGrid::insertRow(int row) {
  if (!m_look.external) m_strings->insertRowAt(row);
}

void KibGrid::removeRow(int row) {
  if (!m_look.external) m_strings->removeRowAt(row);
}

void KibGrid::clearRows() {
  if (!m_look.external) m_strings->setRows(0);
}

bool KibGrid::setCell(int row, const QString& key, const QString& text) {
  // In external mode the text goes to the caller's model as EditRole, and the result is whatever
  // its setData returns.
  if (m_look.external) {
    QAbstractItemModel* m = sourceModel();
    const int c = columnIndex(key);
    if (!m || c < 0 || row < 0 || row >= m->rowCount()) return false;
    return m->setData(m->index(row, c), text, Qt::EditRole);
  }
  const int c = stringColumn(row, key);
  if (c < 0) return false;
  m_strings->setText(row, c, text);
  return true;
}

QString KibGrid::cellText(int row, const QString& key) const {
  const int c = columnIndex(key);
  if (c < 0 || row < 0 || row >= rowCount()) return {};
  // External texts are read through the proxy's sourceText, string texts straight from the string
  // model.
  return m_look.external ? m_proxy->sourceText(row, c) : m_strings->text(row, c);
}

bool KibGrid::setChecked(int row, const QString& key, bool checked) {
  const int c = stringColumn(row, key);
  if (c < 0 || !m_look.isCheckColumn(c)) return false;
  m_strings->setChecked(row, c, checked);
  return true;
}

bool KibGrid::setRowTexts(const QList<QStringList>& rows, const QStringList& keys) {
  if (m_look.external) return false;
  QList<int> cols;
  cols.reserve(keys.size());
  // An unknown key becomes -1 in the column list handed to the string model.
  for (const QString& key : keys) cols << columnIndex(key);
  m_strings->setTextRows(rows, cols);
  return true;
}

bool KibGrid::setCheckedRows(const QList<int>& rows, const QString& key, bool checked) {
  // Check states can only be set in a string grid; external ones belong to the model.
  const int c = m_look.external ? -1 : columnIndex(key);
  if (c < 0 || !m_look.isCheckColumn(c)) return false;
  m_strings->setCheckedRows(rows, c, checked);
  return true;
}

bool KibGrid::isChecked(int row, const QString& key) const {
  const int c = columnIndex(key);
  if (c < 0 || row < 0 || row >= rowCount()) return false;
  return m_look.external ? m_proxy->sourceChecked(row, c) : m_strings->isChecked(row, c);
}

bool KibGrid::setCellColors(int row, const QString& key, const QColor& background, const QColor& foreground) {
  const int c = stringColumn(row, key);
  if (c < 0) return false;
  m_strings->setCellColors(row, c, background, foreground);
  return true;
}

bool KibGrid::setRowColors(int row, const QColor& background, const QColor& foreground) {
  if (m_look.external || row < 0 || row >= m_strings->rowCount()) return false;
  m_strings->setRowColors(row, background, foreground);
  return true;
}

bool KibGrid::setRowHidden(int row, bool hidden) {
  if (m_look.external || row < 0 || row >= m_strings->rowCount()) return false;
  // An unchanged state returns true without filtering again.
  if (m_strings->isRowHidden(row) == hidden) return true;
  m_strings->setRowHidden(row, hidden);
  refilter();
  return true;
}

bool KibGrid::isRowHidden(int row) const { return !m_look.external && m_strings->isRowHidden(row); }

void KibGrid::refilter() {
  // Inside beginUpdate only a flag is set; endUpdate's invalidate covers it.
  if (m_updateDepth > 0) {
    m_refilterPending = true;
    return;
  }
  m_proxy->refilter();
}

void KibGrid::beginUpdate() {
  // Nests: only the outermost call stops dynamic sorting and painting, and only the matching
  // outermost endUpdate restores them. Example: begin, begin, end leaves updates off; the second
  // end turns them on.
  if (m_updateDepth++ == 0) {
    m_proxy->setDynamicSortFilter(false);
    m_view->setUpdatesEnabled(false);
  }
}

void KibGrid::endUpdate() {
  // An endUpdate without a begin does nothing.
  if (m_updateDepth == 0 || --m_updateDepth > 0) return;
  m_proxy->setDynamicSortFilter(true);
  // One invalidate, whatever happened inside, brings sort and filter up to date in a single pass.
  m_proxy->invalidate();
  m_refilterPending = false;
  m_view->setUpdatesEnabled(true);
}

void KibGrid::setEditable(bool editable) {
  m_look.editable = editable;
  // AnyKeyPressed lets typing into a cell start editing it.
  m_view->setEditTriggers(editable ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
}

// ---- external model -----------------------------------------------------------

QAbstractItemModel* KibGrid::sourceModel() const {
  // The caller's model in external mode, otherwise the grid's own string model; it can be null,
  // which the callers check.
  return m_look.external ? m_external.data() : static_cast<QAbstractItemModel*>(m_strings);
}

void KibGrid::syncExternalColumns() {
  // Keys come from the caller's list by position, falling back to the model's header text; options
  // come by key from m_externalOptions, and a header override and a remembered hidden width carry
  // over from an old column with the same key. Example: keys {"id"} over three columns name column
  // 0 "id" and the others by their header text.
  QAbstractItemModel* m = m_external.data();
  const QList<detail::GridColumnDef> old = m_look.columns;
  m_look.columns.clear();
  const int n = m ? m->columnCount() : 0;
  for (int i = 0; i < n; ++i) {
    QString key = m_externalKeys.value(i);
    if (key.isEmpty()) key = m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    detail::GridColumnDef def{key, QString(), m_externalOptions.value(key), -1};
    for (const detail::GridColumnDef& o : old)
      if (o.key == key) {
        def.header = o.header;
        def.hiddenWidth = o.hiddenWidth;
        break;
      }
    m_look.columns.append(def);
  }
  rebuildKeyIndex();
}

void KibGrid::setSourceModel(QAbstractItemModel* model, const QStringList& keys) {
  // The old model's connections, filters and sort go first, so nothing refers to the columns of
  // the model being left.
  for (const QMetaObject::Connection& c : m_externalConnections) disconnect(c);
  m_externalConnections.clear();
  m_proxy->clearFilters();
  m_sortColumn = -1;
  m_proxy->sort(-1);
  m_view->horizontalHeader()->setSortIndicatorShown(false);

  // A null model returns the grid to an empty string grid.
  if (!model) {
    m_look.external = false;
    m_external = nullptr;
    m_externalKeys.clear();
    m_externalOptions.clear();
    m_look.columns.clear();
    m_keyIndex.clear();
    m_strings->columnsCleared();
    m_proxy->setStringModel(m_strings);
    m_proxy->setSourceModel(m_strings);
    rebuildFilterEditors();
    return;
  }

  m_look.external = true;
  m_external = model;
  m_externalKeys = keys;
  m_externalOptions.clear();
  m_look.columns.clear();
  m_strings->columnsCleared();
  // The string model keeps no columns in external mode, and the proxy learns this before it gets
  // the new source.
  m_proxy->setStringModel(nullptr);
  syncExternalColumns();
  m_proxy->setSourceModel(model);

  // A reset (a re-opened query) keeps the user's column layout when the
  // columns are still the same.
  m_externalConnections << connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                                   [this] { m_statesBeforeReset = columnStates(); });
  // The layout captured before the reset is applied only if the column count still matches;
  // otherwise each column's own options are laid out.
  m_externalConnections << connect(model, &QAbstractItemModel::modelReset, this, [this] {
    const int before = columnCount();
    syncExternalColumns();
    // Filters survive a reset with the same column count, since they are held by column number.
    if (columnCount() != before) m_proxy->clearFilters();
    rebuildFilterEditors();
    if (!applyColumnStates(m_statesBeforeReset))
      for (int c = 0; c < columnCount(); ++c) applyColumnLayout(c);
    restoreSortIndicator();
  });
  // Inserted or removed columns shift the column numbers, so filters are dropped.
  auto resync = [this] {
    syncExternalColumns();
    m_proxy->clearFilters();
    rebuildFilterEditors();
  };
  m_externalConnections << connect(model, &QAbstractItemModel::columnsInserted, this, resync);
  m_externalConnections << connect(model, &QAbstractItemModel::columnsRemoved, this, resync);
  // Caller-given keys are fixed; only header-derived keys follow header changes.
  m_externalConnections << connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o) {
    if (o == Qt::Horizontal && m_externalKeys.isEmpty()) syncExternalColumns();
  });
  rebuildFilterEditors();
}

// ---- look -----------------------------------------------------------------

void KibGrid::setColorCallback(GridColorCallback callback) {
  // Colours and styles are asked for while painting, so a repaint is enough to apply a new
  // callback.
  m_look.colorCallback = std::move(callback);
  refreshColors();
}

void KibGrid::setStyleCallback(GridStyleCallback callback) {
  m_look.styleCallback = std::move(callback);
  refreshColors();
}

// Hints are asked for when a tooltip is due, so no repaint is needed.
void KibGrid::setHintCallback(GridHintCallback callback) { m_look.hintCallback = std::move(callback); }

void KibGrid::refreshColors() { m_view->viewport()->update(); }

void KibGrid::setAlternateRowColor(const QColor& color) {
  m_look.ownAlternateColor = true;
  m_look.alternateColor = color;
  refreshColors();
}

void KibGrid::setSelectionColor(const QColor& color) {
  QPalette pal = m_view->palette();
  // Perceived brightness with the 299/587/114 weights; example: yellow (255, 255, 0) gives 225,
  // above 140, so the selected text is black.
  const int luma = (299 * color.red() + 587 * color.green() + 114 * color.blue()) / 1000;
  const QColor text = luma > 140 ? QColor(Qt::black) : QColor(Qt::white);
  // The active row keeps its colour while another control has the focus.
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
    pal.setColor(g, QPalette::Highlight, color);
    pal.setColor(g, QPalette::HighlightedText, text);
  }
  m_view->setPalette(pal);
}

QColor KibGrid::selectionColor() const { return m_view->palette().color(QPalette::Active, QPalette::Highlight); }

void KibGrid::setMultiSelect(bool multi) {
  m_view->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool KibGrid::multiSelect() const { return m_view->selectionMode() == QAbstractItemView::ExtendedSelection; }

void KibGrid::setRowSelect(bool rows) {
  m_view->setSelectionBehavior(rows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

// The source cell is mapped to the proxy, so for a row filtered out the proxy gets an invalid
// index.
GridCellStyle KibGrid::cellStyle(int sourceRow, const QString& key) const {
  const int c = columnIndex(key);
  if (c < 0 || !sourceModel()) return {};
  return m_proxy->cellStyle(m_proxy->mapFromSource(sourceModel()->index(sourceRow, c)), false);
}

void KibGrid::setZoom(int zoom) {
  // Values out of range are clamped, not refused.
  m_zoom = std::clamp(zoom, kZoomMin, kZoomMax);
  applyZoom();
}

void KibGrid::applyZoom() {
  QFont f = m_baseFont;
  // Example: zoom 3 on a 10-point font gives 13 points; at -9 the result would be 1 point, so the
  // floor of 4 points (5 pixels for pixel-sized fonts) applies.
  const double factor = 1.0 + 0.1 * m_zoom;
  if (m_baseFont.pointSizeF() > 0) {
    f.setPointSizeF(std::max(4.0, m_baseFont.pointSizeF() * factor));
  } else if (m_baseFont.pixelSize() > 0) {
    f.setPixelSize(std::max(5, static_cast<int>(m_baseFont.pixelSize() * factor + 0.5)));
  }
  // Keeps changeEvent from taking a font change caused by zooming as a new base font.
  m_applyingZoom = true;
  m_view->setFont(f);
  m_applyingZoom = false;
  const QFontMetrics fm(f);
  QHeaderView* vh = m_view->verticalHeader();
  // The row height follows the font; the minimum section size is only ever lowered, so small fonts
  // are not held to a taller minimum.
  vh->setMinimumSectionSize(std::min(vh->minimumSectionSize(), fm.height()));
  vh->setDefaultSectionSize(fm.height() + 6);
}

void KibGrid::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A font set from outside becomes the new base, and the current zoom is applied on top of it.
  if (event->type() == QEvent::FontChange && !m_applyingZoom) {
    m_baseFont = font();
    applyZoom();
  }
}

// ---- sorting ----------------------------------------------------------------

bool KibGrid::sortBy(const QString& key, Qt::SortOrder order) {
  // An unknown key changes nothing; otherwise the proxy sorts by that column and the arrow
  // follows.
  const int c = columnIndex(key);
  if (c < 0) return false;
  m_sortColumn = c;
  m_sortOrder = order;
  m_proxy->sort(c, order);
  restoreSortIndicator();
  return true;
}

void KibGrid::clearSort() {
  m_sortColumn = -1;
  m_sortOrder = Qt::AscendingOrder;
  m_proxy->sort(-1);
  restoreSortIndicator();
}

QString KibGrid::sortKey() const { return columnKey(m_sortColumn); }

// Only the arrow: for callers that sort themselves the proxy order is left alone, and an unknown
// key gives -1, which hides the arrow.
void KibGrid::showSortIndicator(const QString& key, Qt::SortOrder order) {
  m_sortColumn = columnIndex(key);
  m_sortOrder = order;
  restoreSortIndicator();
}

void KibGrid::restoreSortIndicator() {
  QHeaderView* h = m_view->horizontalHeader();
  h->setSortIndicatorShown(m_sortColumn >= 0);
  h->setSortIndicator(m_sortColumn, m_sortOrder);
  makeRoomForSortArrow();
}

void KibGrid::onSectionClicked(int logical) {
  // The header flips its indicator on any click; the grid decides.
  restoreSortIndicator();
  const QString key = columnKey(logical);
  emit headerClicked(key);
  const detail::GridColumnDef* def = m_look.column(logical);
  if (!def || !def->options.sortable) return;
  // A second click on the ascending sort column turns it descending; every other click sorts
  // ascending.
  const Qt::SortOrder order =
      (m_sortColumn == logical && m_sortOrder == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
  // Without auto sort the grid only asks; the caller sorts and can show the arrow with
  // showSortIndicator.
  if (m_autoSort) {
    sortBy(key, order);
  } else {
    emit sortRequested(key, order);
  }
}

QString KibGrid::sortState() const {
  // Form "key|A" or "key|D"; empty while unsorted.
  if (m_sortColumn < 0) return {};
  return sortKey() + QLatin1Char('|') + (m_sortOrder == Qt::DescendingOrder ? QLatin1Char('D') : QLatin1Char('A'));
}

bool KibGrid::applySortState(const QString& state) {
  if (state.isEmpty()) {
    clearSort();
    return true;
  }
  // Split at the last bar, so a key that itself holds "|" still reads back.
  const int bar = state.lastIndexOf(QLatin1Char('|'));
  if (bar < 0) return false;
  const QString key = state.left(bar);
  const QString dir = state.mid(bar + 1);
  if (columnIndex(key) < 0 || (dir != QLatin1String("A") && dir != QLatin1String("D"))) return false;
  const Qt::SortOrder order = dir == QLatin1String("D") ? Qt::DescendingOrder : Qt::AscendingOrder;
  if (m_autoSort) return sortBy(key, order);
  showSortIndicator(key, order);
  return true;
}

// ---- column states -------------------------------------------------------------

QString KibGrid::columnStates() const {
  // Form "n#widths#positions#shown", one value per logical column, each list ending in a comma.
  // Example: two columns, the second hidden and moved first, give "2#120,80,#1,0,#1,0,".
  const int n = columnCount();
  QHeaderView* h = m_view->horizontalHeader();
  QString widths, positions, visible;
  for (int c = 0; c < n; ++c) {
    widths += QString::number(columnWidth(columnKey(c))) + QLatin1Char(',');
    positions += QString::number(h->visualIndex(c)) + QLatin1Char(',');
    visible += (h->isSectionHidden(c) ? QLatin1String("0") : QLatin1String("1")) + QLatin1Char(',');
  }
  return QString::number(n) + QLatin1Char('#') + widths + QLatin1Char('#') + positions + QLatin1Char('#') + visible;
}

bool KibGrid::applyColumnStates(const QString& states, QString* error) {
  auto fail = [error](const QString& message) {
    if (error) *error = message;
    return false;
  };
  const QStringList parts = states.split(QLatin1Char('#'));
  if (parts.size() != 4) return fail(QStringLiteral("Die Spaltenwerte sind unvollständig."));
  bool ok = false;
  const int n = parts[0].trimmed().toInt(&ok);
  if (!ok || n < 0) return fail(QStringLiteral("Die Spaltenzahl ist keine Zahl."));
  if (n != columnCount())
    return fail(
        QStringLiteral("Die Spaltenwerte gelten für %1 Spalten, die Tabelle hat %2.").arg(n).arg(columnCount()));
  QList<int> values[3];
  for (int part = 0; part < 3; ++part) {
    const QString& text = parts[part + 1];
    // Exactly n commas: the trailing comma makes n items plus an empty tail, which the loop never
    // reads.
    if (text.count(QLatin1Char(',')) != n) return fail(QStringLiteral("Die Spaltenwerte sind unvollständig."));
    const QStringList items = text.split(QLatin1Char(','));
    for (int i = 0; i < n; ++i) {
      const int v = items[i].trimmed().toInt(&ok);
      if (!ok || v < 0) return fail(QStringLiteral("Ungültiger Spaltenwert \"%1\".").arg(items[i]));
      values[part].append(v);
    }
  }
  const QList<int>& widths = values[0];
  const QList<int>& positions = values[1];
  const QList<int>& visible = values[2];
  // columnAt inverts the positions; a position out of range or used twice is no permutation and
  // fails before anything is changed.
  QList<int> columnAt(n, -1);
  for (int c = 0; c < n; ++c) {
    if (positions[c] >= n || columnAt[positions[c]] >= 0)
      return fail(QStringLiteral("Die Spaltenpositionen sind ungültig."));
    columnAt[positions[c]] = c;
    if (visible[c] > 1) return fail(QStringLiteral("Ungültiger Spaltenwert \"%1\".").arg(visible[c]));
  }

  QHeaderView* h = m_view->horizontalHeader();
  // Every check has passed by now, so a bad text changes nothing. All columns are shown first,
  // since widths go through shown sections; hidden flags come last.
  for (int c = 0; c < n; ++c) {
    hideColumn(c, false);
    h->resizeSection(c, widths[c]);
  }
  // Filling positions from the left moves each column into place without disturbing those already
  // placed.
  for (int v = 0; v < n; ++v) {
    const int from = h->visualIndex(columnAt[v]);
    if (from != v) h->moveSection(from, v);
  }
  for (int c = 0; c < n; ++c) {
    m_look.columns[c].options.hidden = visible[c] == 0;
    if (m_look.external) m_externalOptions[m_look.columns[c].key].hidden = visible[c] == 0;
    // Hiding clears that column's filter, as for any hidden column.
    hideColumn(c, visible[c] == 0);
  }
  if (error) error->clear();
  return true;
}

// ---- filter row ---------------------------------------------------------------------

void KibGrid::rebuildFilterEditors() {
  // Editors are rebuilt for all columns and take the proxy's current filter texts, so filters
  // survive; each lambda captures its column number, which is why any column change rebuilds them.
  qDeleteAll(m_filterEdits);
  m_filterEdits.clear();
  for (int c = 0; c < columnCount(); ++c) {
    auto* edit = new QLineEdit(m_filterBar);
    edit->setObjectName(QStringLiteral("kibGridFilter_") + m_look.columns[c].key);
    edit->setClearButtonEnabled(true);
    edit->setText(m_proxy->columnFilter(c));
    connect(edit, &QLineEdit::textChanged, this, [this, c](const QString& text) { m_proxy->setColumnFilter(c, text); });
    m_filterEdits.append(edit);
  }
  // The bar is as tall as one editor's preferred height; with no columns it keeps its old height.
  if (!m_filterEdits.isEmpty()) m_filterBar->setFixedHeight(m_filterEdits.first()->sizeHint().height());
  layoutFilterRow();
}

void KibGrid::layoutFilterRow() {
  // Nothing to place while the bar is hidden; setFilterRowVisible lays out again after showing it.
  if (!m_filterBar || m_filterBar->isHidden()) return;
  QHeaderView* h = m_view->horizontalHeader();
  // Editors line up with the sections in the viewport: the frame and a shown vertical header shift
  // them, and sectionViewportPosition already allows for horizontal scrolling.
  int offset = m_view->frameWidth();
  if (m_view->verticalHeader()->isVisible()) offset += m_view->verticalHeader()->width();
  const int height = m_filterBar->height();
  for (int c = 0; c < m_filterEdits.size(); ++c) {
    QLineEdit* edit = m_filterEdits[c];
    if (h->isSectionHidden(c)) {
      edit->hide();
      continue;
    }
    edit->setGeometry(offset + h->sectionViewportPosition(c), 0, h->sectionSize(c), height);
    edit->show();
  }
}

void KibGrid::setFilterRowVisible(bool visible) {
  m_filterBar->setVisible(visible);
  layoutFilterRow();
}

bool KibGrid::isFilterRowVisible() const { return !m_filterBar->isHidden(); }

bool KibGrid::setFilterText(const QString& key, const QString& text) {
  const int c = columnIndex(key);
  // Hidden columns take no filter text, matching the rule in hideColumn.
  if (c < 0 || c >= m_filterEdits.size() || m_view->horizontalHeader()->isSectionHidden(c)) return false;
  m_filterEdits[c]->setText(text);  // the editor passes it on to the proxy
  return true;
}

QString KibGrid::filterText(const QString& key) const {
  const int c = columnIndex(key);
  return c < 0 ? QString() : m_proxy->columnFilter(c);
}

// Signals are blocked while the editors are cleared, so the proxy is cleared once instead of
// filtering again for each editor.
void KibGrid::clearFilters() {
  for (QLineEdit* e : m_filterEdits) {
    const QSignalBlocker block(e);
    e->clear();
  }
  m_proxy->clearFilters();
}

QLineEdit* KibGrid::filterEdit(const QString& key) const {
  const int c = columnIndex(key);
  return c >= 0 && c < m_filterEdits.size() ? m_filterEdits[c] : nullptr;
}

void KibGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutFilterRow();
}

void KibGrid::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  layoutFilterRow();
}

// ---- current cell and selection ------------------------------------------------------

int KibGrid::currentSourceRow() const {
  const QModelIndex s = m_proxy->mapToSource(m_view->currentIndex());
  return s.isValid() ? s.row() : -1;
}

QString KibGrid::currentKey() const {
  const QModelIndex s = m_proxy->mapToSource(m_view->currentIndex());
  return s.isValid() ? columnKey(s.column()) : QString();
}

// A row out of range or filtered out of the proxy fails, as does an unknown key.
bool KibGrid::setCurrentCell(int sourceRow, const QString& key) {
  QAbstractItemModel* m = sourceModel();
  if (!m || sourceRow < 0 || sourceRow >= m->rowCount()) return false;
  int c = key.isEmpty() ? -1 : columnIndex(key);
  if (c < 0) {
    if (!key.isEmpty()) return false;
    const QModelIndex cur = m_proxy->mapToSource(m_view->currentIndex());
    // An empty key keeps the current column, else the column at the header's left edge, else
    // column 0.
    c = cur.isValid() ? cur.column() : m_view->horizontalHeader()->logicalIndexAt(0);
    if (c < 0) c = 0;
  }
  const QModelIndex proxyIndex = m_proxy->mapFromSource(m->index(sourceRow, c));
  if (!proxyIndex.isValid()) return false;
  m_view->setCurrentIndex(proxyIndex);
  m_view->scrollTo(proxyIndex);
  return true;
}

// selectedIndexes lists every cell, so rows are sorted and made unique; the result is ascending
// source rows.
QList<int> KibGrid::selectedSourceRows() const {
  QList<int> rows;
  for (const QModelIndex& i : m_view->selectionModel()->selectedIndexes()) {
    const int r = m_proxy->mapToSource(i).row();
    if (r >= 0) rows.append(r);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void KibGrid::selectSourceRows(const QList<int>& rows) {
  QItemSelection selection;
  QAbstractItemModel* m = sourceModel();
  // Each row is selected across every proxy column; rows out of range or filtered out are skipped,
  // and with no columns nothing is selected.
  const int last = m_proxy->columnCount() - 1;
  QList<int> shown;
  shown.reserve(rows.size());
  for (int r : rows) {
    if (!m || r < 0 || r >= m->rowCount() || last < 0) continue;
    const QModelIndex first = m_proxy->mapFromSource(m->index(r, 0));
    if (first.isValid()) shown.append(first.row());
  }
  // Neighbouring rows go in as one range: the selection model compares
  // ranges pairwise, so a range per row makes selecting many rows quadratic.
  std::sort(shown.begin(), shown.end());
  // Duplicates merge as well as neighbours. Example: shown rows 2, 3, 4 and 7 become the ranges 2
  // to 4 and 7.
  for (qsizetype i = 0; i < shown.size();) {
    qsizetype j = i;
    while (j + 1 < shown.size() && shown.at(j + 1) <= shown.at(j) + 1) ++j;
    selection.append(QItemSelectionRange(m_proxy->index(shown.at(i), 0), m_proxy->index(shown.at(j), last)));
    i = j + 1;
  }
  // ClearAndSelect replaces any earlier selection; an empty list clears it.
  m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

int KibGrid::sourceRowAt(int viewRow) const {
  if (viewRow < 0 || viewRow >= m_proxy->rowCount()) return -1;
  return m_proxy->mapToSource(m_proxy->index(viewRow, 0)).row();
}

int KibGrid::viewRowOf(int sourceRow) const {
  QAbstractItemModel* m = sourceModel();
  if (!m || sourceRow < 0 || sourceRow >= m->rowCount() || m->columnCount() == 0) return -1;
  return m_proxy->mapFromSource(m->index(sourceRow, 0)).row();
}

// ---- search footer ---------------------------------------------------------------------

void KibGrid::buildSearchFooter() {
  // The search edit's filter catches Esc before the line edit sees it, and the header viewport's
  // filter shows header hints as plain text; the footer starts hidden.
  m_footer = new QWidget(this);
  auto* row = new QHBoxLayout(m_footer);
  row->setContentsMargins(2, 2, 2, 2);
  m_closeButton = new QToolButton(m_footer);
  m_closeButton->setObjectName(QStringLiteral("kibGridSearchClose"));
  m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  m_closeButton->setAutoRaise(true);
  m_searchEdit = new QLineEdit(m_footer);
  m_searchEdit->setObjectName(QStringLiteral("kibGridSearchEdit"));
  m_searchEdit->installEventFilter(this);
  m_view->horizontalHeader()->viewport()->installEventFilter(this);
  m_nextButton = new QPushButton(m_footer);
  m_nextButton->setObjectName(QStringLiteral("kibGridSearchNext"));
  m_previousButton = new QPushButton(m_footer);
  m_previousButton->setObjectName(QStringLiteral("kibGridSearchPrevious"));
  m_highlightBox = new QCheckBox(m_footer);
  m_highlightBox->setObjectName(QStringLiteral("kibGridSearchHighlight"));
  m_caseBox = new QCheckBox(m_footer);
  m_caseBox->setObjectName(QStringLiteral("kibGridSearchMatchCase"));
  m_resultLabel = new QLabel(m_footer);
  m_resultLabel->setObjectName(QStringLiteral("kibGridSearchResult"));
  row->addWidget(m_closeButton);
  row->addWidget(m_searchEdit, 1);
  row->addWidget(m_nextButton);
  row->addWidget(m_previousButton);
  row->addWidget(m_highlightBox);
  row->addWidget(m_caseBox);
  row->addWidget(m_resultLabel);
  m_footer->hide();
  applyCaptions();

  connect(m_closeButton, &QToolButton::clicked, this, [this] {
    setSearchFooterVisible(false);
    emit searchFooterClosed();
  });
  // Typing searches from the current cell, that cell included, so a match under the cursor stays
  // while it still fits.
  connect(m_searchEdit, &QLineEdit::textChanged, this, [this] {
    updateHighlight();
    search(SearchMove::FromCurrent);
  });
  connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] { findNext(); });
  connect(m_nextButton, &QPushButton::clicked, this, [this] { findNext(); });
  connect(m_previousButton, &QPushButton::clicked, this, [this] { findPrevious(); });
  connect(m_highlightBox, &QCheckBox::toggled, this, [this] { updateHighlight(); });
  connect(m_caseBox, &QCheckBox::toggled, this, [this] { updateHighlight(); });
}

void KibGrid::applyCaptions() {
  m_nextButton->setText(m_captions.findNext);
  m_nextButton->setToolTip(m_captions.hintFindNext);
  m_previousButton->setText(m_captions.findPrevious);
  m_previousButton->setToolTip(m_captions.hintFindPrevious);
  m_highlightBox->setText(m_captions.highlight);
  m_highlightBox->setToolTip(m_captions.hintHighlight);
  m_caseBox->setText(m_captions.matchCase);
  m_closeButton->setToolTip(m_captions.hintClose);
}

void KibGrid::setSearchFooterCaptions(const SearchFooterCaptions& captions) {
  m_captions = captions;
  applyCaptions();
}

void KibGrid::setSearchFooterVisible(bool visible) { m_footer->setVisible(visible); }

bool KibGrid::isSearchFooterVisible() const { return !m_footer->isHidden(); }

void KibGrid::showSearchFooter() {
  m_footer->show();
  m_searchEdit->setFocus();
  m_searchEdit->selectAll();
}

// Header hints follow the same plain-text rule as cell hints, with the section's whole rect as the
// area; off any section the hint is empty and the tip hides.
bool KibGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_view->horizontalHeader()->viewport() && event->type() == QEvent::ToolTip) {
    QHeaderView* header = m_view->horizontalHeader();
    const int section = header->logicalIndexAt(static_cast<QHelpEvent*>(event)->pos());
    const QString hint =
        section < 0 ? QString() : m_proxy->headerData(section, Qt::Horizontal, Qt::ToolTipRole).toString();
    const QRect area(header->sectionViewportPosition(section), 0, header->sectionSize(section), header->height());
    return showPlainHint(event, header->viewport(), hint, area);
  }
  // Esc closes the footer, returns the focus to the table and is consumed, so a dialog around the
  // grid does not close as well.
  if (watched == m_searchEdit && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    setSearchFooterVisible(false);
    m_view->setFocus();
    emit searchFooterClosed();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void KibGrid::setSearchText(const QString& text) { m_searchEdit->setText(text); }

QString KibGrid::searchText() const { return m_searchEdit->text(); }

void KibGrid::setSearchCaseSensitive(bool on) { m_caseBox->setChecked(on); }

void KibGrid::setSearchHighlight(bool on) { m_highlightBox->setChecked(on); }

void KibGrid::setSearchFromStart(bool on) {
  m_searchFromStart = on;
  updateHighlight();
}

// The highlight text is empty unless its box is checked; painting reads these m_look fields, so a
// viewport update is enough.
void KibGrid::updateHighlight() {
  m_look.highlightText = m_highlightBox->isChecked() ? m_searchEdit->text() : QString();
  m_look.highlightCaseSensitive = m_caseBox->isChecked();
  m_look.highlightFromStart = m_searchFromStart;
  m_view->viewport()->update();
}

bool KibGrid::findNext() { return search(SearchMove::Next); }

bool KibGrid::findPrevious() { return search(SearchMove::Previous); }

QString KibGrid::searchResultText() const { return m_resultLabel->text(); }

// Collects every hit in proxy row order and, within a row, in display column order, skipping
// hidden and check columns; with active-column-only just the current column, or the first shown
// one, is searched.
bool KibGrid::search(SearchMove move) {
  const QString text = m_searchEdit->text();
  if (text.isEmpty()) {
    m_resultLabel->clear();
    return false;
  }
  QHeaderView* h = m_view->horizontalHeader();
  const QModelIndex current = m_view->currentIndex();
  QList<int> columns;  // source columns in display order
  if (m_searchActiveColumnOnly) {
    int c = current.isValid() ? m_proxy->mapToSource(current).column() : -1;
    if (c < 0) {
      for (int v = 0; v < h->count() && c < 0; ++v)
        if (!h->isSectionHidden(h->logicalIndex(v))) c = h->logicalIndex(v);
    }
    if (c >= 0) columns.append(c);
  } else {
    for (int v = 0; v < h->count(); ++v) {
      const int c = h->logicalIndex(v);
      if (!h->isSectionHidden(c)) columns.append(c);
    }
  }
  const bool caseSensitive = m_caseBox->isChecked();
  struct Hit {
    int row, visual, column;
  };
  QList<Hit> hits;
  const int rows = m_proxy->rowCount();
  for (int r = 0; r < rows; ++r) {
    for (int c : columns) {
      if (m_look.isCheckColumn(c)) continue;
      const int sourceRow = m_proxy->mapToSource(m_proxy->index(r, c)).row();
      // Matched against the shown text, the text the user sees, with the case and from-start
      // settings.
      if (detail::SearchMatches(m_proxy->shownText(sourceRow, c), text, caseSensitive, m_searchFromStart))
        hits.append({r, h->visualIndex(c), c});
    }
  }
  if (hits.isEmpty()) {
    m_resultLabel->setText(formatResult(m_captions.resultFormat, 0, 0));
    return false;
  }
  // Position of the current cell in reading order.
  const int curRow = current.isValid() ? current.row() : -1;
  const int curVisual = current.isValid() ? h->visualIndex(current.column()) : -1;
  // before and same place a hit relative to the current cell in reading order. Next takes the
  // first hit after it, FromCurrent the first at or after it, Previous the last one before it, and
  // each wraps to the other end. Example: hits in rows 1, 4 and 9 with the current cell on the
  // row-4 hit give 9, 4 and 1.
  auto before = [&](const Hit& a) { return a.row < curRow || (a.row == curRow && a.visual < curVisual); };
  auto same = [&](const Hit& a) { return a.row == curRow && a.visual == curVisual; };
  int found = -1;
  if (move == SearchMove::Previous) {
    for (int i = static_cast<int>(hits.size()) - 1; i >= 0 && found < 0; --i)
      if (before(hits[i])) found = i;
    if (found < 0) found = static_cast<int>(hits.size()) - 1;
  } else {
    for (int i = 0; i < hits.size() && found < 0; ++i)
      if (!before(hits[i]) && (move == SearchMove::FromCurrent || !same(hits[i]))) found = i;
    if (found < 0) found = 0;
  }
  const QModelIndex target = m_proxy->index(hits[found].row, hits[found].column);
  m_view->setCurrentIndex(target);
  m_view->scrollTo(target);
  // The label shows the hit's place among all hits, e.g. 2 of 5.
  m_resultLabel->setText(formatResult(m_captions.resultFormat, found + 1, static_cast<int>(hits.size())));
  return true;
}

// ---- output ------------------------------------------------------------------------------

GridTable KibGrid::snapshot() const {
  // Texts are the shown texts and colours and bold come from the proxy's cell style, so an export
  // matches the screen; check columns are always centred.
  GridTable table;
  table.hasHeader = true;
  QHeaderView* h = m_view->horizontalHeader();
  QList<int> columns;
  for (int v = 0; v < h->count(); ++v) {
    const int c = h->logicalIndex(v);
    if (!h->isSectionHidden(c)) columns.append(c);
  }
  QList<GridCell> header;
  for (int c : columns) {
    header.append(GridCell{m_proxy->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                           {},
                           {},
                           false,
                           Qt::AlignLeft | Qt::AlignVCenter});
    table.columnWidths.append(h->sectionSize(c));
    // A column counts as a date column when it sorts as dates, which lets a workbook write its
    // cells as dates.
    table.dateColumns.append(m_look.columns[c].options.sortKind == GridSortKind::Date);
  }
  table.rows.append(header);
  const int rows = m_proxy->rowCount();
  for (int r = 0; r < rows; ++r) {
    QList<GridCell> cells;
    for (int c : columns) {
      const QModelIndex index = m_proxy->index(r, c);
      const GridCellStyle s = m_proxy->cellStyle(index, false);
      const detail::GridColumnDef& def = m_look.columns[c];
      GridCell cell;
      cell.text = m_proxy->shownText(m_proxy->mapToSource(index).row(), c);
      cell.background = s.background;
      cell.foreground = s.foreground;
      cell.bold = s.bold;
      cell.alignment = def.options.checkBox ? Qt::Alignment(Qt::AlignCenter) : def.options.alignment;
      cells.append(cell);
    }
    table.rows.append(cells);
  }
  return table;
}

}  // namespace kib
