#pragma once
// Kibano's own thin layer over the SQLCipher C API: one RAII connection,
// prepared statements with bound parameters, nested transactions through
// savepoints and user-defined SQL functions.
//
// Every failure throws kib::SqlError carrying SQLite's message and result
// code; callers catch it at the edge of a user action and report it once.
// Values always travel as bound parameters. Identifiers cannot be bound, so
// a table or column name is only put into SQL after it has been looked up
// among the names the database itself lists.
//
// The SQL engine underneath is SQLite 3.15: no TRUE/FALSE literals, no
// UPSERT, no window or JSON functions, no ALTER TABLE RENAME/DROP COLUMN.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kib {

class SqlError : public std::runtime_error {
 public:
  // `code` is an SQLite result code (primary or extended).
  SqlError(int code, const QString& message, const QString& sql = {});

  int code() const { return m_extended & 0xff; }  // SQLITE_BUSY, SQLITE_NOTADB, ...
  int extendedCode() const { return m_extended; }
  QString message() const { return m_message; }
  QString sql() const { return m_sql; }  // statement text, never parameter values

 private:
  int m_extended;
  QString m_message;
  QString m_sql;
};

class SqlDb;

// A prepared statement. Parameter indexes are 1-based (as in SQL, "?1"),
// column indexes 0-based.
// What SqlStatement::bind hands to SQLite for a value: one decision that the
// binding and anyone predicting the stored value share.
struct SqlBoundValue {
  enum class Kind { Null, Integer, Real, Text, Blob };
  Kind kind = Kind::Null;
  qint64 integer = 0;
  double real = 0;
  QString text;
  QByteArray blob;
};
SqlBoundValue SqlBinding(const QVariant& value);

class SqlStatement {
 public:
  SqlStatement() = default;
  SqlStatement(SqlStatement&& other) noexcept;
  SqlStatement& operator=(SqlStatement&& other) noexcept;
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;
  ~SqlStatement();

  bool isValid() const { return m_stmt != nullptr; }
  QString sql() const { return m_sql; }
  int parameterCount() const;

  // NULL for an invalid or null QVariant; bool as 1/0; integers as 64-bit;
  // floating point as REAL; QByteArray as BLOB; QDateTime/QDate/QTime as ISO
  // text ("yyyy-MM-dd hh:mm:ss"); everything else as its text.
  void bind(int index, const QVariant& value);
  // A name with or without its prefix: "Klasse" finds :Klasse, @Klasse or $Klasse.
  void bind(const QString& name, const QVariant& value);
  void bindAll(const QVariantList& values);  // values[0] goes to ?1

  void bindNull(int index);
  void bindInt(int index, int value);
  void bindInt64(int index, qint64 value);
  void bindDouble(int index, double value);
  void bindText(int index, const QString& value);
  void bindBlob(int index, const QByteArray& value);
  void bindNull(const QString& name) { bindNull(parameterIndex(name)); }
  void bindInt(const QString& name, int value) { bindInt(parameterIndex(name), value); }
  void bindInt64(const QString& name, qint64 value) { bindInt64(parameterIndex(name), value); }
  void bindDouble(const QString& name, double value) { bindDouble(parameterIndex(name), value); }
  void bindText(const QString& name, const QString& value) { bindText(parameterIndex(name), value); }
  void bindBlob(const QString& name, const QByteArray& value) { bindBlob(parameterIndex(name), value); }
  int parameterIndex(const QString& name) const;  // throws when unknown

  // True while a row is available, false when the statement is done.
  bool step();
  // Runs the statement to its end (for statements without a result).
  void execute();
  void reset();  // keeps the bindings
  void clearBindings();

  int columnCount() const;
  QString columnName(int col) const;
  QStringList columnNames() const;
  bool isNull(int col) const;
  int columnInt(int col) const;
  qint64 columnInt64(int col) const;
  double columnDouble(int col) const;
  QString columnText(int col) const;
  QByteArray columnBlob(int col) const;
  // INTEGER as qint64, REAL as double, TEXT as QString, BLOB as QByteArray,
  // NULL as an invalid QVariant.
  QVariant columnValue(int col) const;
  // The same value put into `v`; a text `v` already holds is kept as it is
  // (no new string when a row is read back unchanged).
  void columnValueInto(int col, QVariant& v) const;

