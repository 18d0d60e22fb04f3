#pragma once
// A Zenrol database that is a file in SQLite format, opened directly through
// our SQLCipher layer without a key, whatever the file is called (the Zenrol
// file keeps its old name, e.g. "zenrol.mdb"). Statements stay prepared
// for the next call with the same text (KeptStatements).

#include <QString>
#include <memory>

#include "core/base/FileUtils.h"
#include "platform/SqlDb.h"
#include "zenrol/KeptStatements.h"
#include "zenrol/ZenrolConnection.h"

namespace kib {

class ZenrolSqliteConnection : public ZenrolConnection {
 public:
  ZenrolSqliteConnection() = default;
  ~ZenrolSqliteConnection() override;

  // Opens the file (it must exist; nothing is created). With `exclusive` the
  // file is also locked against other Kibano processes for as long as it is
  // open, and a file that another one holds is refused. Throws SqlError.
  void open(const QString& file, bool readOnly, bool exclusive);

  bool isOpen() const override { return m_db.isOpen(); }
  void close() override;
  Engine engine() const override { return Engine::SQLite; }

  SqlRows query(const QString& sql, const QVariantList& params = {}) override;
  int execute(const QString& sql, const QVariantList& params = {}) override;
  QStringList tableNames() override;

  void begin() override { m_db.begin(); }
  void commit() override { m_db.commit(); }
  void rollback() override { m_db.rollback(); }

  QString fileName() const { return m_db.fileName(); }
  SqlDb& db() { return m_db; }

 private:
  // The kept statement for `sql`, reset when the call ends.
  KeptStatements<SqlStatement>::Lease lease(const QString& sql);

  SqlDb m_db;
  std::unique_ptr<TFileUseLock> m_lock;
  KeptStatements<SqlStatement> m_kept;
};

}  // namespace kib
