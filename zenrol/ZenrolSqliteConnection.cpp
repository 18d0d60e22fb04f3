/*
 * Serves a Zenrol SQLite file through SqlDb behind the ZenrolConnection interface. Open can first
 * take a file-use lock and drops it again if opening throws. Query and execute lease a statement
 * kept by its SQL text, bind the parameters and step it. Close discards the kept statements, then
 * the database, then the lock.
 */
#include "zenrol/ZenrolSqliteConnection.h"

namespace kib {

namespace {
constexpr int kSqliteBusy = 5;  // SQLITE_BUSY
}

ZenrolSqliteConnection::~ZenrolSqliteConnection() { close(); }

void ZenrolSqliteConnection::open(const QString& file, bool readOnly, bool exclusive) {
  // Reopening first releases any previous file, its statements and its lock.
  close();
  if (exclusive) {
    auto lock = std::make_unique<TFileUseLock>(file);
    if (!lock->isLocked())
      throw SqlError(kSqliteBusy,
                     QStringLiteral("Die Datei '%1' wird von einem anderen Programm verwendet.").arg(file));
    m_lock = std::move(lock);
  }
  try {
    m_db.open(file, QString(), readOnly ? SqlDb::OpenMode::ReadOnly : SqlDb::OpenMode::ReadWrite);
  } catch (...) {
    m_lock.reset();
    throw;
  }
}

void ZenrolSqliteConnection::close() {
  // Kept statements are dropped before the database they were prepared on is closed.
  m_kept.clear();
  m_db.close();
  m_lock.reset();
}

KeptStatements<SqlStatement>::Lease ZenrolSqliteConnection::lease(const QString& sql) {
  // The statement is prepared only when none is kept for this text, and it is reset when the lease
  // ends.
  return {m_kept, sql, [this, &sql] { return m_db.prepare(sql); }, [](SqlStatement& st) { st.reset(); }};
}

SqlRows ZenrolSqliteConnection::query(const QString& sql, const QVariantList& params) {
  auto st = lease(sql);
  st->bindAll(params);
  // The names after the first step: a statement prepared before the table
  // changed is prepared anew by that step.
  bool more = st->step();
  SqlRows result;
  result.columns = st->columnNames();
  while (more) {
    QVariantList row;
    row.reserve(result.columns.size());
    for (int c = 0; c < result.columns.size(); ++c) row << st->columnValue(c);
    result.rows << row;
    more = st->step();
  }
  return result;
}

int ZenrolSqliteConnection::execute(const QString& sql, const QVariantList& params) {
  auto st = lease(sql);
  st->bindAll(params);
  st->execute();
  // Returns the row count SqlDb reports as changed by this statement.
  return m_db.changes();
}

QStringList ZenrolSqliteConnection::tableNames() { return m_db.tableNames(); }

}  // namespace kib
