#pragma once
// Per-user registry values on a platform without a registry. A key path in
// the registry's spelling ("Software\Zenrol2000", "\" or "/" between the
// parts) names the native per-user settings store of the organisation after
// the leading "Software" part; deeper parts become groups in that store. On
// Linux the value "Software\Zenrol2000" / "Programmverzeichnis" lives in
// ~/.config/Zenrol2000.conf.

#include <QString>

namespace kib {

// Empty when the key path, the store or the value is missing; reading never
// creates anything.
QString ReadRegistryString(const QString& keyPath, const QString& valueName);

// Whether the key holds at least one value or subkey; never creates it.
bool RegistryKeyExists(const QString& keyPath);

// False when the key path names no organisation or the store cannot be
// written.
bool WriteRegistryString(const QString& keyPath, const QString& valueName, const QString& value);

// Keeps every store as "<folder>/<organisation>.conf" from now on, so that
// tests never read or write the user's real configuration; an empty folder
// returns to the native stores. Returns the previous folder.
QString SetRegistryRoot(const QString& folder);

}  // namespace kib
