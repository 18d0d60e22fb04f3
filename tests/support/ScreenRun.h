#pragma once
// Window tests on screens of real sizes. The offscreen platform takes its
// screens from a configuration file named when the program starts, so a
// test runs again in a child of this program whose only screen has the
// size wanted; a failure in the child fails the test.
#include <QList>
#include <QSize>
#include <QString>
#include <optional>

#include "core/state/KibRecords.h"

class QAbstractScrollArea;
class QWidget;

namespace kibtest {

// A laptop screen and a 4K screen.
inline const QList<QSize> kTestScreens = {QSize(1366, 768), QSize(3840, 2160)};

// In a child of RunOnScreen: the size of its screen; empty otherwise.
std::optional<QSize> ScreenOfThisRun();

// Runs the current test again in a child on a screen of `size`.
void RunOnScreen(const QSize& size);

// Runs the current test again in a child on an X screen of `size` under a
// real window manager, whose frames the offscreen platform never shows:
// starts a virtual X server (Xvfb) and openbox on it, and stops them after.
// Without the two programs the test is skipped, unless KIBANO_WM_REQUIRED
// is set (as on CI), where it fails.
void RunUnderWindowManager(const QSize& size);

// In a child of RunUnderWindowManager.
bool UnderWindowManager();

// What a window is opened with on the screen of this run: nothing stored,
// and a geometry the user left on the other screen of kTestScreens.
QList<tFormular> StoredGeometries();

// The window's frame lies inside the available area of its screen, and on
// a screen no wider than 1366 pixels no tool bar of it, on any page of its
// ribbon, hides an action behind its extension button, nor is the button of
// an action outside a tool bar cut off by the widgets around it.
// Under a window manager the window is first waited for until it is
// framed and its frame has come to rest inside the available area (or a
// generous bound has passed).
void ExpectFitsItsScreen(QWidget* window, const QString& what);

// On a screen no wider than 1366 pixels the shown and laid-out table (or
// other scroll area) shows its whole width: it needs no horizontal scroll
// bar.
void ExpectNoSidewaysScrolling(const QAbstractScrollArea* area, const QString& what);

}  // namespace kibtest
