// Wraps the SQLite C API, built with SQLCipher, in Qt types; SQLITE_HAS_CODEC is defined before
// the header so that it declares sqlite3_key. SqlDb owns one connection: it opens it with an
// optional key, pins the cipher settings before the first page is read, and runs SQL through
// SqlStatement, which owns one prepared statement and converts QVariant values to and from
// SQLite's types. Every failure becomes a SqlError carrying the extended result code, the message
// and the SQL text. Transactions nest: the outermost level is BEGIN IMMEDIATE, inner levels are
// savepoints named by depth, and m_depth with m_endedLevels keeps begin, commit and rollback
// paired even when SQLite ends a transaction by itself. SqlTransaction ties one level to a scope,
// and registerFunction exposes std::function callbacks to SQL.
#define SQLITE_HAS_CODEC 1
#include "platform/SqlDb.h"

#include <sqlcipher/sqlite3.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cstdlib>
#include <limits>
#include <utility>

namespace kib {

namespace {

// A null handle means sqlite3_open_v2 could not even allocate a connection, so the out-of-memory
// text is reported instead of asking the handle.
QString errmsg(sqlite3* db) {
  return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM));
}

QByteArray utf8(const QString& s) { return s.toUtf8(); }

// The major version of the SQLCipher library, read once.
int cipherMajorVersion(sqlite3* db) {
  // The static is filled from the first handle passed in and then kept for the whole process. atoi
  // reads only the leading digits, so a version text such as "4.5.6 community" gives 4; a failed
  // query or unreadable text gives 0.
  static const int major = [db] {
    sqlite3_stmt* st = nullptr;
    int v = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA cipher_version", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      if (const unsigned char* text = sqlite3_column_text(st, 0)) v = std::atoi(reinterpret_cast<const char*>(text));
    sqlite3_finalize(st);
    return v;
  }();
  return major;
}

// True when the rest holds only spaces, tabs, line breaks and semicolons; an empty rest is blank
// as well. SQL comments are not blank here, which is why prepare hands a non-blank tail back to
// SQLite.
bool isBlankSql(const char* tail) {
  for (; *tail; ++tail)
    if (!(*tail == ' ' || *tail == '\t' || *tail == '\n' || *tail == '\r' || *tail == ';')) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- SqlError

SqlError::SqlError(int code, const QString& message, const QString& sql)
    : std::runtime_error(message.toStdString()), m_extended(code), m_message(message), m_sql(sql) {}

// ------------------------------------------------------------ SqlStatement

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)),
      m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_sql(std::move(other.m_sql)) {}

// The statement this object holds is finalized before it takes over the other's, so it is not
// leaked. The moved-from object is left with null handles, and its destructor then finalizes
// nothing.
SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept {
  if (this != &other) {
    if (m_stmt) sqlite3_finalize(m_stmt);
    m_db = std::exchange(other.m_db, nullptr);
    m_stmt = std::exchange(other.m_stmt, nullptr);
    m_sql = std::move(other.m_sql);
  }
  return *this;
}

SqlStatement::~SqlStatement() {
  if (m_stmt) sqlite3_finalize(m_stmt);
}

void SqlStatement::check(int rc) const {
  // Only the bind calls come here; their code says all there is to say.
  if (rc != SQLITE_OK) throw SqlError(rc, QString::fromUtf8(sqlite3_errstr(rc)), m_sql);
}

// A default-constructed or moved-from statement has no handle; every bind and step passes through
// here and fails with SQLITE_MISUSE instead of handing SQLite a null pointer.
sqlite3_stmt* SqlStatement::prepared() const {
  if (!m_stmt) throw SqlError(SQLITE_MISUSE, QStringLiteral("Die Abfrage ist nicht vorbereitet."));
  return m_stmt;
}

// Valid columns run from 0 to count - 1: with three result columns, column 3 throws SQLITE_RANGE.
void SqlStatement::checkColumn(int col) const {
  prepared();
  if (col < 0 || col >= sqlite3_column_count(m_stmt))
    throw SqlError(SQLITE_RANGE, QStringLiteral("Spalte %1 gibt es nicht.").arg(col), m_sql);
}

