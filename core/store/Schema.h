#pragma once
// The structure of a planning database and the pieces every connection to
// one needs: the schema script (core/store/schema.sql, compiled in), the empty
// template built from it, the list of its tables, the SQL functions Kibano
// registers, and the school year and learning period that a planning file
// carries in its name.

#include <QString>
#include <QStringList>

namespace kib {
class SqlDb;
}

// The schema script as it is in core/store/schema.sql.
QString KibDBSchemaSql();

// Writes the empty template: every table of the schema, no rows, not
// encrypted (a planning file is encrypted when it is first opened). The
// file is written beside its target and renamed into place, so an existing
// template is replaced only by a complete one. Throws kib::SqlError.
void CreateKibDBVorlage(const QString& file);

// Tables of the schema as it spells them, sorted case-insensitively. SQL
// that names a table takes the name only from this list.
const QStringList& KibDBSchemaTabellen();
// The schema's spelling of `name` (compared case-insensitively); empty when
// the schema has no such table.
QString KibDBSchemaTabelle(const QString& name);

// Registers "UCase" (upper case per character, umlauts included, as
// UpperStr does; NULL stays NULL) on an open connection.
void RegisterKibSqlFunctions(kib::SqlDb& db);

// School year and learning period from a planning file's name (folder left
// out): the year is the text between the first "_" and the next "_", the
// period the text between that year + "_" and the next ".". True, with both
// texts set, only for a period 1-4 and a year 2001-2099.
bool KibDBLernabschnittAusDateiname(const QString& file, QString& jahr, QString& abschnitt);

// "text%" for LIKE with "\" as escape character: "%" and "_" typed by the
// user match themselves.
QString LikePrefixPattern(const QString& text);
