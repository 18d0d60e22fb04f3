#pragma once
// The course profile: "Kursprofil festlegen" (administrators), "Kursprofil
// wählen", and the start's step that requires a profile, and the settings
// dialog ("Einstellungen").

#include "workspace/actions/ActionWindow.h"
#include "workspace/start/StartServices.h"

// True while a profile dialog of these actions is open (the actions do not
// open a second one).
bool KursprofilWahlLaeuft();

void KursprofilFestlegen(const StartServices& dienste, ActionWindow& fenster);
void KursprofilWaehlen(const StartServices& dienste, ActionWindow& fenster);

// A signed-in user works with a profile: without one, administrators define
// it and other users choose one. False when there is still none.
bool KursprofilErzwingen(const StartServices& dienste, ActionWindow& fenster);

// "Einstellungen": the settings dialog; a saved change goes into the window.
void Einstellungen(ActionWindow& fenster);
