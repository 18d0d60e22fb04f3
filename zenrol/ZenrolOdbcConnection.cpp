/*
 * Wraps one named Qt QODBC connection per object so that a Zenrol database on a server answers
 * like the SQLite file connection. open turns the ODBC connection string into the database name
 * QODBC expects, connects, and detects the engine once. query and execute borrow a prepared
 * statement from m_kept through lease, bind parameters by position and convert each result value
 * with plainValue. begin, commit and rollback share m_depth: the outermost level uses the driver's
 * transaction, and inner levels use savepoints whose syntax depends on the detected engine. Every
 * failure leaves through fail, which masks the secrets given to open before throwing SqlError.
 */
#include "zenrol/ZenrolOdbcConnection.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>

#include "zenrol/ZenrolConnectionString.h"

using namespace Qt::StringLiterals;

namespace kib {

namespace {

constexpr int kSqliteError = 1;      // SQLITE_ERROR
constexpr int kSqliteCantOpen = 14;  // SQLITE_CANTOPEN

// Shared by all instances, and each constructor takes the next value, so the first connection is
// named kib_zenrol_odbc_1 and no two objects in the process share a Qt connection name.
QAtomicInt g_counter;

// An empty driver message is replaced by a fixed text, so a thrown SqlError never carries an empty
// reason.
QString errorText(const QSqlError& e) {
  QString text = e.text().trimmed();
  if (text.isEmpty()) text = u"Unbekannter ODBC-Fehler"_s;
  return text;
}

// Values as the SQLite connection delivers them.
QVariant plainValue(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QVariant();
  switch (v.typeId()) {
    case QMetaType::Bool:
      // true becomes qint64 1 and false becomes 0, the same as a SQLite integer column.
      return QVariant(qint64(v.toBool() ? 1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
      return QVariant(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return QVariant(v.toDouble());
    case QMetaType::QByteArray:
      return v;
    case QMetaType::QDate:
      // Formatted with fixed patterns rather than the locale, so the text does not depend on
      // system settings.
      return QVariant(v.toDate().toString(u"yyyy-MM-dd"_s));
    case QMetaType::QTime:
      return QVariant(v.toTime().toString(u"hh:mm:ss"_s));
    case QMetaType::QDateTime:
      return QVariant(v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s));
    // Any other type is handed over as its toString text.
    default:
      return QVariant(v.toString());
  }
}

QVariant bindValue(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QVariant();
  // Bound as int 1 or 0, the same numbers that plainValue delivers for booleans when they are read
  // back.
  if (v.typeId() == QMetaType::Bool) return QVariant(v.toBool() ? 1 : 0);
  return v;
}

}  // namespace

ZenrolOdbcConnection::ZenrolOdbcConnection()
    : m_name(u"kib_zenrol_odbc_"_s + QString::number(g_counter.fetchAndAddRelaxed(1) + 1)) {}

ZenrolOdbcConnection::~ZenrolOdbcConnection() { close(); }

QString ZenrolOdbcConnection::qtDatabaseName(const QString& cs) {
  const QString s = cs.trimmed();
  // Example: "FILEDSN=zen.dsn;UID=u" yields "zen.dsn;UID=u", and a ".dsn" anywhere else is
  // refused.
  if (s.contains(u".dsn"_s, Qt::CaseInsensitive)) {
    if (s.startsWith(u"FILEDSN="_s, Qt::CaseInsensitive)) return s.mid(8);
    throw SqlError(kSqliteCantOpen,
                   u"Die ODBC-Verbindung kann nicht verwendet werden: \".dsn\" darf nur im ersten Eintrag "
                   u"FILEDSN=... vorkommen."_s);
  }
  if (s.contains(u"DRIVER="_s, Qt::CaseInsensitive) || s.contains(u"SERVER="_s, Qt::CaseInsensitive)) return s;
  // Example: "DSN=Zenrol;UID=u" becomes "Zenrol;UID=u", and QODBC adds "DSN=" back in front of it.
  if (s.startsWith(u"DSN="_s, Qt::CaseInsensitive)) return s.mid(4);
  throw SqlError(kSqliteCantOpen,
                 u"Die ODBC-Verbindung nennt weder eine Datenquelle (DSN) noch einen Treiber (Driver)."_s);
}

void ZenrolOdbcConnection::fail(const QString& driverText, const QString& sql) const {
  throw SqlError(kSqliteError, MaskSecrets(driverText, m_secrets), sql);
}

void ZenrolOdbcConnection::open(const QString& odbcConnectionString, const QStringList& secrets) {
  close();
  m_secrets = secrets;
  const QString dbName = qtDatabaseName(odbcConnectionString);
  QString failure;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, m_name);
    if (!db.isValid()) {
      failure = u"Der ODBC-Treiber von Qt (QODBC) ist nicht installiert."_s;
    } else {
      // Limits the login wait to 15 seconds, so an unreachable server makes open fail instead of
      // hanging.
      db.setConnectOptions(u"SQL_ATTR_LOGIN_TIMEOUT=15"_s);
      db.setDatabaseName(dbName);
      if (!db.open()) failure = errorText(db.lastError());
    }
  }
  if (!failure.isEmpty()) {
    // A failed open removes the half-made connection, so isOpen stays false and a later open
    // starts fresh.
    QSqlDatabase::removeDatabase(m_name);
    throw SqlError(kSqliteCantOpen, MaskSecrets(failure, m_secrets));
  }
  // Depth is reset because the new connection has no open transaction. The engine is detected once
  // and cached for the savepoint syntax.
  m_depth = 0;
  m_engine = detectEngine();
}

bool ZenrolOdbcConnection::isOpen() const {
  if (!QSqlDatabase::contains(m_name)) return false;
  return QSqlDatabase::database(m_name, false).isOpen();
}

void ZenrolOdbcConnection::close() {
  if (!QSqlDatabase::contains(m_name)) return;
  {
    // A kept query holds on to the connection and must go first.
    m_kept.clear();
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    // A transaction that is still open is rolled back before closing, so closing never commits
    // pending work.
    if (db.isOpen() && m_depth > 0) db.rollback();
    db.close();
  }
  QSqlDatabase::removeDatabase(m_name);
  m_depth = 0;
}

ZenrolConnection::Engine ZenrolOdbcConnection::detectEngine() {
  QSqlDatabase db = QSqlDatabase::database(m_name, false);
  // Qt's ODBC driver reads the DBMS name (SQLGetInfo) when it connects.
  switch (db.driver()->dbmsType()) {
    case QSqlDriver::PostgreSQL:
      return Engine::PostgreSQL;
    case QSqlDriver::MSSqlServer:
      return Engine::SQLServer;
    default:
      break;
  }
  // Each probe runs unprepared, and a failing statement just yields empty text, so probing an
  // engine that lacks the function moves on to the next test.
  auto firstText = [&db](const QString& sql) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(sql) && q.next()) return q.value(0).toString();
    return QString();
  };
  const QString version = firstText(u"SELECT version()"_s);
  if (version.contains(u"PostgreSQL"_s, Qt::CaseInsensitive)) return Engine::PostgreSQL;
  if (firstText(u"SELECT @@VERSION"_s).contains(u"SQL Server"_s, Qt::CaseInsensitive)) return Engine::SQLServer;
  // A non-empty answer to sqlite_version() counts as SQLite; when all three probes give nothing,
  // the engine is Other.
  if (!firstText(u"SELECT sqlite_version()"_s).isEmpty()) return Engine::SQLite;
  return Engine::Other;
}

