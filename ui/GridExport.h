#pragma once
// The standard export of any grid of the program: CSV, Excel workbook,
// HTML, PDF, RTF or Word file, or the clipboard as text or HTML. Without a
// fixed file the user picks format and file in the export-format dialog;
// the last choice is kept in ExportFormat for the whole run.

#include <QChar>
#include <QString>

#include "platform/GridTable.h"

namespace kib {
class KibGrid;
}

// The name the export writes for `file` in the format `letter`: a name
// without extension gets the format's default one, and an Excel name
// ending in ".xls" becomes ".xlsx" because workbooks are written in the
// newer format.
QString ExportTargetFileName(QChar letter, const QString& file);

// letter ' ' keeps the remembered format. Without a file (and unless the
// letter is 'X' or 'Z') the user picks format and file in the export-format
// dialog, which proposes the remembered ones. True when the data were
// written or copied; every outcome is reported to the user.
bool GridStandardExport(const kib::GridTable& grid, QChar letter, const QString& file);

// The grid as it is shown (visible columns in display order, rows in view
// order, all of them). A null grid exports nothing.
bool GridStandardExport(kib::KibGrid* grid, QChar letter, const QString& file);
