#pragma once
// The two Zenrol connections: the school's Zenrol database (read and
// written) and the read-only Zenrol-intern database with the grade keys;
// their table-name lists; opening and closing them in the configured access
// mode; the status texts of the access and the checks whether an access is
// configured.
//
// Access modes and what they become here:
// - ztMDB: the configured file is opened directly; an SQLite file (whatever
//   its name, e.g. "zenrol.mdb") is used, an Access file is refused.
// - ztUDL: the provider line of the data-link file is the connection
//   string; it is translated into a database file or an ODBC connection
//   (ZenrolConnectionString.h).
// - ztZentral: the central interface library signs the user in and hands
//   back the connection strings (ZenrolUA.h).
// The connection strings kept in the access record (CS) are those of the
// old data-access layer; they may hold a password and are never shown
// unmasked (MaskConnectionString).

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "core/state/KibRecords.h"
#include "zenrol/ZenrolConnection.h"
#include "zenrol/ZenrolConnectionString.h"

// Table names of each database as it spells them, sorted case-insensitively.
// Filled by a successful open; kept when the connection is closed.
extern QStringList slZenrolTabellen;
extern QStringList slZenrolInternTabellen;

// Prepares the unit (both connections closed, lists empty). Calling it again
// keeps what exists.
void InitZenrolDBUtils();
// Closes both connections and empties the lists.
void DoneZenrolDBUtils();

// The open connection, or nullptr while it is closed.
kib::ZenrolConnection* conZenrol();
kib::ZenrolConnection* conZenrolIntern();

// Opens the Zenrol database in the access mode of the record; fills CS and
// IstMDBDatei (in central mode also the fields the central library reports).
// With `silent` the file and configuration messages are left out; a failure
// of the open itself is still reported.
bool OpenZenrolDB(tZenrolZugriff& access, bool silent);
// Opens the Zenrol-intern database from its file (read-only, exclusive) or,
// when `cs` is given, from that connection string.
// With `silent` nothing is shown: a missing file or a failed open only
// leaves a change-protocol row.
bool OpenZenrolInternDB(const QString& file, const QString& cs, bool silent = false);
void CloseZenrolDB();
void CloseZenrolInternDB();
bool IsZenrolDBConnected();
bool IsZenrolInternDBConnected();

// The text between "Data Source=" and the next ";" (case-sensitive) ends in
// ".mdb" in any case.
bool IsMDBConnectionString(const QString& cs);

// Status text of the access, e.g. "<B>Zenrol - Zugriff: </B><BR>Zenrol
// UDL-Datei: keine Datei gewählt".
QString GetZenrolZugriffText(const tZenrolZugriff& access, const QString& separator, bool bold);

// A data-link or database-file access whose file exists. show: a missing
// file is reported, by its name when one is configured.
bool CheckZenrolDBFile(const tZenrolZugriff& access, bool show);
// "Zenrol-Datenbank <file> nicht gefunden!"
QString ZenrolDateiFehltText(const QString& file);
// A central access with a school number of exactly six characters.
bool IsZenrolzentralConfigured(const tZenrolZugriff& access, bool show);
bool IsZenrolZugriffConfigured(const tZenrolZugriff& access);

// Opens a connection for a connection string of the program (test of the
// access dialog and the opening routines). Throws kib::SqlError with a
// German reason; its text never holds the password.
std::unique_ptr<kib::ZenrolConnection> OpenZenrolConnection(
    const QString& cs, const std::optional<kib::ZenrolCredentials>& credentials = std::nullopt);
// The same for a translated target.
std::unique_ptr<kib::ZenrolConnection> OpenZenrolTarget(const kib::ZenrolTarget& target);

// --- connection test ---------------------------------------------------------
// Opens the data-link or database-file access on a connection of its own
// and closes it again; the program's Zenrol connection, its table names and
// the active access record stay as they are. Failures are reported as by
// OpenZenrolDB. False for the central mode, which signs in elsewhere.
bool TestZenrolConnection(const tZenrolZugriff& access);
