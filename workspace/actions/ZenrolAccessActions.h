#pragma once
// "Zenrol-Zugriff" and the internal check of the planning data that follows
// a master-data copy, with its protocol file and the text window on it.

#include "workspace/actions/ActionWindow.h"
#include "workspace/start/StartServices.h"

// The access dialog, then Zenrol opened anew; with an open planning file
// the master data are copied and checked. vomBenutzer: the user chose the
// action (not the start); the dialog then has the administrator and
// internal-user parts.
void ZenrolZugriff(const StartServices& dienste, ActionWindow& fenster, bool vomBenutzer);

// The internal check of the planning data; the report goes into
// "KursWahlenAbgleich.Txt" of the protocol folder, which the user may open.
// Only a check that ran and whose report was written is announced as done
// and noted in the change protocol.
void InternerDatenabgleich(const StartServices& dienste, ActionWindow& fenster);
