#pragma once
// Sign-in through the Zenrolzentral interface library. In the central
// edition Kibano does not know the connection strings itself: the library
// "ZenrolUAzentral.dll" in the Zenrol program folder checks school number,
// user name and password and hands back the connection strings of both
// databases, the owner school number, the Zenrol folders and the user's
// name and privileges. The C interface is in ZenrolUAApi.h.
//
// The library is loaded for one sign-in only and unloaded afterwards. It is
// loaded by absolute path only, and only when no other user can change it:
// the file must belong to root or to the user running Kibano and must not
// be writable by group or others.

#include <QString>

#include "core/state/KibRecords.h"

// File name of the library in the Zenrol program folder.
inline constexpr const char* kZenrolUADateiname = "ZenrolUAzentral.dll";

// The library path of the last sign-in (unit state).
QString ZenrolUAPfad();
// Sets the library path (absolute; tests use it directly).
void SetZenrolUAPfad(const QString& path);

// Checks the stored path, loads the library and calls ZenrolUA_Init. True
// when both succeed. `reason` gets the cause when the file itself is
// refused or cannot be loaded (empty when only the initialisation failed).
bool LoadZenrolUA(QString* reason = nullptr);
// Unloads the library if it is loaded.
void UnloadZenrolUA();
bool IsZenrolUALoaded();

// ZenrolUA_CheckLoginParams with the three texts; 0 when the library is not
// loaded or the export is missing.
int CallZenrolUACheckLogin(const QString& schulNr, const QString& user, const QString& password);
// An export without arguments returning an integer; -1 when the library is
// not loaded or the export is missing.
int CallZenrolUAInt(const char* exportName);
// An export without arguments returning a text; empty when the library is
// not loaded or the export is missing.
QString CallZenrolUAStr(const char* exportName);

// The sign-in with the school number, user name and password stored in
// access.ZentralUser. Fills CS, Intern_CS, SchulNrEigner, ZenrolDir,
// GroupDir, PrivateDir, KeytabsDir, ZentralUser.B_Name, B_Privileges and
// SchulNr; on failure the reason is in access.Fehler. Shows no message.
bool LoginZenrolZentral(tZenrolZugriff& access);

// Why a library file may not be loaded (empty when it may): it must be a
// regular file owned by root or the current user and not writable by group
// or others.
QString CheckZenrolUAFile(const QString& path);
