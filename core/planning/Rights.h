#pragma once
// Who is signed in and what the signed-in user (KibDat.BenutzerDaten) may
// do; the Zenrol privilege codes of a user; and the guard that keeps the
// planning data of one school away from another school's Zenrol database.
//
// The tests with a message argument show the refusal when asked to.

#include <QString>

#include "core/state/KibRecords.h"

// Login name of the signed-in user; empty with nobody signed in.
QString GetLoginName();
bool IsAngemeldet();

// Empties every field of a user record.
void ClearBenutzerdaten(tBenutzerdaten& benutzer);

bool IsKibAdmin(bool message = false);
bool IsZenrolAdmin(bool message = false);
bool IsKibOderZenrolAdmin(bool message = false);
// The same question about any user record, without message.
bool IsKibOderZenrolAdmin(const tBenutzerdaten& user);
// May plan the teaching assignment (Zenrol group "Kibano-UV" or an internal
// user with that right).
bool IsUVBerechtigt(bool message = false);

// "KibAdmin" or one of the three internal users of the global settings,
// compared case-insensitively. An empty login is never an internal user:
// an unused internal-user slot has an empty name and is nobody.
bool IsInternerBenutzer(const QString& login);

// Grade rights of the signed-in user.
// Right 21 (read performance data) held by a user who is no administrator.
bool HatLDSehenRechtOhneAdmin();
// Whether the grade column may be shown: administrators and users with
// right 21 only. The main window asks this one.
bool HatLDSehenRechtOderAdmin();
// Right 23 (change all performance data) or an administrator: editing the
// grade column and deleting all grades.
bool HatLDAlleAendernRechtOderAdmin();

// The planning data belong to the school of the open Zenrol database (or to
// no school yet: owner number 0 or less). Otherwise shows the two numbers.
bool CheckSchulNrGleich();
// The same, but offers to hand the planning data over to the Zenrol
// database's school; Yes clears the planning owner number (-1).
bool CheckSchulNrGleichOderWechseln();

// --- Zenrol privilege codes ----------------------------------------------
// A privileges text (column US_Privileges) lists codes such as "11;12;21;".
// The separator is detected from the text (";", ",", "|" or TAB); items are
// compared whole and trimmed, so "123;" grants neither 12 nor 23.
bool IsZenrolRechtItem(const QString& item, const QString& privileges);

// Data areas and actions of HasZenrolRecht.
enum : int { zrLehrerdaten = 0, zrSchuelerdaten = 1, zrLeistungsdaten = 2 };
// area 2: action 0 -> 21, 1 -> 22, 4 -> 23; area 0: actions 0-4 -> 91-95;
// area 1: actions 0-2 -> 11-13. Anything else is no right.
bool HasZenrolRecht(int area, int action, const QString& privileges);

// "Schülerdaten — sehen" for 11 and so on; empty for a code the program
// does not know.
QString ZenrolRechtText(int code);
// "Benutzerrechte:" (bold on request) followed by the text of every known
// code the user holds, in ascending order, joined by the separator; empty
// for empty privileges.
QString GetBenutzerrechteText(const QString& privileges, const QString& separator, bool bold);

// --- sign-in -----------------------------------------------------------------
// IsInternerBenutzer over the given administration data.
bool IsInternerBenutzer(const tAdmindaten& admin, const QString& login);
// CheckSchulNrGleich for the planning owner number a and the Zenrol one b.
bool CheckSchulNrGleich(int a, int b);