 private:
  friend class SqlDb;
  SqlStatement(sqlite3* db, sqlite3_stmt* stmt, const QString& sql) : m_db(db), m_stmt(stmt), m_sql(sql) {}
  sqlite3_stmt* prepared() const;  // throws on an empty statement
  void check(int rc) const;
  void checkColumn(int col) const;

  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_stmt = nullptr;
  QString m_sql;
};

// Result of SqlDb::query: column names and every row.
struct SqlRows {
  QStringList columns;
  QList<QVariantList> rows;

  int size() const { return static_cast<int>(rows.size()); }
  bool isEmpty() const { return rows.isEmpty(); }
  int columnIndex(const QString& name) const;  // case-insensitive, -1 when absent
  QVariant value(int row, const QString& column) const;
};

class SqlDb {
 public:
  enum class OpenMode { ReadWrite, ReadWriteCreate, ReadOnly };
  static constexpr int kDefaultBusyTimeoutMs = 5000;

  SqlDb() = default;
  ~SqlDb();
  SqlDb(const SqlDb&) = delete;
  SqlDb& operator=(const SqlDb&) = delete;

  // Opens `file`; with a non-empty key the file is deciphered with it. The
  // schema is read at once, so a wrong key or a file that is no database
  // fails here (SQLITE_NOTADB) and not at the first query. A connection that
  // is open already is closed first.
  //
  // Read-write opening rolls back a hot journal that a crashed writer left
  // (a read-only connection cannot, and fails). A file the system does not
  // let us write is opened read-only all the same.
  //
  // Files under a key are read and written with SQLCipher 3's settings
  // (AES-256-CBC, page size 1024, PBKDF2-HMAC-SHA1 with 64000 iterations,
  // HMAC-SHA1 per page), whatever the library's defaults are, so a library
  // upgrade leaves every file readable.
  void open(const QString& file, const QString& key = {}, OpenMode mode = OpenMode::ReadWrite);
  // The same settings for an attached database under a key; call it right
  // after ATTACH ... KEY, before anything is read from it.
  void pinCipherSettings(const QString& schema);
  void close();  // also rolls back a transaction left open
  bool isOpen() const { return m_db != nullptr; }
  QString fileName() const { return m_file; }
  sqlite3* handle() const { return m_db; }

  // How long a statement waits for a lock held by another connection before
  // it fails with SQLITE_BUSY.
  void setBusyTimeout(int ms);
  int busyTimeout() const { return m_busyTimeoutMs; }

  // One or more statements without parameters (schema scripts, PRAGMAs).
  void exec(const QString& sql);
  // Exactly one statement; text after it other than blanks or comments is
  // refused, so one call can never run two statements.
  SqlStatement prepare(const QString& sql);
  // One statement with positional parameters, run to its end; returns the
  // number of rows it changed.
  int execute(const QString& sql, const QVariantList& params = {});
  SqlRows query(const QString& sql, const QVariantList& params = {});
  // The first column of the first row; an invalid QVariant when there is none.
  QVariant scalar(const QString& sql, const QVariantList& params = {});

  qint64 lastInsertRowId() const;
  int changes() const;
  // Rows changed since the connection was opened, those of triggers and
  // foreign-key actions included.
  qint64 totalChanges() const;

  // User tables (without SQLite's own), sorted case-insensitively.
  QStringList tableNames();
  // `table` as the database spells it (case-insensitive look-up among tables
  // and views); throws SqlError when there is no such table.
  QString checkedTableName(const QString& table);
  // Columns of a table in their order; the name is checked first.
  QStringList columnNames(const QString& table);
  static QString quoteIdentifier(const QString& name);

