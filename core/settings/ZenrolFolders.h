#pragma once
// Where the Zenrol installation is: the registered Zenrol program folder of a
// normal installation, or the Zenrolzentral folder that Kibano itself was
// installed into (recognised by its files). Every folder returned ends with
// "/"; an empty text means unknown.

#include <QString>

// Registry key (current user) and value that hold the Zenrol program folder.
inline constexpr const char* kZenrolRegistryKey = "Software\\Zenrol2000";
inline constexpr const char* kZenrolRegistryValue = "Programmverzeichnis";

// In central mode the remembered Zenrolzentral folder. Otherwise the
// registered program folder, or, when none is registered, the installation
// setting ZenrolDir.
QString GetZenrolDir();
// GetZenrolDir() + "UDL/" or "DB/" when that folder exists, else empty.
QString GetZenrolUDLDir();
QString GetZenrolDBDir();

// Whether the folder (passed with its final "/") holds a Zenrolzentral
// installation: "ZENROLZentral.exe" or "ZenrolExtMod.exe" together with
// "ZENROLUAzentral.dll", names compared without regard to case. A positive
// answer remembers the folder, unchanged, in ZentralVerzeichnis.
bool IsZenrolzentralDir(const QString& folder);
