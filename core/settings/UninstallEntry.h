#pragma once
// The uninstall entry of the installation in the registry stand-in. When an
// update was installed into another folder than the first installation,
// the entry is pointed at the folder the program now runs from, so that
// uninstalling removes the right one.

#include <QString>

// "Software\Microsoft\Windows\Currentversion\Uninstall\" + the setup's
// application id.
QString UninstallKey(const QString& appId);

// "InstallLocation" of the key with a final "/"; false (folder empty) when
// the value is missing or empty.
bool GetUninstallLocation(const QString& key, QString& folder);

// Writes the folder into "InstallLocation" and "Inno Setup: App Path" of
// the key; a key that does not exist is left alone. False when nothing
// was written.
bool SetUninstallLocation(const QString& key, const QString& folder);

// When the current working folder holds the program file and differs
// (exact text) from the registered folder: a warning names both folders,
// then both values get the current folder. Nothing happens without an entry.
void CheckInstallDirChanged(const QString& appId, const QString& programFile);
