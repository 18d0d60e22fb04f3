/*
 * Checks that the alternate row colour and the screen font stored in KibDat.Parameter reach a
 * kib::KibGrid. The fixture saves Parameter and restores it afterwards. It also clears the default
 * alternate-row colour source in tear-down, because InstallZeilenwechselFarbe's setting would
 * otherwise outlive the test.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QBrush>
#include <QTableView>

#include "core/state/KibDat.h"
#include "platform/Colors.h"
#include "platform/KibGrid.h"
#include "ui/GridDisplaySettings.h"

namespace {

class GridDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = KibDat.Parameter;
    grid.addColumn("A", "A");
    grid.addColumn("B", "B");
    grid.setRowCount(4);
  }
  void TearDown() override {
    KibDat.Parameter = saved;
    kib::SetDefaultAlternateRowColorSource({});
  }
  QColor background(int viewRow, int col) const {
    // Reads the background through the proxy model, so rows are counted as the view shows them.
    return grid.proxyModel()->index(viewRow, col).data(Qt::BackgroundRole).value<QBrush>().color();
  }
  tParameter saved;
  kib::KibGrid grid;
};

TEST_F(GridDisplay, RowsFollowTheStoredAlternateColour) {
  KibDat.Parameter.ZeilenwechselFarbe = 0xE0FFFF;  // BGR: light yellow
  InstallZeilenwechselFarbe();
  EXPECT_EQ(background(1, 0), QColor(Qt::white));      // row 2
  // BGR 0xE0FFFF has blue E0 and green and red FF, which is RGB (255, 255, 224). It lands on the
  // third row, while the second stays white.
  EXPECT_EQ(background(2, 0), QColor(255, 255, 224));  // row 3
  KibDat.Parameter.ZeilenwechselFarbe = 16448250;      // changed in the settings
  // A changed parameter shows without installing again, so the colour is read each time it is
  // asked for.
  EXPECT_EQ(background(2, 1), kib::ColorFromBgr(16448250));
  ASSERT_TRUE(grid.setCurrentCell(2, "B"));
  // The current cell reports no background at all.
  EXPECT_FALSE(grid.proxyModel()->index(2, 1).data(Qt::BackgroundRole).isValid());
}

TEST_F(GridDisplay, ScreenFontNamesTheGridFontAlsoWhenZoomed) {
  KibDat.Parameter.BildschirmFont = QStringLiteral("DejaVu Serif");
  ApplyBildschirmFont(&grid);
  // The font family survives zooming.
  grid.setZoom(3);
  EXPECT_EQ(grid.view()->font().family(), "DejaVu Serif");
  const QString before = grid.font().family();
  KibDat.Parameter.BildschirmFont.clear();  // no name: the font stays
  // An empty name leaves the grid's font as it was.
  ApplyBildschirmFont(&grid);
  EXPECT_EQ(grid.font().family(), before);
}

}  // namespace
