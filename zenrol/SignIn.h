#pragma once
// The sign-in check behind the login dialog: the program administrator
// "KibAdmin", the three internal users of the global settings, or a Zenrol
// user of the groups "Kibano" and "Kibano-UV". While the Zenrol database is
// not open yet, a Zenrol user is admitted for now and checked again by the
// start-up (tKibDat::CheckZenrolUser).
//
// Stored passwords are bcrypt hashes, compared in constant time; the typed
// password stays in memory (B_PW) and reaches no file, log or message.

#include <QString>

#include "core/state/KibDat.h"

// Result codes of CheckAnmeldung beside those of CheckZenrolBenutzer.
enum : int {
  anmKibAdminPasswortFalsch = -9,
  anmKeineAdminRechte = -8,  // Zenrol-admin sign-in of a user who is no Zenrol administrator
  anmKeinBenutzername = -7,
  // An internal user whose password is still the published start password:
  // the administrator has not set the user up yet.
  anmNichtEingerichtet = -11,
};

// Checks login and password (both as typed, trimmed by the caller) and
// fills kd.BenutzerDaten on success. 0 = signed in. asKibAdmin: only the
// program administrator may sign in (the dialog fixes the login);
// asZenrolAdmin: only a Zenrol administrator.
int CheckAnmeldung(tKibDat& kd, const QString& login, const QString& password, bool asKibAdmin, bool asZenrolAdmin);

// Instruction and content of the login dialog's message for a failure code;
// false for a code without a text of its own.
bool AnmeldeFehlerText(int code, QString& instruction, QString& content);

// The check that CheckAnmeldung postponed, once the Zenrol database is open:
// CheckZenrolBenutzer with the remembered login and password. 0 clears
// kd.CheckZenrolUser; nothing to do (flag not set) also gives 0.
int CheckDeferredZenrolUser(tKibDat& kd);
