/*
 * Shows each of the widget's actions as an auto-raised tool button and wraps the buttons into
 * further rows when the width runs out. actionEvent keeps one button per action, inserted at the
 * action's index in actions(). WrappingLayout places the buttons and reports the height needed for
 * a given width, so the bar grows by whole rows.
 */
#include "ui/WrappingToolBar.h"

#include <QActionEvent>
#include <QLayout>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

namespace {

// Lays its items out left to right and starts a new row where the next item
// would cross the right edge; an item wider than the whole width gets a row
// of its own.
class WrappingLayout : public QLayout {
 public:
  explicit WrappingLayout(QWidget* parent) : QLayout(parent) {}
  // The layout owns its items; deleting a QWidgetItem leaves its widget alone, and the widget
  // stays a child of the bar.
  ~WrappingLayout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }

  void addItem(QLayoutItem* item) override { m_items.append(item); }
  void insertWidgetAt(int index, QWidget* w) {
    addChildWidget(w);
    // An index beyond the list appends: with 3 items, index 5 inserts at 3.
    m_items.insert(std::clamp(index, 0, static_cast<int>(m_items.size())), new QWidgetItem(w));
    invalidate();
  }
  int count() const override { return static_cast<int>(m_items.size()); }
  QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
  QLayoutItem* takeAt(int index) override {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
  }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // Runs the same arrangement without placing, so the height reported matches what setGeometry
  // will lay out.
  int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    Arrange(rect, true);
  }
  // One row holding every item.
  QSize sizeHint() const override {
    int w = 0, h = 0, n = 0;
    for (const QLayoutItem* item : m_items) {
      if (item->isEmpty()) continue;
      const QSize s = item->sizeHint();
      w += s.width() + (n++ > 0 ? spacing() : 0);
      h = std::max(h, s.height());
    }
    return Frame(QSize(w, h));
  }
  // As narrow as the widest item, each item in a row of its own.
  QSize minimumSize() const override {
    int w = 0;
    for (const QLayoutItem* item : m_items)
      if (!item->isEmpty()) w = std::max(w, item->sizeHint().width());
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), heightForWidth(w + m.left() + m.right()));
  }

 private:
  QSize Frame(const QSize& inner) const {
    const QMargins m = contentsMargins();
    return inner + QSize(m.left() + m.right(), m.top() + m.bottom());
  }
  // Places the items inside `rect` (when `place`) and answers the height used.
  int Arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x(), y = area.y(), rowHeight = 0;
    for (QLayoutItem* item : m_items) {
      if (item->isEmpty()) continue;
      const QSize s = item->sizeHint();
      // The test x > area.x() keeps the first item of a row from wrapping, so an oversized item is
      // not pushed down in an endless run of empty rows. With width 100, spacing 6 and items 60
      // and 50 wide, the second item would span 66 to 116 and so opens a new row.
      if (x > area.x() && x + s.width() > area.x() + area.width()) {
        x = area.x();
        y += rowHeight + spacing();
        rowHeight = 0;
      }
      if (place) item->setGeometry(QRect(QPoint(x, y), s));
      x += s.width() + spacing();
      rowHeight = std::max(rowHeight, s.height());
    }
    const QMargins m = contentsMargins();
    // The height runs from the area's top to the bottom of the last row, plus the margins; with no
    // items it is just the margins.
    return y + rowHeight - area.y() + m.top() + m.bottom();
  }

  QList<QLayoutItem*> m_items;
};

}  // namespace

WrappingToolBar::WrappingToolBar(QWidget* parent) : QWidget(parent) {
  auto* layout = new WrappingLayout(this);
  const int margin = style()->pixelMetric(QStyle::PM_ToolBarItemMargin, nullptr, this);
  layout->setContentsMargins(margin, margin, margin, margin);
  layout->setSpacing(style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, nullptr, this));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QToolButton* WrappingToolBar::ButtonOf(const QAction* action) const {
  for (QToolButton* b : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
    if (b->defaultAction() == action) return b;
  return nullptr;
}

void WrappingToolBar::actionEvent(QActionEvent* event) {
  auto* layout = static_cast<WrappingLayout*>(this->layout());
  QAction* action = event->action();
  switch (event->type()) {
    case QEvent::ActionAdded: {
      auto* button = new QToolButton(this);
      button->setAutoRaise(true);
      // With NoFocus, clicking a button leaves the keyboard focus where it was.
      button->setFocusPolicy(Qt::NoFocus);
      button->setDefaultAction(action);
      // The action already stands at its place in the list.
      layout->insertWidgetAt(static_cast<int>(actions().indexOf(action)), button);
      break;
    }
    case QEvent::ActionRemoved:
      // Deleting the button also takes it out of the layout, because a layout drops the item of a
      // child widget that is removed.
      delete ButtonOf(action);
      break;
    default:
      break;
  }
  QWidget::actionEvent(event);
}
