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
struct WaitCounter : IKibWarteCursor {
  int open = 0;
  void BeginWarten() override { ++open; }
  void EndeWarten() override { --open; }
};

// Puts the counter in place of the window layer's cursor for one test.
struct CounterInstalled {
  explicit CounterInstalled(WaitCounter& c) : previous(KibWarteCursor) { KibWarteCursor = &c; }
  ~CounterInstalled() { KibWarteCursor = previous; }
  IKibWarteCursor* previous;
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
