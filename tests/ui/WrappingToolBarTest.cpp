// The tool bar that wraps its buttons: in a column of a window, at any
// width it gets the height of its rows, and every button is whole, inside
// the bar, in the order of its actions.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "ui/WrappingToolBar.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct Column {
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  WrappingToolBar* bar = new WrappingToolBar(window.get());
  QVBoxLayout* layout = new QVBoxLayout(window.get());
  QList<QAction*> actions;

  Column() {
    layout->addWidget(bar);
    // Below it something that takes every pixel it can get, like a grid.
    auto* rest = new QWidget(window.get());
    rest->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(rest, 1);
    for (const QString& text : {u"Zenrol-Kurs bearbeiten"_s, u"Export Zenrol-Kurse"_s, u"Zenrol-Kurse drucken"_s,
                                u"Zenrol-Kurs löschen"_s, u"Zenrol-Kurs suchen"_s}) {
      actions.append(new QAction(text, window.get()));
      bar->addAction(actions.last());
    }
  }
  QToolButton* Button(int i) const { return bar->ButtonOf(actions[i]); }
  int Rows() const {
    QList<int> tops;
    for (int i = 0; i < actions.size(); ++i)
      if (!tops.contains(Button(i)->y())) tops.append(Button(i)->y());
    return static_cast<int>(tops.size());
  }
  // Shows the window so wide that the bar gets `barWidth`.
  void ShowAt(int barWidth) {
    const QMargins m = layout->contentsMargins();
    window->resize(barWidth + m.left() + m.right(), 300);
    window->show();
    QApplication::processEvents();
  }
};

void ExpectWholeAndInOrder(const Column& c, int width) {
  const QRect inside(QPoint(0, 0), c.bar->size());
  for (int i = 0; i < c.actions.size(); ++i) {
    const QToolButton* b = c.Button(i);
    ASSERT_NE(b, nullptr) << i;
    EXPECT_TRUE(b->isVisible()) << i << " at " << width;
    EXPECT_EQ(b->text(), c.actions[i]->text());
    EXPECT_TRUE(inside.contains(b->geometry())) << b->text().toStdString() << " at " << width;
    if (i > 0) {
      const QRect before = c.Button(i - 1)->geometry();
      // Right of the one before in its row, or in a row further down.
      EXPECT_TRUE(b->y() > before.bottom() || (b->y() == before.y() && b->x() > before.right()))
          << b->text().toStdString() << " at " << width;
    }
  }
}

}  // namespace

TEST(WrappingToolBar, EveryButtonIsWholeInTheRowsItsWidthNeeds) {
  const int oneRow = Column().bar->sizeHint().width();
  const int widest = Column().bar->minimumSizeHint().width();
  ASSERT_LT(widest, oneRow);
  const struct {
    int barWidth;
    int rows;  // 0: more than one
  } cases[] = {{oneRow + 200, 1}, {oneRow, 1}, {oneRow - 1, 0}, {oneRow / 2, 0}, {widest, 5}};
  for (const auto& c : cases) {
    Column col;
    col.ShowAt(c.barWidth);
    ASSERT_EQ(col.bar->width(), c.barWidth);
    ExpectWholeAndInOrder(col, c.barWidth);
    if (c.rows > 0)
      EXPECT_EQ(col.Rows(), c.rows) << c.barWidth;
    else
      EXPECT_GT(col.Rows(), 1) << c.barWidth;
    // The column gives the bar the height of its rows, not one row's.
    EXPECT_EQ(col.bar->height(), col.bar->heightForWidth(c.barWidth)) << c.barWidth;
  }
}

TEST(WrappingToolBar, ButtonsFollowTheActionsInsertedAndRemoved) {
  Column col;
  auto* first = new QAction(u"Schließen"_s, col.window.get());
  col.bar->insertAction(col.actions[0], first);
  col.actions.prepend(first);
  auto* middle = new QAction(u"Aktualisieren"_s, col.window.get());
  col.bar->insertAction(col.actions[3], middle);
  col.actions.insert(3, middle);
  col.bar->removeAction(col.actions[1]);
  EXPECT_EQ(col.bar->ButtonOf(col.actions[1]), nullptr);
  col.actions.removeAt(1);
  col.ShowAt(col.bar->sizeHint().width() / 2);
  ExpectWholeAndInOrder(col, col.bar->width());
  EXPECT_EQ(col.bar->findChildren<QToolButton*>().size(), col.actions.size());
  // A button runs its action and shows its state.
  int runs = 0;
  QObject::connect(middle, &QAction::triggered, [&] { ++runs; });
  col.bar->ButtonOf(middle)->click();
  EXPECT_EQ(runs, 1);
  middle->setEnabled(false);
  EXPECT_FALSE(col.bar->ButtonOf(middle)->isEnabled());
}
