/*
 * Bodies of the actions that grid windows share. Export, print and Excel each work on a fresh
 * snapshot of the grid. The colour mode lives in KibDat.Parameter.KursWahlenFarbModus, which is
 * set before the grids are repainted. The cell-editor helpers find the editor that holds the
 * focus, so RowEditStopsAction can take its text into the dataset before it checks the dataset's
 * state.
 */
#include "ui/GridWindowActions.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMetaObject>
#include <QTableView>

#include "core/base/FileUtils.h"
#include "core/base/Messages.h"
#include "core/planning/CourseFillState.h"
#include "core/state/KibDat.h"
#include "platform/Dataset.h"
#include "platform/KibGrid.h"
#include "ui/GridExcelExport.h"
#include "ui/GridExport.h"

using namespace Qt::Literals::StringLiterals;

void GridWindowExport(kib::KibGrid* grid) { GridStandardExport(grid, QLatin1Char(' '), QString()); }

void GridWindowPrint(kib::KibGrid* grid, const QString& title, QWidget* parent) {
  GridDrucken(grid->snapshot(), title, parent);
}

void GridWindowExcel(kib::KibGrid* grid, const QString& fileName, const QString& sheet) {
  // The ".xls" ending becomes ".xlsx" through the export's target naming.
  GridExcelExport(grid->snapshot(), GetProgramTempDir() + fileName + u".xls"_s, sheet);
}

void SetGridColourMode(int mode, const QList<kib::KibGrid*>& grids) {
  KibDat.Parameter.KursWahlenFarbModus = mode;
  for (kib::KibGrid* g : grids) g->refreshColors();
}

void NextGridColourMode(const QList<kib::KibGrid*>& grids, QAction* action) {
  SetGridColourMode((KibDat.Parameter.KursWahlenFarbModus + 1) % 3, grids);
  ShowTaskMessage(u"Aktuelle Einstellung für die Farbauswahl: \r\r"_s + GetKursWahlenFarbModusText(), mtInformation,
                  mbOK);
  ShowColourModeHint(action);
}

void ShowColourModeHint(QAction* action) {
  if (!action) return;
  action->setToolTip(u"Farbauswahl: "_s + GetKursWahlenFarbModusText());
  action->setStatusTip(action->toolTip());
}

void InstallGridColourMenu(kib::KibGrid* grid, QWidget* owner, std::function<void(int mode)> setMode) {
  QTableView* view = grid->view();
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu is built anew at each request, so the tick follows the current parameter. A choice
  // only calls setMode, which leaves setting the mode and repainting to the caller.
  QObject::connect(view, &QWidget::customContextMenuRequested, owner, [view, owner, setMode](const QPoint& p) {
    QMenu menu(owner);
    for (int m = 0; m < 3; ++m) {
      QAction* a = menu.addAction(GetKursWahlenFarbModusText(m), owner, [setMode, m] { setMode(m); });
      a->setCheckable(true);
      a->setChecked(KibDat.Parameter.KursWahlenFarbModus == m);
    }
    menu.exec(view->viewport()->mapToGlobal(p));
  });
}

bool ConfirmDropChanges(bool changed, const QString& what) {
  if (!changed) return true;
  // "No" and "Cancel" both give false and keep the changes.
  return ShowTaskMessage(u"Dialog abbrechen - "_s + what + u" NICHT speichern?"_s, mtConfirmation,
                         mbYes | mbNo | mbCancel) == mrYes;
}

namespace {

// Walks up from the focus widget to the child placed directly on the view's viewport, where the
// view puts its cell editors; null when the focus is outside the grid.
QWidget* OpenCellEditor(kib::KibGrid* grid) {
  QTableView* v = grid->view();
  QWidget* editor = QApplication::focusWidget();
  while (editor && editor->parentWidget() != v->viewport()) editor = editor->parentWidget();
  return editor;
}

}  // namespace

void CommitCellEditor(kib::KibGrid* grid) {
  // commitData and closeEditor are protected slots of the view, so they are reached by name
  // through the meta-object.
  if (QWidget* editor = OpenCellEditor(grid))
    QMetaObject::invokeMethod(grid->view(), "commitData", Q_ARG(QWidget*, editor));
}

void CloseCellEditor(kib::KibGrid* grid) {
  if (QWidget* editor = OpenCellEditor(grid))
    QMetaObject::invokeMethod(grid->view(), "closeEditor", Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

bool RowEditStopsAction(kib::KibGrid* grid, const kib::Dataset& q, bool frage, const std::function<void()>& cancelEdit,
                        const std::function<bool()>& saveEdit) {
  // Committing first puts pending cell text into the dataset, so the state check below sees it as
  // an edit.
  CommitCellEditor(grid);
  if (q.state() != kib::Dataset::dsEdit && q.state() != kib::Dataset::dsInsert) return false;
  if (!frage) return true;
  const int r = ShowTaskDialogButtons(
      QStringLiteral("Kibano"), QStringLiteral("Der Datensatz wird zurzeit bearbeitet"),
      QString::fromUtf8("Bitte wählen!"), mtConfirmation,
      QStringLiteral("Bearbeiten abbrechen und fortfahren,Daten speichern und fortfahren,Aktion abbrechen"), 0, 0, 0);
  // 100 cancels the edit and goes on; 101 goes on only when saveEdit returns true; any other
  // answer stops the action.
  if (r == 100) {
    cancelEdit();
    return false;
  }
  if (r == 101) return !saveEdit();
  return true;
}