int SqlStatement::parameterCount() const { return m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0; }

// A name with its prefix is looked up exactly as given. A bare name tries ":", "@" and "$" in that
// order, so "id" binds ":id" when the statement has both ":id" and "@id". SQLite returns 0 for an
// unknown name, which ends in SQLITE_RANGE.
int SqlStatement::parameterIndex(const QString& name) const {
  prepared();
  if (!name.isEmpty() && (name[0] == u':' || name[0] == u'@' || name[0] == u'$')) {
    if (int i = sqlite3_bind_parameter_index(m_stmt, utf8(name).constData())) return i;
  } else {
    for (const char* prefix : {":", "@", "$"})
      if (int i = sqlite3_bind_parameter_index(m_stmt, (QByteArray(prefix) + utf8(name)).constData())) return i;
  }
  throw SqlError(SQLITE_RANGE, QStringLiteral("Parameter '%1' gibt es nicht.").arg(name), m_sql);
}

void SqlStatement::bindNull(int index) { check(sqlite3_bind_null(prepared(), index)); }
void SqlStatement::bindInt(int index, int value) { check(sqlite3_bind_int(prepared(), index, value)); }
void SqlStatement::bindInt64(int index, qint64 value) { check(sqlite3_bind_int64(prepared(), index, value)); }
void SqlStatement::bindDouble(int index, double value) { check(sqlite3_bind_double(prepared(), index, value)); }

// The length is given in bytes, two per UTF-16 unit. SQLITE_TRANSIENT makes SQLite copy the text,
// so the QString need not outlive the binding.
void SqlStatement::bindText(int index, const QString& value) {
  // A null QString is still a text: NULL is asked for with bindNull.
  static const char16_t empty = 0;
  const void* data = value.isNull() ? static_cast<const void*>(&empty) : static_cast<const void*>(value.utf16());
  check(sqlite3_bind_text16(prepared(), index, data, static_cast<int>(value.size() * 2), SQLITE_TRANSIENT));
}

// A null QByteArray is bound as a zero-length blob through a pointer to a static byte, because a
// null data pointer would make SQLite bind NULL.
void SqlStatement::bindBlob(int index, const QByteArray& value) {
  static const char empty = 0;
  check(sqlite3_bind_blob(prepared(), index, value.isNull() ? &empty : value.constData(),
                          static_cast<int>(value.size()), SQLITE_TRANSIENT));
}

