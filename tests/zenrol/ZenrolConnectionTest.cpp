#include "zenrol/ZenrolConnection.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Counts the transaction calls; commit fails while `commitFails`.
class CountingConnection : public kib::ZenrolConnection {
 public:
  bool isOpen() const override { return true; }
  void close() override {}
  Engine engine() const override { return Engine::Other; }
  kib::SqlRows query(const QString&, const QVariantList&) override { return {}; }
  int execute(const QString&, const QVariantList&) override { return 0; }
  QStringList tableNames() override { return {}; }
  void begin() override { ++depth; }
  void commit() override {
    if (commitFails) throw std::runtime_error("commit failed");
    --depth;
  }
  void rollback() override {
    --depth;
    ++rollbacks;
  }
  int depth = 0;
  int rollbacks = 0;
  bool commitFails = false;
};

}  // namespace

// A level left without commit, or whose commit fails, is rolled back, so the
// connection's nesting is where it was before the level.
TEST(ZenrolTransactionLevel, EndsItsLevelOnEveryWayOut) {
  const struct {
    const char* name;
    bool commit;
    bool commitFails;
    int rollbacks;
  } faelle[] = {{"committed", true, false, 0}, {"left", false, false, 1}, {"commit failed", true, true, 1}};
  for (const auto& fall : faelle) {
    CountingConnection con;
    con.commitFails = fall.commitFails;
    {
      kib::ZenrolTransactionLevel level(con);
      if (fall.commit) {
        EXPECT_EQ(fall.commitFails, [&] {
          try {
            level.commit();
            return false;
          } catch (const std::exception&) {
            return true;
          }
        }()) << fall.name;
      }
    }
    EXPECT_EQ(con.depth, 0) << fall.name;
    EXPECT_EQ(con.rollbacks, fall.rollbacks) << fall.name;
  }
}
