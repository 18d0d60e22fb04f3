#pragma once
// A grid's contents as shown (visible columns, rows in view order), the form
// every export and the HTML writer work on. Row 0 is the header row when
// hasHeader is set.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace kib {

struct GridCell {
  QString text;
  QColor background;  // invalid = default
  QColor foreground;  // invalid = default
  bool bold = false;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

struct GridTable {
  bool hasHeader = true;
  QList<QList<GridCell>> rows;  // every row has columnCount() cells
  QList<int> columnWidths;      // pixels, one per column (may be empty)
  // One per column (may be empty): the column holds dates, shown as German
  // date texts; a workbook writes its cells that read as dates as dates.
  QList<bool> dateColumns;

  int rowCount() const { return static_cast<int>(rows.size()); }
  int columnCount() const { return rows.isEmpty() ? 0 : static_cast<int>(rows.first().size()); }
  QString text(int col, int row) const { return rows.value(row).value(col).text; }

  // Builds a table of plain texts; the first row is the header row.
  static GridTable FromTexts(const QList<QStringList>& rows, bool hasHeader = true) {
    GridTable t;
    t.hasHeader = hasHeader;
    int n = 0;
    for (const QStringList& r : rows) n = std::max(n, static_cast<int>(r.size()));
    for (const QStringList& r : rows) {
      QList<GridCell> cells;
      for (int c = 0; c < n; ++c) cells.append(GridCell{r.value(c), {}, {}, false, Qt::AlignLeft | Qt::AlignVCenter});
      t.rows.append(cells);
    }
    return t;
  }
};

}  // namespace kib
