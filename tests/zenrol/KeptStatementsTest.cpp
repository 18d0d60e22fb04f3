// The statements a Zenrol connection keeps prepared by their text, on both
// engines over one SQLite file (directly, and through the SQLite ODBC
// driver): a kept statement must answer as a fresh one would, after a change
// of its table, after a failed run, with the same text running nested, and
// it must leave no read open that would keep a transaction from ending.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "platform/SqlDb.h"
#include "zenrol/KeptStatements.h"
#include "zenrol/ZenrolOdbcConnection.h"
#include "zenrol/ZenrolSqliteConnection.h"

using namespace Qt::Literals::StringLiterals;

namespace {

struct EngineCase {
  const char* name;
  std::function<std::unique_ptr<kib::ZenrolConnection>(const QString& file)> open;
};

class KeptStatementsTest : public ::testing::TestWithParam<EngineCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    file = tmp.filePath(u"zenrol.mdb"_s);
    kib::SqlDb db;
    db.open(file, QString(), kib::SqlDb::OpenMode::ReadWriteCreate);
    db.exec(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, Name TEXT NOT NULL)"_s);
    db.exec(u"INSERT INTO T (ID, Name) VALUES (1, 'a'), (2, 'b')"_s);
    db.close();
    con = GetParam().open(file);
    ASSERT_TRUE(con && con->isOpen());
  }

  QStringList names() {
    QStringList out;
    for (const QVariantList& r : con->query(u"SELECT Name FROM T ORDER BY ID"_s).rows) out << r.value(0).toString();
    return out;
  }

  QTemporaryDir tmp;
  QString file;
  std::unique_ptr<kib::ZenrolConnection> con;
};

TEST_P(KeptStatementsTest, AKeptStatementAnswersAsAFreshOne) {
  const QString all = u"SELECT * FROM T ORDER BY ID"_s;
  const QString insert = u"INSERT INTO T (ID, Name) VALUES (?, ?)"_s;
  EXPECT_EQ(con->query(all).columns, (QStringList{u"ID"_s, u"Name"_s}));

  // A column added after the statement was prepared is part of its answer.
  con->execute(u"ALTER TABLE T ADD COLUMN Extra TEXT"_s);
  const kib::SqlRows rows = con->query(all);
  EXPECT_EQ(rows.columns, (QStringList{u"ID"_s, u"Name"_s, u"Extra"_s}));
  EXPECT_EQ(rows.size(), 2);

  // A failed run leaves the statement ready for the next one, inside a
  // transaction that still commits.
  {
    kib::ZenrolTransactionLevel level(*con);
    EXPECT_EQ(con->execute(insert, {3, u"c"_s}), 1);
    EXPECT_THROW(con->execute(insert, {3, u"doppelt"_s}), kib::SqlError);
    EXPECT_THROW(con->execute(insert, {4, QVariant()}), kib::SqlError);
    EXPECT_EQ(con->execute(insert, {4, u"d"_s}), 1);
    EXPECT_EQ(names(), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    level.commit();
  }

  // After the last read another connection can write the file at once.
  EXPECT_EQ(names().size(), 4);
  kib::SqlDb other;
  other.open(file);
  other.setBusyTimeout(0);
  EXPECT_NO_THROW(other.execute(u"UPDATE T SET Name = 'x' WHERE ID = 1"_s));
  other.close();
  EXPECT_EQ(names().first(), u"x"_s);

  // Closed and opened again, the connection prepares anew.
  con = GetParam().open(file);
  EXPECT_EQ(names().size(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, KeptStatementsTest,
    ::testing::Values(EngineCase{"File",
                                 [](const QString& file) -> std::unique_ptr<kib::ZenrolConnection> {
                                   auto c = std::make_unique<kib::ZenrolSqliteConnection>();
                                   c->open(file, false, false);
                                   return c;
                                 }},
                      EngineCase{"Odbc",
                                 [](const QString& file) -> std::unique_ptr<kib::ZenrolConnection> {
                                   auto c = std::make_unique<kib::ZenrolOdbcConnection>();
                                   c->open(u"Driver=SQLite3;Database="_s + file);
                                   return c;
                                 }}),
    [](const ::testing::TestParamInfo<EngineCase>& info) { return std::string(info.param.name); });

// Two leases of one text at once: the inner one gets a statement of its
// own, and the kept one is found again when both have ended.
TEST(KeptStatements, TheSameTextNestedGetsAStatementOfItsOwn) {
  kib::KeptStatements<int> cache;
  int prepared = 0, done = 0;
  auto prepare = [&prepared] { return ++prepared; };
  auto finish = [&done](int&) { ++done; };
  {
    kib::KeptStatements<int>::Lease outer(cache, u"a"_s, prepare, finish);
    kib::KeptStatements<int>::Lease inner(cache, u"a"_s, prepare, finish);
    EXPECT_EQ(*outer, 1);
    EXPECT_EQ(*inner, 2);
  }
  kib::KeptStatements<int>::Lease again(cache, u"a"_s, prepare, finish);
  EXPECT_EQ(*again, 1);
  EXPECT_EQ(prepared, 2);
  EXPECT_EQ(done, 2);
  EXPECT_EQ(cache.size(), 1);
}

}  // namespace