KeptStatements<QSqlQuery>::Lease ZenrolOdbcConnection::lease(const QString& sql) {
  // Checked before the kept-statement store can be asked to prepare a statement on a closed
  // connection.
  if (!isOpen()) fail(u"Die ODBC-Verbindung ist nicht geöffnet."_s, sql);
  return {m_kept, sql,
          [this, &sql] {
            QSqlQuery q(QSqlDatabase::database(m_name, false));
            q.setForwardOnly(true);
            q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
            if (!q.prepare(sql)) fail(errorText(q.lastError()), sql);
            return q;
          },
          [](QSqlQuery& q) { q.finish(); },
          // Some drivers drop prepared statements when a transaction ends
          // (and in autocommit after every statement): kept only inside one.
          m_depth > 0};
}

void ZenrolOdbcConnection::exec(QSqlQuery& q, const QString& sql, const QVariantList& params) const {
  // Parameters bind by position, so params[0] fills the first "?" in the statement text.
  for (int i = 0; i < params.size(); ++i) q.bindValue(i, bindValue(params[i]));
  if (!q.exec()) fail(errorText(q.lastError()), sql);
}

SqlRows ZenrolOdbcConnection::query(const QString& sql, const QVariantList& params) {
  auto q = lease(sql);
  exec(*q, sql, params);
  SqlRows rows;
  // A statement without a result set returns SqlRows with no columns and no rows.
  if (q->isSelect()) {
    const QSqlRecord rec = q->record();
    for (int i = 0; i < rec.count(); ++i) rows.columns.append(rec.fieldName(i));
    while (q->next()) {
      QVariantList row;
      row.reserve(rec.count());
      for (int i = 0; i < rec.count(); ++i) row.append(plainValue(q->value(i)));
      rows.rows.append(row);
    }
    // next() also returns false when fetching fails, so the error is checked after the loop to
    // tell a fetch failure from the end of the rows.
    if (q->lastError().isValid()) fail(errorText(q->lastError()), sql);
  }
  return rows;
}

