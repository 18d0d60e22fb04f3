#pragma once
// Every statement that Kibano sends to Zenrol goes through the routines of
// this unit: they spell table names as the open database does, add the
// owner-school condition in the central access mode, and report a database
// error once (dialog and change-protocol row).
//
// Values never become SQL text. A statement's WHERE part is Kibano's own
// text with "?" placeholders; the values travel in the parameter list, the
// owner school number included.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>

#include "core/store/DBErrorReport.h"
#include "core/store/RowReaders.h"
#include "platform/SqlDb.h"
#include "zenrol/ZenrolConnection.h"

// Cursor types of CreateZenrolQuery. Rows are always fetched whole, so the
// type only documents what the caller needs; every type can be re-read.
enum : int { zcStandard = 0, zcForwardOnly = 1, zcKeyset = 2, zcDynamic = 3, zcStatic = 4 };

// Decides whether a row of a query that was created with the profile filter
// is kept (the data module installs the course-profile test here).
using ZenrolRowFilter = std::function<bool(const kib::SqlRows& rows, int row)>;
void SetZenrolProfilFilter(ZenrolRowFilter filter);

// A query on the Zenrol (or Zenrol-intern) connection. The connection is
// looked up when the query is opened, so a query survives a re-open of the
// database.
class TZenrolQuery {
 public:
  enum class Target { Zenrol, ZenrolIntern };

  TZenrolQuery(Target target, int cursorType, bool profilFilter);

  Target target() const { return m_target; }
  int cursorType() const { return m_cursorType; }
  bool hasProfilFilter() const { return m_profilFilter; }

  // The statement as it was last set: one entry per part (statement, WHERE,
  // owner condition, ORDER), joined by nothing when sent.
  QStringList SQL;
  QVariantList Params;

  // Runs SQL with Params on the target connection; throws kib::SqlError
  // (also when the connection is not open).
  void open();
  void close();
  bool isActive() const { return m_active; }

  // The rows that passed the profile filter.
  const kib::SqlRows& rows() const { return m_rows; }
  int recordCount() const { return m_rows.size(); }
  bool isEmpty() const { return m_rows.isEmpty(); }

 private:
  Target m_target;
  int m_cursorType;
  bool m_profilFilter;
  bool m_active = false;
  kib::SqlRows m_rows;
};

std::unique_ptr<TZenrolQuery> CreateZenrolQuery(int cursorType = zcStandard, bool profilFilter = false);
std::unique_ptr<TZenrolQuery> CreateZenrolInternQuery(int cursorType = zcStandard);

// Builds and opens "sql where [owner] order". A WHERE part of exactly
// "sichtbar" stands for "WHERE Sichtbar = '+'". In the central access mode
// and with ownerFilter the rows are restricted to the owner school
// (ZenrolZugriffAktiv.SchulNrEigner, bound as an integer). `params` belong
// to "?" placeholders in sql and where, in that order; the ORDER part takes
// none. False without a message when the connection is closed; False after
// ShowDBError "Fehler bei Datenbankabfrage" when the statement fails.
bool OpenQryZenrol(const QString& sql, const QString& where, const QString& order, TZenrolQuery& query,
                   bool ownerFilter, const QVariantList& params = {});
// The same, but a failure shows nothing: it only writes the change-protocol
// row (for look-ups whose failure counts as "not found").
bool OpenQryZenrolQuiet(const QString& sql, const QString& where, const QString& order, TZenrolQuery& query,
                        bool ownerFilter, const QVariantList& params = {});
// The same on the Zenrol-intern database, never with an owner condition.
bool OpenQryZenrolIntern(const QString& sql, const QString& where, const QString& order, TZenrolQuery& query,
                         const QVariantList& params = {});

// The table name as the open database spells it; the name unchanged when
// the database does not list it.
QString GetZenrolTableName(const QString& name);
QString GetZenrolInternTableName(const QString& name);
// Case-insensitive search in a list sorted case-insensitively.
bool IsInSortedList(const QString& text, const QStringList& list);

// A plain SQL identifier (letters, digits, "_", not starting with a digit):
// the only form in which a table or column name is put into a statement.
bool IsSqlIdentifier(const QString& name);

// The largest value of the column + 1, at least 1. Table and column must be
// plain identifiers; throws kib::SqlError on failure.
qint64 GetNextZenrolID(kib::ZenrolConnection& connection, const QString& table, const QString& field);

// Whether the database fills the column itself when a row is inserted
// without it (SQLite: the INTEGER PRIMARY KEY; PostgreSQL: identity or
// sequence default; SQL Server: identity). The test follows the engine of
// conZenrol. False, after ShowDBError, when the test fails.
bool IsZenrolAutoIncField(const QString& table, const QString& field);

// --- rows and errors ----------------------------------------------------------
// TZenrolRow, GetFieldIntOrMinus1, SetFieldIntOrNull, CountRecords (data
// set) and the error report (ShowDBError ...) are shared with the planning
// database and live in core.
int CountRecords(const TZenrolQuery& query);
