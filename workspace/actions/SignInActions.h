#pragma once
// Signing in: the sign-in dialog of the start and of "Benutzer anmelden", and
// the deferred check of a Zenrol user.

#include "workspace/actions/ActionWindow.h"
#include "workspace/start/StartServices.h"

// Clears the signed-in user and shows the sign-in dialog; with
// anBenutzerAnpassen the new user's settings go into the window.
// The administrator's start password is published, so an administrator
// signed in while it is still the stored one gets no rights until a new
// password is set: the access dialog with the administrator's part comes
// first (RequireNewAdminPassword), and without a new password the sign-in
// fails and nobody stays signed in. `accessDialogShown` (when given) tells
// whether that dialog was shown.
bool LoginBenutzer(const StartServices& dienste, ActionWindow& fenster, bool kibAdminOnly, bool anBenutzerAnpassen,
                   bool* accessDialogShown = nullptr);

// The part of LoginBenutzer after the dialog: true when the signed-in user
// is no administrator or the stored administrator password is no longer
// the start password, after the access dialog when it was due
// (`accessDialogShown` then set).
bool RequireNewAdminPassword(const StartServices& dienste, bool* accessDialogShown = nullptr);

// The deferred Zenrol-user check: every new sign-in that is again deferred
// is checked again. False when the program ends.
bool PruefeZenrolBenutzer(const StartServices& dienste, ActionWindow& fenster);

// "Benutzer anmelden": stores the current user's settings and signs in anew;
// a cancelled sign-in ends the program. The new user keeps the open file's
// period, needs a profile meant for them (else the program ends) and gets
// their own rights, visible columns and ribbon.
void BenutzerAnmelden(const StartServices& dienste, ActionWindow& fenster);
