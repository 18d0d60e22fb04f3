#pragma once
// "Zenrol": the course reconciliation window opened from the main window,
// with Zenrol opened for the time of the window when it was closed.

#include "workspace/actions/ActionWindow.h"
#include "workspace/start/StartServices.h"

// Outside edit mode and planning mode only. Opens Zenrol (with messages and
// the school-number check) when it is not connected, shows the window,
// closes Zenrol again when it was opened here, then refreshes the course
// choices on the current record and the lists and view.
void ZenrolAbgleich(const StartServices& dienste, ActionWindow& fenster);