  // Transactions nest: the outermost begin() starts BEGIN IMMEDIATE, inner
  // ones open savepoints. commit() and rollback() end the innermost level;
  // rolling back an inner level keeps the work of the outer ones.
  //
  // After some errors (a full disk, an I/O error, a failed COMMIT) SQLite
  // rolls the whole transaction back by itself. The statement or commit
  // that failed throws that error; a rollback() of the levels that were open
  // then is quiet, as there is nothing left to roll back, so an error path
  // never hides the first error behind a second one. A commit() of such a
  // level throws, since its work is lost.
  void begin();
  void commit();
  void rollback();
  int transactionDepth() const { return m_depth; }
  // False once SQLite ended the transaction by itself (disk full, I/O error):
  // a loop inside a transaction must stop then, or it goes on in autocommit.
  bool inTransaction() const;
  // PRAGMA data_version: changes whenever another connection (of this or
  // another process) committed to the file since the last call.
  qint64 dataVersion();

  // Makes `name` callable from SQL. An exception thrown by `fn` becomes an
  // SQL error of the statement that called it. nArgs -1 = any number.
  void registerFunction(const QString& name, int nArgs, std::function<QVariant(const QVariantList&)> fn);

  // "ok", or the messages of PRAGMA integrity_check one per line.
  QString integrityCheck();
  // The same for PRAGMA quick_check, which leaves out the comparison of
  // indexes with their tables and so reads every page only once.
  QString quickCheck();
  void vacuum();

 private:
  static bool pinCipherSettings(sqlite3* db, const char* schema);
  void requireOpen() const;
  [[noreturn]] void fail(int rc, const QString& sql = {}) const;
  void syncDepth();
  // SAVEPOINT (or RELEASE) of the level that `depth` levels enclose.
  void runLevelStatement(bool release, int depth);

  sqlite3* m_db = nullptr;
  QString m_file;
  int m_busyTimeoutMs = kDefaultBusyTimeoutMs;
  int m_depth = 0;
  int m_endedLevels = 0;  // levels SQLite rolled back by itself, not yet ended by the caller
  // A walk that gives every row a level of its own opens and ends one per
  // row: the statements of each depth stay prepared (SAVEPOINT, RELEASE).
  std::vector<SqlStatement> m_levelStatements;
};

// One level of transaction (BEGIN IMMEDIATE outermost, a savepoint inside
// another) that ends in one of two ways when its owner does not commit:
//
// - RollBackOnError (the default): an exception or an early return leaves
//   nothing behind. For work that is only sound as a whole, such as a
//   write-back that deletes rows and inserts their replacements.
// - KeepDone: what ran before the failure is committed. For a walk whose
//   every step is complete in itself (a group process over many rows).
//
// Either way SQLite may already have ended the whole transaction by itself
// (disk full, I/O error); isOpen() then turns false, a loop inside it must
// stop, and commit() throws because the work is lost.
class SqlTransaction {
 public:
  enum class Policy { RollBackOnError, KeepDone };
  static constexpr Policy RollBackOnError = Policy::RollBackOnError;
  static constexpr Policy KeepDone = Policy::KeepDone;

  explicit SqlTransaction(SqlDb& db, Policy policy = Policy::RollBackOnError);
  // Ends a level its owner left open by the policy; never throws.
  ~SqlTransaction();
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;

  // Commits this level; throws SqlError when that fails or when SQLite had
  // ended the transaction already (nothing of it is stored then).
  void commit();
  // Rolls this level back now; quiet when SQLite had ended it already.
  void rollback();

  Policy policy() const { return m_policy; }
  // This level has been neither committed nor rolled back, and SQLite has
  // not ended the transaction by itself.
  bool isOpen() const { return m_active && m_db.inTransaction(); }
  // SQLite ended the transaction by itself while this level was open: none
  // of its work (nor of the levels around it) is stored.
  bool isLost() const { return m_active && !m_db.inTransaction(); }

 private:
  SqlDb& m_db;
  Policy m_policy;
  bool m_active = true;
};

}  // namespace kib