int ZenrolOdbcConnection::execute(const QString& sql, const QVariantList& params) {
  auto q = lease(sql);
  exec(*q, sql, params);
  const int n = q->numRowsAffected();
  // Qt gives -1 when the driver cannot tell the count, and that is reported as 0.
  return n < 0 ? 0 : n;
}

QStringList ZenrolOdbcConnection::tableNames() {
  if (!isOpen()) fail(u"Die ODBC-Verbindung ist nicht geöffnet."_s);
  QStringList names = QSqlDatabase::database(m_name, false).tables(QSql::Tables);
  // Sorted case-insensitively, the order that the binary search in IsInSortedList expects.
  names.sort(Qt::CaseInsensitive);
  return names;
}

void ZenrolOdbcConnection::run(const QString& sql) {
  // Unprepared and not kept; used only for the savepoint statements of begin, commit and rollback.
  QSqlQuery q(QSqlDatabase::database(m_name, false));
  if (!q.exec(sql)) fail(errorText(q.lastError()), sql);
}

// Transactions nest like those of the SQLite connection: the outermost level
// is a real transaction, inner levels are savepoints.
void ZenrolOdbcConnection::begin() {
  if (!isOpen()) fail(u"Die ODBC-Verbindung ist nicht geöffnet."_s);
  if (m_depth == 0) {
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.transaction()) fail(errorText(db.lastError()));
  } else {
    // Level n is named kib_spn: after begin at depth 1 the savepoint kib_sp1 exists and depth is
    // 2, and commit or rollback at depth 2 address kib_sp1 through m_depth - 1.
    const QString sp = u"kib_sp"_s + QString::number(m_depth);
    run(m_engine == Engine::SQLServer ? u"SAVE TRANSACTION "_s + sp : u"SAVEPOINT "_s + sp);
  }
  ++m_depth;
}

void ZenrolOdbcConnection::commit() {
  if (m_depth <= 0) fail(u"Keine Transaktion offen."_s);
  if (m_depth == 1) {
    // Kept statements are dropped before the commit, since lease keeps them only while a
    // transaction is open.
    m_kept.clear();
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!db.commit()) fail(errorText(db.lastError()));
  } else if (m_engine != Engine::SQLServer) {
    run(u"RELEASE SAVEPOINT kib_sp"_s + QString::number(m_depth - 1));
  }
  --m_depth;
}

void ZenrolOdbcConnection::rollback() {
  if (m_depth <= 0) fail(u"Keine Transaktion offen."_s);
  if (m_depth == 1) {
    m_kept.clear();
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    // Depth drops before the rollback, so a failed rollback still leaves the object at depth 0.
    --m_depth;
    if (!db.rollback()) fail(errorText(db.lastError()));
    return;
  }
  const QString sp = u"kib_sp"_s + QString::number(m_depth - 1);
  // Depth drops before the savepoint statements run, so a failure in them still leaves this level
  // closed.
  --m_depth;
  if (m_engine == Engine::SQLServer) {
    run(u"ROLLBACK TRANSACTION "_s + sp);
  } else {
    run(u"ROLLBACK TO SAVEPOINT "_s + sp);
    // ROLLBACK TO keeps the savepoint, and RELEASE removes it, so the level ends just as a commit
    // of that level would end it.
    run(u"RELEASE SAVEPOINT "_s + sp);
  }
}

}  // namespace kib
