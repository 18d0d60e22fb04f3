#pragma once
// Output of the demo school: a plain SQLite file (through Kibano's own
// SQLCipher layer, without a key) and a SQL script for PostgreSQL, both from
// the schema scripts tools/zenrol_schema.sql and tools/zenrol_intern_schema.sql,
// which are compiled in.

#include "tools/demoschool/DemoSchool.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace kib::demoschool {

// The schema as the script holds it: SchuelerLeistungsdaten.ID numbered by
// the database, Users with US_PasswordHash.
QString ZenrolSchemaSql();
// The schema for the variants of `options` (performanceIdsAutoNumbered,
// legacyPasswords); the rows of Generate(options) fit it.
QString ZenrolSchemaSql(const Size& options);
QString ZenrolInternSchemaSql();

// Creates `file` anew (an existing file is replaced only once the new one is
// complete) with the schema script and every row, inserted with bound
// parameters in one transaction. False and an error text on failure; the
// old file is then left as it was.
bool WriteSqliteFile(const QString& file, const QString& schemaSql, const std::vector<Table>& tables, QString* error);

// A script that `psql -v ON_ERROR_STOP=1 -f <script>` loads into an empty
// PostgreSQL database in one transaction: the schema (BLOB written as
// BYTEA, every INTEGER PRIMARY KEY column as an identity column, which
// numbers like SQLite's row id) and multi-row INSERTs; the identities then
// continue after the largest ID. `title` goes into the header comment.
QByteArray PostgresScript(const QString& title, const QString& schemaSql, const std::vector<Table>& tables);

// One value as a PostgreSQL literal (standard_conforming_strings on):
// NULL, integers, shortest round-trip reals, '...' texts with quotes doubled
// (E'...' with backslash escapes when the text holds a backslash or a
// control character) and '\x...'::bytea for binary data.
QString PostgresLiteral(const Value& v);

}  // namespace kib::demoschool
