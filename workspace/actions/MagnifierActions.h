#pragma once
// The pupil magnifier ("Schülerlupe", F9): opening it on the current
// course-choice row and closing it, with its action checked while it is
// open and the stored state that reopens it at the next start.

#include <QString>
#include <functional>

#include "workspace/actions/ActionWindow.h"

class QAction;

// The current course-choice row's pupil and subject; false without a row.
bool AktuellerSchueler(int& schuelerID, QString& fach);

// Opens the magnifier on the current row. `aktion` is checked while it is
// open; closed by its own frame, the action follows and the stored state
// is cleared unless `fensterSchliesst` (the window closes and keeps it).
void OeffneSchuelerLupe(QAction& aktion, const std::function<bool()>& fensterSchliesst);

// The magnifier's action: closes an open magnifier, else opens it on the
// current row (not while the user keeps editing a row).
void SchuelerLupeUmschalten(ActionWindow& fenster, QAction& aktion, const std::function<bool()>& fensterSchliesst);
