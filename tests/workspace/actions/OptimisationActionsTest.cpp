// The main window's optimisation action: once the window has closed, the
// lists and both grids load anew from the file, which takes a while on a
// large school and so runs under the wait cursor.
#include "workspace/actions/OptimisationActions.h"

#include <gtest/gtest.h>

#include "core/state/KibDat.h"
#include "core/state/MainWindowHooks.h"
#include "tests/core/store/CoursePlanFixture.h"
#include "tests/workspace/actions/StubActionWindow.h"

using namespace kurstest;

namespace {

// Counts the wait cursors the data module's hook has open.
struct WaitCounter {
  int open = 0;
};

// Puts the counter in place of the window layer's cursor for one test: each
// guard the hook hands out counts as open until it is released.
struct CounterInstalled {
  explicit CounterInstalled(WaitCounter& c) : previous(KibWarteCursor) {
    Counter() = &c;
    KibWarteCursor = []() -> std::shared_ptr<void> {
      WaitCounter* counter = Counter();
      ++counter->open;
      return std::shared_ptr<WaitCounter>(counter, [](WaitCounter* released) { --released->open; });
    };
  }
  ~CounterInstalled() {
    KibWarteCursor = previous;
    Counter() = nullptr;
  }
  CounterInstalled(const CounterInstalled&) = delete;
  CounterInstalled& operator=(const CounterInstalled&) = delete;
  static WaitCounter*& Counter() {
    static WaitCounter* counter = nullptr;
    return counter;
  }
  decltype(KibWarteCursor) previous;
};

// The main window as the action sees it: records the wait cursors open at
// each reload.
struct ReloadingWindow : kibtest::StubActionWindow {
  explicit ReloadingWindow(const WaitCounter& c) : counter(c) {}
  const WaitCounter& counter;
  QList<int> atReload;
  void InitListenUndAnsicht() override { atReload << counter.open; }
  void KursWahlenNeuLaden() override { atReload << counter.open; }
  bool ReInitKibDB(const QString&) override { return true; }
};

class OptimisationAction : public KursPlan {
 protected:
  void SetUp() override {
    KursPlan::SetUp();
    Laden();
    ASSERT_TRUE(dm.OpenQryKib("SELECT * FROM KursWahlen", {}, "ORDER BY ID", dm.qryKursWahlen));
    KibDat.KursProfil.WunschModus = true;
  }
};

}  // namespace

TEST_F(OptimisationAction, TheGridsReloadUnderTheWaitCursorOnceTheWindowHasClosed) {
  WaitCounter counter;
  CounterInstalled installed(counter);
  ReloadingWindow window(counter);
  int whileOpen = -1;
  EXPECT_TRUE(KursOptimierung(window, [&] { whileOpen = counter.open; }));
  EXPECT_EQ(whileOpen, 0);  // the window waits for the user with the normal cursor
  EXPECT_EQ(window.atReload, (QList<int>{1, 1}));
  EXPECT_EQ(counter.open, 0);
}
