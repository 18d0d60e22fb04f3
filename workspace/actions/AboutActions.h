#pragma once
// The about box ("Informationen", Alt+F1) and the update check without the
// box ("Update ?").

#include "workspace/actions/ActionWindow.h"

// The about box, modal. Its update is refused while the user keeps editing
// a course-choice row: the update ends the program.
void ModulInfo(ActionWindow& fenster);

// The update of the about box without showing the box; a note when no
// update is offered to this installation.
void ModulUpdateCheck(ActionWindow& fenster);
