#pragma once
// "Unterrichtsverteilung" (Ctrl+U): the teaching-assignment window beside
// the main window, for users with the teaching-assignment right while
// Zenrol is reachable.

#include "workspace/actions/ActionWindow.h"

// Refused without Zenrol and without the right (each with its message);
// otherwise the main window goes to the back and the window opens (an open
// one comes to the front). True when the window was shown.
bool UnterrichtsVerteilung(ActionWindow& fenster);
