/*
 * Connects the course-choice filter dialog to the grid: the target's callbacks set or clear the
 * grid's filter, and the dialog is refused in edit mode.
 */
#include "workspace/actions/FilterActions.h"

#include "core/state/KibDat.h"
#include "workspace/grids/CourseChoiceGrid.h"

CourseChoiceFilterTarget KWFilterZielFuer(TKursWahlenGrid& grid) {
  CourseChoiceFilterTarget ziel;
  ziel.Anwenden = [&grid](const TKWBedingung& b) { grid.SetFilter(b); };
  ziel.Loeschen = [&grid] {
    grid.SetFilter(TKWBedingung());
    KibDat.KWFilter = TKWFilter();
  };
  return ziel;
}

void KWFilterDialogAufrufen(ActionWindow& fenster, const CourseChoiceFilterTarget& ziel) {
  if (fenster.IsEditMode(true)) return;
  ShowKWFilter(KibDat.KWFilter, ziel, fenster.Widget());
}