// A null or invalid QVariant leaves the default kind, NULL. Unsigned 64-bit values above the
// qint64 maximum become reals: 2^63 binds as about 9.2233720368547758e18, losing exact digits.
// Dates and times become text in the forms given, dropping milliseconds and the time zone. Every
// other type goes through toString.
SqlBoundValue SqlBinding(const QVariant& value) {
  using K = SqlBoundValue::Kind;
  SqlBoundValue b;
  if (!value.isValid() || value.isNull()) return b;
  const auto integer = [&b](qint64 v) {
    b.kind = K::Integer;
    b.integer = v;
  };
  const auto real = [&b](double v) {
    b.kind = K::Real;
    b.real = v;
  };
  const auto text = [&b](QString v) {
    b.kind = K::Text;
    b.text = std::move(v);
  };
  switch (value.typeId()) {
    case QMetaType::Bool:
      integer(value.toBool() ? 1 : 0);
      break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      integer(value.toLongLong());
      break;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
      const qulonglong u = value.toULongLong();
      if (u > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
        real(static_cast<double>(u));
      else
        integer(static_cast<qint64>(u));
      break;
    }
    case QMetaType::Double:
    case QMetaType::Float:
      real(value.toDouble());
      break;
    case QMetaType::QByteArray:
      b.kind = K::Blob;
      b.blob = value.toByteArray();
      break;
    case QMetaType::QDateTime:
      text(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
      break;
    case QMetaType::QDate:
      text(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
      break;
    case QMetaType::QTime:
      text(value.toTime().toString(QStringLiteral("hh:mm:ss")));
      break;
    default:
      text(value.toString());
  }
  return b;
}

// The check runs first, so an unprepared statement fails with SQLITE_MISUSE before any conversion
// is done.
void SqlStatement::bind(int index, const QVariant& value) {
  prepared();
  const SqlBoundValue b = SqlBinding(value);
  switch (b.kind) {
    case SqlBoundValue::Kind::Null:
      return bindNull(index);
    case SqlBoundValue::Kind::Integer:
      return bindInt64(index, b.integer);
    case SqlBoundValue::Kind::Real:
      return bindDouble(index, b.real);
    case SqlBoundValue::Kind::Text:
      return bindText(index, b.text);
    case SqlBoundValue::Kind::Blob:
      return bindBlob(index, b.blob);
  }
}

void SqlStatement::bind(const QString& name, const QVariant& value) { bind(parameterIndex(name), value); }

// The count must match exactly. For numbered parameters SQLite counts up to the largest index, so
// "?1 + ?1" takes one value; values are bound to indexes 1, 2, 3 and so on.
void SqlStatement::bindAll(const QVariantList& values) {
  if (values.size() != parameterCount())
    throw SqlError(SQLITE_RANGE,
                   QStringLiteral("Die Abfrage erwartet %1 Parameter, übergeben wurden %2.")
                       .arg(parameterCount())
                       .arg(values.size()),
                   m_sql);
  for (int i = 0; i < values.size(); ++i) bind(i + 1, values[i]);
}

bool SqlStatement::step() {
  prepared();
  const int rc = sqlite3_step(m_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // With prepare_v2 the step already returns the specific code; reset so the
  // statement can be run again and the connection's message stays accurate.
  const QString msg = errmsg(m_db);
  // The message and the extended code are read before the reset, which could change what the
  // connection reports; a zero extended code falls back to the step's own code.
  const int ext = sqlite3_extended_errcode(m_db);
  sqlite3_reset(m_stmt);
  throw SqlError(ext ? ext : rc, msg, m_sql);
}

// Runs the statement to its end and discards every row it returns.
void SqlStatement::execute() {
  while (step()) {
  }
}

// Bindings survive a reset; clearBindings sets them all back to NULL.
void SqlStatement::reset() {
  if (m_stmt) sqlite3_reset(m_stmt);
}

void SqlStatement::clearBindings() {
  if (m_stmt) sqlite3_clear_bindings(m_stmt);
}

int SqlStatement::columnCount() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }

QString SqlStatement::columnName(int col) const {
  checkColumn(col);
  return QString::fromUtf8(sqlite3_column_name(m_stmt, col));
}

QStringList SqlStatement::columnNames() const {
  QStringList names;
  for (int c = 0; c < columnCount(); ++c) names << columnName(c);
  return names;
}

bool SqlStatement::isNull(int col) const {
  checkColumn(col);
  return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

int SqlStatement::columnInt(int col) const {
  checkColumn(col);
  return sqlite3_column_int(m_stmt, col);
}

qint64 SqlStatement::columnInt64(int col) const {
  checkColumn(col);
  return sqlite3_column_int64(m_stmt, col);
}

double SqlStatement::columnDouble(int col) const {
  checkColumn(col);
  return sqlite3_column_double(m_stmt, col);
}

QString SqlStatement::columnText(int col) const {
  checkColumn(col);
  // The text is converted to UTF-16 before its byte length is asked for, so the length belongs to
  // that encoding; dividing by two gives UTF-16 units. A NULL value gives a null pointer and then
  // a null QString.
  const void* p = sqlite3_column_text16(m_stmt, col);
  if (!p) return {};
  return QString(static_cast<const QChar*>(p), sqlite3_column_bytes16(m_stmt, col) / 2);
}

QByteArray SqlStatement::columnBlob(int col) const {
  checkColumn(col);
  // A zero-length blob gives a null pointer; the length is then taken as 0 and the result is an
  // empty array.
  const void* p = sqlite3_column_blob(m_stmt, col);
  return QByteArray(static_cast<const char*>(p), p ? sqlite3_column_bytes(m_stmt, col) : 0);
}

// Integers come back as qlonglong, and NULL or any other type as an invalid QVariant.
QVariant SqlStatement::columnValue(int col) const {
  checkColumn(col);
  switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER:
      return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, col)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(m_stmt, col));
    case SQLITE_TEXT:
      return QVariant(columnText(col));
    case SQLITE_BLOB:
      return QVariant(columnBlob(col));
    default:
      return QVariant();
  }
}

