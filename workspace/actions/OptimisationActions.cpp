/*
 * Shows the course optimisation and then reloads the main window's lists and course choices. It
 * refuses with a message when the profile's wish mode is off, and silently during an edit or when
 * the data module, the course choices or the course data are missing.
 */
#include "workspace/actions/OptimisationActions.h"

#include "core/base/Messages.h"
#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "core/store/DataModule.h"
#include "optimisation/gui/OptimisationWindow.h"
#include "workspace/StatusBarInfo.h"

using namespace Qt::Literals::StringLiterals;

bool KursOptimierung(ActionWindow& fenster, const std::function<void()>& zeigen) {
  if (!KibDat.KursProfil.WunschModus) {
    ShowTaskDialog(u"Klassenwünsche eingeben"_s, QString(),
                   u"Für dieses Kursprofil wurde die Berücksichtigung von Schülerwünschen deaktiviert."_s, mtCustom,
                   mbOK);
    return false;
  }
  if (fenster.IsEditMode(true)) return false;
  if (!DMKib || DMKib->qryKursWahlen.isEmpty() || KibDat.dicKursDaten.isEmpty()) return false;
  // A given callback replaces the default window, so the caller decides how the window is shown.
  if (zeigen)
    zeigen();
  else
    ShowOptimierung([](QStatusBar* bar) { SetStatusBarInfo(bar); });
  // The lists and the grids load anew from the file.
  TKibWarten warten;
  fenster.InitListenUndAnsicht();
  fenster.KursWahlenNeuLaden();
  return true;
}
