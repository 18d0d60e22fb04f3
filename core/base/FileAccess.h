#pragma once
// Access rights of the files Kibano writes. Files that hold secrets or
// personal data give other accounts no access:
//  - private: the per-user settings files and exports to the temporary
//    folder, for the signed-in account only (0600);
//  - shared: the files of the base folder that a group of staff accounts
//    works on together (Kibano.INI, planning databases, the change
//    protocol), for the owner and the owner's group (0660).
// Every writer of such a file takes the rights from here. The data folders
// Kibano makes are open to the owner's group (0770) and pass their group on
// to what is made in them (set-group-ID), so that a second staff account of
// the group can open the files of a shared base folder.

#include <QFileDevice>
#include <QString>

enum class TFileAccess { Private, Shared };

QFileDevice::Permissions FileAccessPermissions(TFileAccess access);
// Gives an existing file the rights; false when that failed.
bool ApplyFileAccess(const QString& file, TFileAccess access);
// Creates the file empty with the rights when it is missing (an existing
// file is left alone); false when it could not be created.
bool CreateFileWithAccess(const QString& file, TFileAccess access);

// The rights of a file Kibano writes at `file`: private in a temporary
// folder (the system's or the program's), shared everywhere else.
TFileAccess FileAccessFor(const QString& file);

// Makes the data folder and any missing folder above it, each 0770 with the
// set-group-ID bit; folders that exist are left alone. False when a folder
// could not be made.
bool CreateDataFolder(const QString& folder);
