#pragma once
// "Optimierung" (Ctrl+O): the optimisation window on the working set of the
// course profile, then the main window's lists and choices anew.

#include <functional>

#include "workspace/actions/ActionWindow.h"

// Without wish mode the message box "Klassenwünsche eingeben"; otherwise,
// outside an edit and only with choices in the course-choice query and
// courses, `zeigen` (by default the optimisation window with the main
// window's status texts), then InitListenUndAnsicht and KursWahlenNeuLaden.
// True when the window was shown.
bool KursOptimierung(ActionWindow& fenster, const std::function<void()>& zeigen = {});
