#pragma once
// The end of the main window once the user let it close: the
// teaching-assignment window closes through its own close first (its
// lesson dialog asks about unsaved changes, and its state reaches the
// settings), then the window state and the per-user settings are written
// and the containers emptied, so nothing reads them during the shutdown.

#include "workspace/actions/ActionWindow.h"

void HauptfensterBeenden(ActionWindow& fenster);
