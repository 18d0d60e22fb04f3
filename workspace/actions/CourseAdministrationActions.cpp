/*
 * Opens the course administration (or the injected replacement), then rebuilds lists and view and
 * either reloads or only refreshes the course-choice grid.
 */
#include "workspace/actions/CourseAdministrationActions.h"

#include "workspace/dialogs/CourseAdministration.h"

void KursVerwaltung(ActionWindow& fenster, const std::function<void()>& gridAktualisieren,
                    const std::function<bool()>& verwaltung) {
  if (fenster.IsEditMode(true)) return;
  const bool reOpenDB = verwaltung ? verwaltung() : ShowKursVerwaltung(fenster.Widget());
  fenster.InitListenUndAnsicht();
  if (reOpenDB)
    fenster.KursWahlenNeuLaden();
  else if (gridAktualisieren)
    gridAktualisieren();
}
