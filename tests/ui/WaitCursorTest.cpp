// The wait cursor of long work: gone again whatever way the work ends, and
// out of the way of a window that waits for the user inside such work.
#include "ui/WaitCursor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QTimer>
#include <functional>
#include <stdexcept>

#include "core/base/Messages.h"
#include "core/state/MainWindowHooks.h"
#include "platform/ModalRun.h"
#include "platform/TaskDialog.h"
#include "tests/support/ModalScript.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// The application's override cursors, top first, as shapes.
QList<Qt::CursorShape> OverrideStack() {
  QList<Qt::CursorShape> shapes;
  QList<QCursor> taken;
  while (const QCursor* c = QGuiApplication::overrideCursor()) {
    shapes << c->shape();
    taken.prepend(*c);
    QGuiApplication::restoreOverrideCursor();
  }
  for (const QCursor& c : taken) QGuiApplication::setOverrideCursor(c);
  return shapes;
}

// The data module's hook as the program installs it, for one test.
class InstalledHook {
 public:
  InstalledHook() : m_previous(KibWarteCursor) { InstallWaitCursor(); }
  ~InstalledHook() { KibWarteCursor = m_previous; }

 private:
  decltype(KibWarteCursor) m_previous;
};

}  // namespace

TEST(WaitCursor, NoGuardLeavesTheCursorBehindWhenAnExceptionEndsTheWork) {
  InstalledHook hook;
  const struct {
    const char* name;
    std::function<void()> work;
  } cases[] = {
      {"HourGlass",
       [] {
         HourGlass wait;
         throw std::runtime_error("disk full");
       }},
      {"nested HourGlasses",
       [] {
         HourGlass outer;
         HourGlass inner;
         throw std::runtime_error("disk full");
       }},
      {"the data module's guard",
       [] {
         TKibWarten wait;
         HourGlass inner;
         throw std::runtime_error("disk full");
       }},
      {"a window waiting for the user inside the work",
       [] {
         HourGlass wait;
         kib::UserTurnCursor userTurn;
         HourGlass again;
         throw std::runtime_error("disk full");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.work(), std::runtime_error);
    EXPECT_EQ(OverrideStack(), QList<Qt::CursorShape>{});
  }
  // The next work shows its cursor as before and takes it away again.
  {
    TKibWarten wait;
    EXPECT_EQ(OverrideStack(), QList<Qt::CursorShape>{Qt::WaitCursor});
  }
  EXPECT_EQ(OverrideStack(), QList<Qt::CursorShape>{});
}

TEST(WaitCursor, TheUsersTurnShowsTheNormalCursorOverEveryWaitCursorAndEndsWithIt) {
  const QList<Qt::CursorShape> none;
  {
    HourGlass outer;
    HourGlass inner;
    {
      kib::UserTurnCursor userTurn;
      EXPECT_EQ(OverrideStack(), (QList<Qt::CursorShape>{Qt::ArrowCursor, Qt::WaitCursor, Qt::WaitCursor}));
      {
        HourGlass painting;  // work the waiting window starts shows as usual
        EXPECT_EQ(OverrideStack().first(), Qt::WaitCursor);
      }
      EXPECT_EQ(OverrideStack().first(), Qt::ArrowCursor);
    }
    EXPECT_EQ(OverrideStack(), (QList<Qt::CursorShape>{Qt::WaitCursor, Qt::WaitCursor}));
  }
  EXPECT_EQ(OverrideStack(), none);
  {
    kib::UserTurnCursor userTurn;  // with no wait cursor to cover
    EXPECT_EQ(OverrideStack(), none);
  }
  EXPECT_EQ(OverrideStack(), none);
}

// A message or a window that waits for the user inside long work shows the
// normal cursor, on top of the wait cursors; they are back once it closes.
TEST(WaitCursor, AWindowWaitingForTheUserInsideLongWorkShowsTheNormalCursor) {
  const QList<Qt::CursorShape> oben{Qt::ArrowCursor, Qt::WaitCursor, Qt::WaitCursor};
  const QList<Qt::CursorShape> danach{Qt::WaitCursor, Qt::WaitCursor};
  InstalledHook hook;
  HourGlass outer;
  TKibWarten inner;  // the data module's long step
  {
    SCOPED_TRACE("a real message");
    const kib::TaskDialogAnswerer previous = kib::SetTaskDialogAnswerer({});
    QList<Qt::CursorShape> gesehen;
    QTimer::singleShot(0, [&gesehen] {
      gesehen = OverrideStack();
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    ShowTaskMessage(u"Die Datei fehlt."_s, mtWarning, mbOK);
    kib::SetTaskDialogAnswerer(previous);
    EXPECT_EQ(gesehen, oben);
    EXPECT_EQ(OverrideStack(), danach);
  }
  {
    SCOPED_TRACE("a modal window");
    kibtest::RealModalWindows real;
    QDialog fenster;
    QList<Qt::CursorShape> gesehen;
    QTimer::singleShot(0, [&] {
      gesehen = OverrideStack();
      fenster.reject();
    });
    kib::RunModal(fenster);
    EXPECT_EQ(gesehen, oben);
    EXPECT_EQ(OverrideStack(), danach);
  }
}
