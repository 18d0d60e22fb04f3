#pragma once
// Access rights of the files Kibano writes. Files that hold secrets or
// personal data give other accounts no access:
//  - private: the per-user settings files and exports to the temporary
//    folder, for the signed-in account only (0600);
//  - shared: the files of the base folder that a group of staff accounts
//    works on together (Kibano.INI, planning databases, the change
//    protocol), for the owner and the owner's group (0660).
// Every writer of such a file takes the rights from here.

#include <QFileDevice>
#include <QString>

enum class TFileAccess { Private, Shared };

QFileDevice::Permissions FileAccessPermissions(TFileAccess access);
// Gives an existing file the rights; false when that failed.
bool ApplyFileAccess(const QString& file, TFileAccess access);
// Creates the file empty with the rights when it is missing (an existing
// file is left alone); false when it could not be created.
bool CreateFileWithAccess(const QString& file, TFileAccess access);
