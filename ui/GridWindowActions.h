#pragma once
// What the windows built around one editing grid share (the class-wish
// entry, the pupil-course matrix, later the lesson matrix): export, print
// and Excel export of the grid as shown, the colour mode of the course
// cells with its pop-up menu, the question before unsaved changes are
// dropped, and the question while a row of the grid's dataset is being
// edited. The windows create their own actions and call these bodies.

#include <QList>
#include <QString>
#include <functional>

class QAction;
class QWidget;
namespace kib {
class Dataset;
class KibGrid;
}  // namespace kib

// "Export": the standard export with the format chosen in the export dialog.
void GridWindowExport(kib::KibGrid* grid);
// "Drucken": print settings, then the preview, under `title`.
void GridWindowPrint(kib::KibGrid* grid, const QString& title, QWidget* parent);
// "Excel": the grid into the temporary folder's `fileName` (without ".xls"),
// sheet `sheet`.
void GridWindowExcel(kib::KibGrid* grid, const QString& fileName, const QString& sheet);

// Sets colour mode `mode` (0 fill state, 1 course colour, 2 none) and
// repaints `grids`.
void SetGridColourMode(int mode, const QList<kib::KibGrid*>& grids);
// The hint of a colour action: "Farbauswahl: " and the current mode.
void ShowColourModeHint(QAction* action);
// "Farbwahl": the next colour mode (0 → 1 → 2 → 0), repainted, the message
// naming it, and the action's hint.
void NextGridColourMode(const QList<kib::KibGrid*>& grids, QAction* action);
// The colour pop-up menu on the cells of `grid`: the three modes, the
// current one ticked; a choice goes to `setMode`.
void InstallGridColourMenu(kib::KibGrid* grid, QWidget* owner, std::function<void(int mode)> setMode);

// Before a window drops changes: true when nothing changed or the user
// answers "Ja" to "Dialog abbrechen - <what> NICHT speichern?".
bool ConfirmDropChanges(bool changed, const QString& what);

// A grid bound to a dataset that is edited row by row.
// Takes the text of the grid's open cell editor into its row.
void CommitCellEditor(kib::KibGrid* grid);
// Closes the grid's open cell editor without taking its text.
void CloseCellEditor(kib::KibGrid* grid);
// Whether the action must stop because a row is being edited: with `frage`
// the user chooses "Bearbeiten abbrechen und fortfahren" (cancelEdit, go on),
// "Daten speichern und fortfahren" (go on when saveEdit succeeds) or "Aktion
// abbrechen" (stop). Text still in an open cell editor counts as an edit.
bool RowEditStopsAction(kib::KibGrid* grid, const kib::Dataset& q, bool frage, const std::function<void()>& cancelEdit,
                        const std::function<bool()>& saveEdit);
