#pragma once
// The two settings files, both sealed INI files (kib::KibIniFile) with the
// settings-file key GetCryptKey1():
//  - SVPath + "Kibano.INI", shared by everybody working with this base
//    folder: administrator and internal users, Zenrol access, school numbers,
//    planning mode, selectable course fields;
//  - IniPath + login name + "_Kib.INI", one per user: window geometry,
//    planning period, display and behaviour switches, colours, profile
//    defaults, report files.
//
// Passwords of the administrator and the internal users are kept as bcrypt
// hashes (PasswordHashes.h): a missing one is the hash of the start password
// KibConf().StartPasswort, and a value in clear text (never written by this
// program) is hashed on reading and written back as a hash. The Zenrol
// database password (DB-Passwort) is needed in clear for the connection; it
// stays in the sealed file only and never reaches a log or a message.
//
// A settings file that exists but cannot be read (held by another process
// through TFileUseLock, or not readable) is reported once; its values are
// not taken, and the file is not written again until a later read of it
// succeeded, so its settings are never replaced by defaults. A damaged file
// is reported, kept as "<name>.bad", and the read goes on as for a missing
// file.

#include <QString>

#include "core/settings/SettingsTable.h"
#include "core/state/KibDat.h"

// Every key of each file, in the order a new file holds them. Reading a
// file loops over its table and then applies the rules of the file (the
// start password for an empty one, windows kept on the desktop, row colours
// that are never black); writing loops over it alone.
const SettingTable<tKibDat>& KibanoIniSettings();
const SettingTable<tKibDat>& BenutzerIniSettings();

QString KibanoIniFileName(const tKibDat& dat);
// Empty when the login name could lead out of the Ini folder.
QString BenutzerIniFileName(const tKibDat& dat);

// A login name becomes part of a file name: it must not contain a path
// separator or start with ".".
bool IsSafeLoginFileName(const QString& login);

// Reads the global file. isNew: the file did not exist (or was damaged and
// has been set aside), so the first-run set-up is due. False when the file
// exists but could not be read; dat keeps its values then.
bool ReadKibanoIni(tKibDat& dat, bool& isNew);
// Writes every key of the global file. False (and nothing written) when the
// last read of the file failed, the file is in use, or writing failed.
bool WriteKibanoIni(const tKibDat& dat);

// Reads the per-user file of the signed-in user, or fileName when that is
// not empty. False when it was not read (folder missing, name refused, in
// use, unreadable).
bool ReadBenutzerIni(tKibDat& dat, const QString& fileName = QString());
// Writes the per-user file (and first the global file for an
// administrator). Nothing with nobody signed in.
bool WriteBenutzerIni(const tKibDat& dat);
// Gives every per-user setting its default.
void ReadBenutzerIniDefaults(tKibDat& dat);
