#pragma once
// One connection to a Zenrol or Zenrol-intern database, whatever engine is
// behind it: a database file opened directly (SQLite format, through our
// SQLCipher wrapper without key) or a server reached through ODBC. Readers
// and writers only see this interface; every value reaches SQL as a bound
// parameter ("?" placeholders), errors arrive as kib::SqlError.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

#include "platform/SqlDb.h"

namespace kib {

class ZenrolConnection {
 public:
  enum class Engine { SQLite, PostgreSQL, SQLServer, Other };

  virtual ~ZenrolConnection() = default;

  virtual bool isOpen() const = 0;
  virtual void close() = 0;
  virtual Engine engine() const = 0;

  // One statement with "?" placeholders; throws kib::SqlError.
  virtual SqlRows query(const QString& sql, const QVariantList& params = {}) = 0;
  // Returns the number of rows changed; throws kib::SqlError.
  virtual int execute(const QString& sql, const QVariantList& params = {}) = 0;

  // User tables of the database, sorted case-insensitively.
  virtual QStringList tableNames() = 0;

  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
};

// One level of transaction on a Zenrol connection (a real transaction
// outermost, a savepoint inside): rolled back when its owner leaves it
// without commit(), and also when the commit fails, so the connection's
// nesting never stays behind. begin() and commit() throw kib::SqlError.
class ZenrolTransactionLevel {
 public:
  explicit ZenrolTransactionLevel(ZenrolConnection& con) : m_con(con) { m_con.begin(); }
  ~ZenrolTransactionLevel() {
    if (!m_open) return;
    try {
      m_con.rollback();
    } catch (const std::exception&) {
      // The connection already ended the transaction; nothing is kept.
    }
  }
  ZenrolTransactionLevel(const ZenrolTransactionLevel&) = delete;
  ZenrolTransactionLevel& operator=(const ZenrolTransactionLevel&) = delete;
  void commit() {
    m_con.commit();
    m_open = false;
  }

 private:
  ZenrolConnection& m_con;
  bool m_open = true;
};

}  // namespace kib
