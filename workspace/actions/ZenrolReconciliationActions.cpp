/*
 * Runs the Zenrol course reconciliation from the main window: after the edit and planning checks
 * it connects Zenrol if needed, shows the window, disconnects only a connection it opened itself,
 * then reloads course choices, lists and view.
 */
#include "workspace/actions/ZenrolReconciliationActions.h"

#include "core/base/Messages.h"
#include "core/state/KibDat.h"

using namespace Qt::StringLiterals;

void ZenrolAbgleich(const StartServices& dienste, ActionWindow& fenster) {
  if (fenster.IsEditMode(true)) return;
  // Planning data of the next school year have no Zenrol counterpart yet.
  if (KibDat.SchulDaten.PlanungsModus) {
    ShowTaskMessage(u"Im Planungsmodus ist der Zenrol-Abgleich nicht verfügbar!"_s, mtInformation, mbOK);
    return;
  }
  bool geoeffnet = false;
  if (!dienste.IsZenrolDBConnected()) {
    geoeffnet = dienste.OpenDBZenrol(false, true);
    if (!geoeffnet || !dienste.IsZenrolDBConnected()) return;
  }
  dienste.ZenrolAbgleich(fenster.Widget());
  if (geoeffnet) dienste.CloseZenrolDB();
  fenster.KursWahlenAktualisieren();
  fenster.InitListenUndAnsicht();
}
