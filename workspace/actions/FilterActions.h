#pragma once
// "Filter": the course-choice filter dialog on KibDat.KWFilter, applied to
// the main window's course-choice grid.

#include "workspace/actions/ActionWindow.h"
#include "workspace/dialogs/CourseChoiceFilterDialog.h"

class TKursWahlenGrid;

// What the dialog does to the grid: a filter applied shows its condition
// and label; a filter removed leaves neither the grid nor KibDat.KWFilter
// with one.
CourseChoiceFilterTarget KWFilterZielFuer(TKursWahlenGrid& grid);

// Outside edit mode: the dialog on KibDat.KWFilter, which afterwards holds
// the filter last applied.
void KWFilterDialogAufrufen(ActionWindow& fenster, const CourseChoiceFilterTarget& ziel);
