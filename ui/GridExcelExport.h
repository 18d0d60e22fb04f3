#pragma once
// The Excel export of a window's grid into a fixed file of the temporary
// folder: the overwrite question, the workbook, then the window's own
// closing message (or the reason it failed). Excel is not opened.

#include <QString>

#include "platform/GridTable.h"

// `file` without extension gets ".xlsx"; ".xls" becomes ".xlsx". The message
// after writing is `titel` + "\rDaten wurden nach\r" + file + "\rexportiert!\rMS-Excel - Format".
// True when written.
bool GridExcelExport(const kib::GridTable& grid, const QString& file, const QString& titel);
// The same without the closing message, for windows that give their own:
// `written` gets the full name of the file written.
bool GridExcelWrite(const kib::GridTable& grid, const QString& file, QString& written);

class QWidget;

// Printing a window's grid: the print settings, then the print preview of
// the grid as a table page titled `titel`. Nothing when the settings are
// cancelled; true when the settings were confirmed.
bool GridDrucken(const kib::GridTable& grid, const QString& titel, QWidget* parent);
