#pragma once
// Connection strings of the Zenrol access and what they become on this
// platform.
//
// The program keeps the strings of the old data-access layer ("Provider=...;
// Data Source=...;User ID=...;Password=...;"): they are built by the access
// rules, stored in the access record and seen by the status bar and tests.
// To connect, such a string is translated into a target: a database file
// opened directly (its header decides: SQLite is opened, an Access file is
// refused) or an ODBC connection string for unixODBC.
//
// A connection string may carry a password. It is never shown or logged as
// it is: MaskConnectionString and MaskSecrets take the passwords out.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kib {

// One "key=value" item; the value without its quotes or braces.
struct ConnectionItem {
  QString key;
  QString value;
};

// Items of "key=value;key=value" (OLE DB or ODBC style). Keys and values are
// trimmed; a value may be enclosed in "..." or '...' (the quote doubled
// inside) or in {...} ("}}" inside) and may then hold ";". Empty items and
// items without "=" are skipped.
QList<ConnectionItem> ParseConnectionString(const QString& cs);
// The value of the last item with that key (case-insensitive); empty if none.
QString ConnectionValue(const QList<ConnectionItem>& items, const QString& key);
bool HasConnectionKey(const QList<ConnectionItem>& items, const QString& key);

// Whether the key names a password (Password, PWD, Jet OLEDB:Database
// Password, ...).
bool IsPasswordKey(const QString& key);

// The connection string with the value of every password item replaced by
// "***", also inside a nested string (Extended Properties="...;PWD=...").
// Each non-empty text of `secrets` is also masked where it follows a "=":
// a password holding ";" breaks the items apart, but is still caught.
QString MaskConnectionString(const QString& cs, const QStringList& secrets = {});
// Any text (e.g. a driver's error message) with every occurrence of the
// secrets replaced by "***". Secrets shorter than three characters are left
// alone, since replacing them would garble every message.
QString MaskSecrets(const QString& text, const QStringList& secrets);

// An ODBC attribute value as it can be put into a connection string: as it
// is when it holds nothing special, otherwise in braces with "}" doubled.
QString OdbcValue(const QString& value);
// Always in braces ("}" doubled): for passwords.
QString OdbcBraced(const QString& value);
// A value as it can be put into a connection string of the program
// ("User ID=...;Password=...;"): as it is when it holds nothing special,
// otherwise in double quotes with '"' doubled, so that it reads back as
// one value and never adds items of its own.
QString OleDbValue(const QString& value);

// Kind of a file by its first bytes.
enum class DatabaseFileKind { Missing, SQLite, Access, Unknown };
DatabaseFileKind DetectDatabaseFileKind(const QString& file);

// Where a connection goes.
struct ZenrolTarget {
  enum class Kind { File, Odbc };
  Kind kind = Kind::File;
  QString file;  // Kind::File: the database file
  bool readOnly = false;
  bool exclusive = false;
  QString odbc;         // Kind::Odbc: the ODBC connection string (holds the password)
  QStringList secrets;  // passwords in `odbc`, for masking error texts
};

// Database user for a server connection. Unset: the user items of the
// connection string itself count.
struct ZenrolCredentials {
  QString user;
  QString password;
};

// Names of the ODBC drivers registered with unixODBC (odbcinst.ini).
QStringList RegisteredOdbcDrivers();

// Translates a connection string of the program:
// - Jet/ACE providers, an ".mdb" data source, a data source that is an
//   existing database file, or a string with a data source and neither
//   provider nor ODBC items: the file (Mode "Read" without "Write" opens it
//   read-only, "Share Deny Read"/"Share Exclusive" exclusively);
// - MSDASQL: its ODBC items pass through (Data Source becomes DSN, Initial
//   Catalog Database, Extended Properties are unpacked), OLE DB-only items
//   are dropped;
// - SQLOLEDB, SQLNCLI*, MSOLEDBSQL*: "Driver={<sqlServerDriver>};Server=
//   <Data Source>;Database=<Initial Catalog>", the driver named in
//   kibano.conf when `sqlServerDriver` is empty;
// - no provider but DSN/Driver items: an ODBC string, passed through.
// User and password come from `credentials` when given, else from the
// string's own User ID/UID and Password/PWD items; they end up as
// UID=...;PWD={...}.
// Nothing in the string may make the driver manager or a driver load code
// or touch files: only the OLE DB items of the provider and the ODBC keys
// for server, port, database, user, password, encryption and time limits
// are taken, a driver only by the name unixODBC has it registered under
// (never a path); every other key (LoadExt, Setup, FileDSN, SaveFile,
// DMEnvAttr, ...) is refused with its name, also inside Extended
// Properties.
// Throws SqlError with a German reason for such a key, an unknown provider
// or driver, the Windows sign-in (Integrated Security), a user name the
// drivers cannot pass on, or a string that names no database.
ZenrolTarget TranslateConnectionString(const QString& cs,
                                       const std::optional<ZenrolCredentials>& credentials = std::nullopt,
                                       const QString& sqlServerDriver = QString());

}  // namespace kib
