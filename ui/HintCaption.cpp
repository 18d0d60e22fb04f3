/*
 * Sets a window's title from a rule applied to the hint under the mouse. The object filters the
 * window for status-tip events, and the viewports of watched item views (plus a table's column
 * header) for tool-tip events. It turns each hint into a caption through Show.
 */
#include "ui/HintCaption.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QHelpEvent>
#include <QStatusTipEvent>
#include <QTableView>
#include <QWidget>

HintCaption::HintCaption(QWidget* window, Rule rule) : QObject(window), m_window(window), m_rule(std::move(rule)) {
  m_window->installEventFilter(this);
}

void HintCaption::WatchItemView(QAbstractItemView* view) {
  if (!view || m_views.contains(view)) return;
  m_views << view;
  view->viewport()->installEventFilter(this);
  if (auto* table = qobject_cast<QTableView*>(view)) table->horizontalHeader()->viewport()->installEventFilter(this);
}

void HintCaption::Show(const QString& hint) {
  if (m_rule) m_window->setWindowTitle(m_rule(hint));
}

bool HintCaption::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_window && event->type() == QEvent::StatusTip) {
    Show(static_cast<QStatusTipEvent*>(event)->tip());
    // Returning true ends the window's own handling of the status tip.
    return true;
  }
  if (event->type() == QEvent::ToolTip) {
    const QPoint pos = static_cast<QHelpEvent*>(event)->pos();
    for (QAbstractItemView* view : std::as_const(m_views)) {
      if (watched == view->viewport()) {
        // Empty space under the mouse gives an invalid index, and so an empty hint.
        Show(view->indexAt(pos).data(Qt::ToolTipRole).toString());
        break;
      }
      auto* table = qobject_cast<QTableView*>(view);
      if (table && watched == table->horizontalHeader()->viewport()) {
        const int spalte = table->horizontalHeader()->logicalIndexAt(pos);
        Show(spalte < 0 ? QString() : table->model()->headerData(spalte, Qt::Horizontal, Qt::ToolTipRole).toString());
        break;
      }
    }
  }
  // Tool-tip events are passed on after the caption is set, so the usual tool tip still appears.
  return QObject::eventFilter(watched, event);
}

QString HintOnOneLine(const QString& hint) {
  QString text = hint;
  text.replace(u'\r', u' ').replace(u'\n', u' ');
  return text.simplified();
}
