#pragma once
// A base folder for the demo: the folder tree of the program, the global
// settings with a configured access to the demo school's Zenrol database
// (authorised for its owner number), the demo user's settings with the
// learning period and a course profile, a profile file, the planning-
// database template and the planning file of the current learning period
// filled from the demo school. A newcomer starts the program on it with the
// demo user's sign-in and reaches the main window without the first-run
// guide.
//
// Demo data only: the demo user is a Zenrol user of the fictional school.
// The administrator "KibAdmin" keeps the start password, as on a fresh
// installation: a sign-in with it leads into the access dialog, where a
// password of one's own must be set before anything else.

#include <QString>

#include "tools/demoschool/DemoSchool.h"

namespace kib::demoschool {

// The demo user's sign-in (a Zenrol user of the demo school).
inline constexpr const char* kDemoLogin = "kibano";
inline constexpr const char* kDemoPasswort = "kibano";
// The course profile of the demo user.
inline constexpr const char* kDemoKursarten = "WP";

// Prepares `svFolder` + "Kibano/" for a start with "SV=" + svFolder, on the
// Zenrol database file `zenrolFile` of `school` (written by the caller).
// Files that exist already are kept, so a user's changes survive; the
// settings are written only when the global settings file is missing.
// False with the reason in `error`.
bool PrepareDemoBase(const QString& svFolder, const QString& zenrolFile, const School& school, QString* error);

}  // namespace kib::demoschool
