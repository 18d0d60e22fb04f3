#pragma once
// A Zenrol database on a server, reached through unixODBC and Qt's QODBC
// driver. The engine is taken from the DBMS name the ODBC driver reports.
//
// Results look like those of the SQLite file connection: NULL is an invalid
// QVariant, integers and booleans come as qint64, reals as double, texts as
// QString, binary data as QByteArray, dates and times as ISO text
// ("yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss", "hh:mm:ss"). Statements stay
// prepared for the next call with the same text (KeptStatements).

#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include "zenrol/KeptStatements.h"
#include "zenrol/ZenrolConnection.h"

namespace kib {

class ZenrolOdbcConnection : public ZenrolConnection {
 public:
  ZenrolOdbcConnection();
  ~ZenrolOdbcConnection() override;
  ZenrolOdbcConnection(const ZenrolOdbcConnection&) = delete;
  ZenrolOdbcConnection& operator=(const ZenrolOdbcConnection&) = delete;

  // Connects with an ODBC connection string ("DSN=...;" or
  // "Driver={...};Server=...;..."). `secrets` (passwords) are cut out of
  // every error text. Throws SqlError with the driver's text.
  void open(const QString& odbcConnectionString, const QStringList& secrets = {});

  bool isOpen() const override;
  void close() override;
  Engine engine() const override { return m_engine; }

  SqlRows query(const QString& sql, const QVariantList& params = {}) override;
  int execute(const QString& sql, const QVariantList& params = {}) override;
  QStringList tableNames() override;

  void begin() override;
  void commit() override;
  void rollback() override;
  int transactionDepth() const { return m_depth; }

  // What Qt's ODBC driver expects as database name for a full connection
  // string: it passes a string with "DRIVER=" or "SERVER=" on, prefixes
  // anything else with "DSN=" (or "FILEDSN=" when ".dsn" occurs), so a
  // leading DSN or FILEDSN item is handed over without its key. Throws
  // SqlError for a string that Qt would garble.
  static QString qtDatabaseName(const QString& odbcConnectionString);

 private:
  [[noreturn]] void fail(const QString& driverText, const QString& sql = {}) const;
  // The kept prepared query for `sql`; its cursor is closed when the call
  // ends. Throws SqlError.
  KeptStatements<QSqlQuery>::Lease lease(const QString& sql);
  void exec(QSqlQuery& q, const QString& sql, const QVariantList& params) const;
  void run(const QString& sql);
  Engine detectEngine();

  QString m_name;  // Qt connection name, unique per object
  QStringList m_secrets;
  Engine m_engine = Engine::Other;
  int m_depth = 0;
  KeptStatements<QSqlQuery> m_kept;
};

}  // namespace kib
