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

// The window's own closing message of an Excel export: a task dialog with
// title, instruction and content, and a change-protocol line when not
// empty. "%1" in instruction and protocol line stands for the file written.
struct ExcelExportMessage {
  QString Titel{};
  QString Anweisung{};
  QString Inhalt{};
  QString Protokoll{};
};
bool GridExcelExport(const kib::GridTable& grid, const QString& file, const ExcelExportMessage& meldung);

class QWidget;

// Printing a window's grid: the print settings, then the print preview of
// the grid as a table page titled `titel`. Nothing when the settings are
// cancelled; true when they were confirmed.
bool GridDrucken(const kib::GridTable& grid, const QString& titel, QWidget* parent);