// For text values a QString already held in v is kept when it equals the stored text, so repeated
// reads of unchanged rows allocate nothing. A held null string is never kept, so an empty text is
// always handed back as a non-null QString.
void SqlStatement::columnValueInto(int col, QVariant& v) const {
  checkColumn(col);
  if (sqlite3_column_type(m_stmt, col) != SQLITE_TEXT) {
    v = columnValue(col);
    return;
  }
  const void* p = sqlite3_column_text16(m_stmt, col);
  if (p && v.typeId() == QMetaType::QString) {
    const QStringView stored(static_cast<const QChar*>(p), sqlite3_column_bytes16(m_stmt, col) / 2);
    const QString* held = static_cast<const QString*>(v.constData());
    if (!held->isNull() && QStringView(*held) == stored) return;
  }
  v = QVariant(columnText(col));
}

// ------------------------------------------------------------------ SqlRows

int SqlRows::columnIndex(const QString& name) const {
  // Compared case-insensitively; with duplicate names the first column wins, and an unknown name
  // gives -1.
  for (int i = 0; i < columns.size(); ++i)
    if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant SqlRows::value(int row, const QString& column) const {
  const int c = columnIndex(column);
  // An unknown column or a row outside the result gives an invalid QVariant instead of throwing.
  if (c < 0 || row < 0 || row >= rows.size()) return {};
  return rows[row].value(c);
}

// -------------------------------------------------------------------- SqlDb

SqlDb::~SqlDb() { close(); }

void SqlDb::requireOpen() const {
  if (!m_db) throw SqlError(SQLITE_MISUSE, QStringLiteral("Die Datenbank ist nicht geöffnet."));
}

void SqlDb::fail(int rc, const QString& sql) const {
  // Without a connection the caller's code is used; a zero extended code falls back to it as well.
  const int ext = m_db ? sqlite3_extended_errcode(m_db) : rc;
  throw SqlError(ext ? ext : rc, errmsg(m_db), sql);
}

void SqlDb::syncDepth() {
  // SQLite ends a transaction by itself after some errors (disk full, I/O);
  // the nesting count must follow, or the next commit would name a level
  // that no longer exists. The callers still hold those levels open and end
  // them in their error paths.
  if (m_db && m_depth > 0 && sqlite3_get_autocommit(m_db)) {
    // Example: at depth 3 a disk-full error makes SQLite roll back; the count moves to
    // m_endedLevels = 3 and m_depth = 0, and the three rollback calls that follow each consume one
    // of them.
    m_endedLevels += m_depth;
    m_depth = 0;
  }
}

void SqlDb::open(const QString& file, const QString& key, OpenMode mode) {
  // Any earlier connection is closed first, so after a failed open this object stays closed.
  close();
  int flags = SQLITE_OPEN_READWRITE;
  if (mode == OpenMode::ReadWriteCreate) flags |= SQLITE_OPEN_CREATE;
  // ReadOnly replaces the flags entirely; ReadWrite opens only an existing file, and
  // ReadWriteCreate also creates one.
  if (mode == OpenMode::ReadOnly) flags = SQLITE_OPEN_READONLY;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(utf8(file).constData(), &db, flags, nullptr);
  // sqlite3_open_v2 can return a handle even when it fails, so failOpen reads that handle's
  // message and code and then closes it before throwing.
  auto failOpen = [&](int code) {
    const QString msg = errmsg(db);
    const int ext = db ? sqlite3_extended_errcode(db) : code;
    sqlite3_close_v2(db);
    throw SqlError(ext ? ext : code, msg);
  };
  if (rc != SQLITE_OK) failOpen(rc);
  sqlite3_extended_result_codes(db, 1);
  // An empty key leaves the file plain. The key and the pinned settings must both be in place
  // before anything reads a page.
  if (!key.isEmpty()) {
    const QByteArray k = utf8(key);
    if (sqlite3_key(db, k.constData(), static_cast<int>(k.size())) != SQLITE_OK) failOpen(SQLITE_ERROR);
    if (!pinCipherSettings(db, "main")) failOpen(SQLITE_ERROR);
  }
  // The timeout is set before the schema read so that a locked file is waited for instead of
  // failing at once.
  sqlite3_busy_timeout(db, m_busyTimeoutMs);
  // Reading the schema deciphers the first page: a wrong key or a file that
  // is no database fails now.
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
    failOpen(SQLITE_ERROR);
  // SQLite's default of 2 MB holds a small school's file only: beyond that
  // every pass over the choices deciphers its pages again. The cache grows
  // only as far as pages are read, so a small file costs no more.
  sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
  // The members are set only after every check has passed.
  m_db = db;
  m_file = file;
  m_depth = 0;
  m_endedLevels = 0;
}

bool SqlDb::pinCipherSettings(sqlite3* db, const char* schema) {
  // The key is derived at the first page read, so these settings cost
  // nothing extra. SQLCipher 4 and later change every default at once and
  // take the old ones back as a whole.
  const QByteArray s(schema);
  const QByteArray sql = cipherMajorVersion(db) >= 4 ? "PRAGMA " + s + ".cipher_compatibility = 3;"
                                                     : "PRAGMA " + s + ".cipher_page_size = 1024; PRAGMA " + s +
                                                           ".kdf_iter = 64000; PRAGMA " + s + ".cipher_use_hmac = ON;";
  return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

void SqlDb::pinCipherSettings(const QString& schema) {
  requireOpen();
  static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  if (!name.match(schema).hasMatch())
    throw SqlError(SQLITE_MISUSE, QStringLiteral("Ungültiger Datenbankname: ") + schema);
  if (!pinCipherSettings(m_db, utf8(schema).constData())) fail(SQLITE_ERROR);
}

void SqlDb::close() {
  if (!m_db) return;
  // The cached savepoint statements are prepared on this handle and are finalized before it is
  // closed.
  m_levelStatements.clear();
  // An open transaction is rolled back explicitly, so closing never commits anything.
  if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
  // close_v2: statements still alive keep the handle as a zombie until they
  // are finalized, so an owner that outlives the connection stays safe.
  sqlite3_close_v2(m_db);
  m_db = nullptr;
  m_file.clear();
  m_depth = 0;
  m_endedLevels = 0;
}

void SqlDb::setBusyTimeout(int ms) {
  // A negative value is clamped to 0, which turns off waiting. The value is kept for connections
  // opened later.
  m_busyTimeoutMs = ms < 0 ? 0 : ms;
  if (m_db) sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

void SqlDb::exec(const QString& sql) {
  requireOpen();
  char* err = nullptr;
  // Unlike prepare, exec runs every statement in the text; the error buffer's message is preferred
  // and is freed with sqlite3_free.
  const int rc = sqlite3_exec(m_db, utf8(sql).constData(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    const QString msg = err ? QString::fromUtf8(err) : errmsg(m_db);
    sqlite3_free(err);
    const int ext = sqlite3_extended_errcode(m_db);
    syncDepth();
    throw SqlError(ext ? ext : rc, msg, sql);
  }
}

SqlStatement SqlDb::prepare(const QString& sql) {
  requireOpen();
  const QByteArray text = utf8(sql);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  // The length includes the terminating NUL byte, which SQLite accepts for text that ends there.
  if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size() + 1), &stmt, &tail) != SQLITE_OK)
    fail(SQLITE_ERROR, sql);
  // The handle is wrapped before the tail is checked, so a throw below still finalizes it.
  SqlStatement result(m_db, stmt, sql);
  // Anything after the first statement must be empty (comments included,
  // which prepare turns into no statement at all).
  while (tail && !isBlankSql(tail)) {
    sqlite3_stmt* next = nullptr;
    const char* nextTail = nullptr;
    if (sqlite3_prepare_v2(m_db, tail, -1, &next, &nextTail) != SQLITE_OK) fail(SQLITE_ERROR, sql);
    if (next) {
      sqlite3_finalize(next);
      throw SqlError(SQLITE_MISUSE, QStringLiteral("Nur eine SQL-Anweisung je Aufruf erlaubt."), sql);
    }
    if (nextTail == tail) break;
    tail = nextTail;
  }
  // SQL that is empty or holds only comments prepares no statement at all.
  if (!stmt) throw SqlError(SQLITE_MISUSE, QStringLiteral("Leere SQL-Anweisung."), sql);
  return result;
}

int SqlDb::execute(const QString& sql, const QVariantList& params) {
  SqlStatement st = prepare(sql);
  st.bindAll(params);
  try {
    st.execute();
  } catch (const SqlError&) {
    syncDepth();
    throw;
  }
  // sqlite3_changes counts the rows of the last finished INSERT, UPDATE or DELETE, so after a
  // SELECT it still reports the previous write.
  return changes();
}

SqlRows SqlDb::query(const QString& sql, const QVariantList& params) {
  SqlStatement st = prepare(sql);
  st.bindAll(params);
  SqlRows result;
  // The column names are fixed at prepare time and read before stepping; each value goes through
  // columnValue.
  result.columns = st.columnNames();
  try {
    while (st.step()) {
      QVariantList row;
      row.reserve(result.columns.size());
      for (int c = 0; c < result.columns.size(); ++c) row << st.columnValue(c);
      result.rows << row;
    }
  } catch (const SqlError&) {
    syncDepth();
    throw;
  }
  return result;
}

QVariant SqlDb::scalar(const QString& sql, const QVariantList& params) {
  SqlStatement st = prepare(sql);
  st.bindAll(params);
  try {
    // Gives the first column of the first row; no row, or a statement without result columns,
    // gives an invalid QVariant. Later rows are never read.
    if (st.columnCount() == 0 || !st.step()) return {};
  } catch (const SqlError&) {
    syncDepth();
    throw;
  }
  return st.columnValue(0);
}

qint64 SqlDb::lastInsertRowId() const {
  requireOpen();
  return sqlite3_last_insert_rowid(m_db);
}

int SqlDb::changes() const {
  requireOpen();
  return sqlite3_changes(m_db);
}

qint64 SqlDb::totalChanges() const {
  requireOpen();
  return sqlite3_total_changes(m_db);
}

QStringList SqlDb::tableNames() {
  QStringList names;
  // "_" is a LIKE wildcard, so it is escaped: only names starting with the literal "sqlite_" are
  // SQLite's internal tables. Views are not included.
  const SqlRows rows = query(
      QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
  for (const QVariantList& r : rows.rows) names << r.value(0).toString();
  names.sort(Qt::CaseInsensitive);
  return names;
}

QString SqlDb::checkedTableName(const QString& table) {
  const QVariant name = scalar(
      QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE"),
      {table});
  if (!name.isValid()) throw SqlError(SQLITE_ERROR, QStringLiteral("Tabelle '%1' nicht gefunden.").arg(table));
  return name.toString();
}

QStringList SqlDb::columnNames(const QString& table) {
  const QString name = checkedTableName(table);
  const SqlRows rows = query(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(name)));
  QStringList names;
  // The "name" column of table_info is found by its title, not by its position.
  const int c = rows.columnIndex(QStringLiteral("name"));
  for (const QVariantList& r : rows.rows) names << r.value(c).toString();
  return names;
}

QString SqlDb::quoteIdentifier(const QString& name) {
  QString q = name;
  // Inner double quotes are doubled: a"b becomes "a""b".
  q.replace(u'"', QStringLiteral("\"\""));
  return u'"' + q + u'"';
}

// Reads SQLite's own state, which can differ from m_depth after SQLite has ended a transaction by
// itself.
bool SqlDb::inTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

// The value changes when another connection commits to the file.
qint64 SqlDb::dataVersion() { return scalar(QStringLiteral("PRAGMA data_version")).toLongLong(); }

void SqlDb::begin() {
  requireOpen();
  syncDepth();
  if (m_depth == 0) {
    // IMMEDIATE takes the write lock at once, so a busy file fails here and not at the first write
    // inside the transaction. Levels SQLite ended earlier are forgotten once a new outermost
    // transaction starts.
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    m_endedLevels = 0;
  } else {
    // Example: begin at depth 1 runs "SAVEPOINT kib_sp_1" and moves to depth 2.
    runLevelStatement(false, m_depth);
  }
  ++m_depth;
}

void SqlDb::runLevelStatement(bool release, int depth) {
  // Each depth has two cached slots, the savepoint at 2 * depth and its release at 2 * depth + 1;
  // depth 1 uses slots 2 and 3, and slots 0 and 1 stay empty.
  const size_t i = 2 * size_t(depth) + (release ? 1 : 0);
  if (m_levelStatements.size() <= i) m_levelStatements.resize(i + 1);
  SqlStatement& st = m_levelStatements[i];
  if (!st.isValid())
    st = prepare((release ? QStringLiteral("RELEASE kib_sp_%1") : QStringLiteral("SAVEPOINT kib_sp_%1")).arg(depth));
  try {
    st.execute();
    // The reset finishes the statement so that it can run again at the next use of this depth.
    st.reset();
  } catch (const SqlError&) {
    syncDepth();
    throw;
  }
}

void SqlDb::commit() {
  requireOpen();
  syncDepth();
  // After SQLite ended the transaction, each pending commit reports SQLITE_ABORT once and consumes
  // one ended level, so the caller learns its changes are gone.
  if (m_depth == 0 && m_endedLevels > 0) {
    --m_endedLevels;
    throw SqlError(SQLITE_ABORT, QString::fromUtf8("Die Transaktion wurde nach einem Fehler von der Datenbank "
                                                   "zurückgesetzt; ihre Änderungen sind nicht gespeichert."));
  }
  if (m_depth == 0) throw SqlError(SQLITE_MISUSE, QStringLiteral("Keine offene Transaktion."));
  if (m_depth == 1) {
    // A COMMIT that fails on a lock leaves the transaction open; syncDepth
    // inside exec keeps the count right either way.
    exec(QStringLiteral("COMMIT"));
    // Reached only when COMMIT succeeded; a failed COMMIT throws before the count changes.
    m_depth = 0;
  } else {
    // The release names the savepoint that begin created at this depth: at depth 2 it runs
    // "RELEASE kib_sp_1".
    runLevelStatement(true, m_depth - 1);
    --m_depth;
  }
}

void SqlDb::rollback() {
  requireOpen();
  syncDepth();
  if (m_depth == 0 && m_endedLevels > 0) {
    // Each call consumes one level that SQLite ended on its own, so callers unwinding an error
    // path get no error.
    --m_endedLevels;  // SQLite has rolled it back already
    return;
  }
  if (m_depth == 0) throw SqlError(SQLITE_MISUSE, QStringLiteral("Keine offene Transaktion."));
  if (m_depth == 1) {
    // The count drops before the ROLLBACK runs, so it is already zero should that statement fail.
    m_depth = 0;
    if (!sqlite3_get_autocommit(m_db)) exec(QStringLiteral("ROLLBACK"));
  } else {
    const QString sp = QStringLiteral("kib_sp_%1").arg(m_depth - 1);
    // ROLLBACK TO undoes the changes but keeps the savepoint, so RELEASE follows to remove it from
    // the stack.
    exec(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(sp));
    --m_depth;
  }
}

namespace {

using SqlFunction = std::function<QVariant(const QVariantList&)>;

// Converts values the same way columnValue does: integers as qlonglong, text as UTF-16, a
// zero-length blob as an empty array.
QVariant argValue(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return QVariant(static_cast<qlonglong>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT: {
      const void* p = sqlite3_value_text16(v);
      return QVariant(QString(static_cast<const QChar*>(p), sqlite3_value_bytes16(v) / 2));
    }
    case SQLITE_BLOB: {
      const void* p = sqlite3_value_blob(v);
      return QVariant(QByteArray(static_cast<const char*>(p), p ? sqlite3_value_bytes(v) : 0));
    }
    default:
      return QVariant();
  }
}

// Types not listed, including unsigned 64-bit and char values, fall to the default and are
// returned as text through toString.
void setResult(sqlite3_context* ctx, const QVariant& r) {
  if (!r.isValid() || r.isNull()) return sqlite3_result_null(ctx);
  switch (r.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return sqlite3_result_int64(ctx, r.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return sqlite3_result_double(ctx, r.toDouble());
    case QMetaType::QByteArray: {
      const QByteArray b = r.toByteArray();
      return sqlite3_result_blob(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    default: {
      const QString s = r.toString();
      return sqlite3_result_text16(ctx, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
    }
  }
}

// Exceptions must not cross into SQLite's C code, so each one becomes an SQL error, with the
// exception's text as its message where there is one.
void callFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* fn = static_cast<SqlFunction*>(sqlite3_user_data(ctx));
  QVariantList args;
  args.reserve(argc);
  for (int i = 0; i < argc; ++i) args << argValue(argv[i]);
  try {
    setResult(ctx, (*fn)(args));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (...) {
    sqlite3_result_error(ctx, "Fehler in einer SQL-Funktion", -1);
  }
}

// Deletes the holder when the function is replaced or its connection closes, and also when
// registration fails.
void destroyFunction(void* p) { delete static_cast<SqlFunction*>(p); }

}  // namespace

// A holder is allocated per call, and SQLite owns it from then on. Functions are marked
// deterministic, so each must give the same result for the same arguments.
void SqlDb::registerFunction(const QString& name, int nArgs, std::function<QVariant(const QVariantList&)> fn) {
  requireOpen();
  auto* holder = new SqlFunction(std::move(fn));
  // SQLite calls destroyFunction also when the registration fails.
  if (sqlite3_create_function_v2(m_db, utf8(name).constData(), nArgs, SQLITE_UTF8 | SQLITE_DETERMINISTIC, holder,
                                 &callFunction, nullptr, nullptr, &destroyFunction) != SQLITE_OK)
    fail(SQLITE_ERROR);
}

QString SqlDb::integrityCheck() {
  // A sound file gives the single line "ok"; otherwise one line for each problem found.
  const SqlRows rows = query(QStringLiteral("PRAGMA integrity_check"));
  QStringList lines;
  for (const QVariantList& r : rows.rows) lines << r.value(0).toString();
  return lines.join(u'\n');
}

QString SqlDb::quickCheck() {
  // Quick check skips verifying that index contents match their tables, so it can pass where
  // integrityCheck reports a problem.
  const SqlRows rows = query(QStringLiteral("PRAGMA quick_check"));
  QStringList lines;
  for (const QVariantList& r : rows.rows) lines << r.value(0).toString();
  return lines.join(u'\n');
}

void SqlDb::vacuum() {
  // SQLite refuses VACUUM inside a transaction as well; this check fails first for any level
  // opened through begin.
  if (m_depth > 0) throw SqlError(SQLITE_MISUSE, QStringLiteral("VACUUM ist in einer Transaktion nicht möglich."));
  exec(QStringLiteral("VACUUM"));
}

// ----------------------------------------------------------- SqlTransaction

SqlTransaction::SqlTransaction(SqlDb& db, Policy policy) : m_db(db), m_policy(policy) { m_db.begin(); }

SqlTransaction::~SqlTransaction() {
  if (!m_active) return;
  m_active = false;
  // A destructor must not throw. When ending the level fails, SQLite ends
  // the transaction as the connection closes, and the caller has already
  // reported the error that brought it here.
  bool ended = false;
  // KeepDone commits only while SQLite still has the transaction open. If SQLite already ended it,
  // the rollback path below consumes the ended level without an error.
  if (m_policy == Policy::KeepDone && m_db.inTransaction()) {
    try {
      m_db.commit();
      ended = true;
    } catch (const std::exception&) {
    }
  }
  if (!ended) {
    try {
      m_db.rollback();
    } catch (const std::exception&) {
    }
  }
}

void SqlTransaction::commit() {
  if (!m_active) throw SqlError(SQLITE_MISUSE, QStringLiteral("Keine offene Transaktion."));
  // m_active stays set when the commit throws, so the destructor still ends this level.
  m_db.commit();  // a failed commit leaves the level to the destructor
  m_active = false;
}

void SqlTransaction::rollback() {
  if (!m_active) return;
  // Cleared first, so a rollback that throws is not tried again by the destructor; calling
  // rollback twice is harmless.
  m_active = false;
  m_db.rollback();
}

}  // namespace kib
