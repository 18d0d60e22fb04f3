// Kept apart from the writers so that code exporting plain tables does not
// pull in the grid widget.
#include "platform/KibGrid.h"
#include "ui/GridExport.h"

bool GridStandardExport(kib::KibGrid* grid, QChar letter, const QString& file) {
  if (!grid) return false;
  return GridStandardExport(grid->snapshot(), letter, file);
}
