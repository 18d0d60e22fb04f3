#include "tests/support/ScreenRun.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace kibtest {

namespace {
const char* const kScreenVar = "KIBANO_TEST_SCREEN";
const char* const kWindowManagerVar = "KIBANO_TEST_WM";

// Long enough for a busy two-core machine with the sanitizers: every wait
// ends as soon as what it waits for is there.
constexpr int kStartBoundMs = 120'000;
constexpr int kFramedBoundMs = 30'000;

// Runs the current test in a child with `env` added; a failure in the
// child fails the test.
void RunChild(const QProcessEnvironment& extra, const QString& where) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  ASSERT_NE(test, nullptr);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& key : extra.keys()) env.insert(key, extra.value(key));
  env.remove(QStringLiteral("GTEST_OUTPUT"));
  // The child runs this one test, whatever part of the program the parent runs.
  env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
  env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.setWorkingDirectory(QCoreApplication::applicationDirPath());
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name())});
  ASSERT_TRUE(child.waitForStarted());
  ASSERT_TRUE(child.waitForFinished(-1));
  const QString output = QString::fromLocal8Bit(child.readAll());
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << where.toStdString() << ":\n" << output.toStdString();
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

// Reads the process's output until `token` has come, it ended or the bound
// has passed.
bool WaitForOutput(QProcess& process, const QByteArray& token, QByteArray& seen) {
  const QDeadlineTimer deadline(kStartBoundMs);
  if (!process.waitForStarted(kStartBoundMs)) return false;
  while (!seen.contains(token)) {
    if (process.state() != QProcess::Running || deadline.hasExpired()) return false;
    process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    seen += process.readAll();
  }
  return true;
}

void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(kStartBoundMs)) {
    process.kill();
    process.waitForFinished(-1);
  }
}
}  // namespace

std::optional<QSize> ScreenOfThisRun() {
  const QByteArray v = qgetenv(kScreenVar);
  const int x = v.indexOf('x');
  if (x <= 0) return std::nullopt;
  const QSize size(v.left(x).toInt(), v.mid(x + 1).toInt());
  // The configuration must have been taken, or the test checks nothing.
  EXPECT_EQ(QGuiApplication::primaryScreen()->size(), size);
  return size;
}

void RunOnScreen(const QSize& size) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString config = dir.filePath(QStringLiteral("screen.json"));
  {
    QFile f(config);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1, "height": %2}]})")
                .arg(size.width())
                .arg(size.height())
                .toUtf8());
  }
  QProcessEnvironment env;
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
  env.insert(QString::fromLatin1(kScreenVar), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
  RunChild(env, QStringLiteral("on %1x%2").arg(size.width()).arg(size.height()));
}

void RunUnderWindowManager(const QSize& size) {
  const QString xvfbProgram = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString wmProgram = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  if (xvfbProgram.isEmpty() || wmProgram.isEmpty()) {
    if (qEnvironmentVariableIsSet("KIBANO_WM_REQUIRED"))
      FAIL() << "KIBANO_WM_REQUIRED is set but Xvfb or openbox is missing (scripts/setup installs them)";
    GTEST_SKIP() << "Xvfb or openbox missing (scripts/setup installs them): the run under a window manager is skipped";
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The X server takes the first free display and names it once it
  // accepts clients.
  QProcess xvfb;
  xvfb.start(xvfbProgram, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                           QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  QByteArray xvfbOutput;
  ASSERT_TRUE(WaitForOutput(xvfb, "\n", xvfbOutput))
      << "Xvfb did not start: " << xvfbOutput.toStdString() << xvfb.readAllStandardError().toStdString();
  const QString display = QStringLiteral(":") + QString::fromLatin1(xvfbOutput.trimmed());
  // openbox with its own default settings, not the user's; it runs the
  // startup command once it manages the screen.
  QProcess wm;
  QProcessEnvironment wmEnv = QProcessEnvironment::systemEnvironment();
  wmEnv.insert(QStringLiteral("DISPLAY"), display);
  wmEnv.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
  wm.setProcessEnvironment(wmEnv);
  wm.setProcessChannelMode(QProcess::MergedChannels);
  wm.start(wmProgram, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                       QStringLiteral("echo kibano-window-manager-ready")});
  QByteArray wmOutput;
  const bool ready = WaitForOutput(wm, "kibano-window-manager-ready", wmOutput);
  if (ready) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QString::fromLatin1(kScreenVar), QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
    env.insert(QString::fromLatin1(kWindowManagerVar), QStringLiteral("1"));
    RunChild(env, QStringLiteral("under openbox on %1x%2").arg(size.width()).arg(size.height()));
  }
  Stop(wm);
  Stop(xvfb);
  EXPECT_TRUE(ready) << "openbox did not start: " << wmOutput.toStdString();
}

bool UnderWindowManager() { return qEnvironmentVariableIsSet(kWindowManagerVar); }

QList<tFormular> StoredGeometries() {
  tFormular nichts;
  tFormular anderer;
  const bool klein = QGuiApplication::primaryScreen()->size().width() <= 1366;
  // From the 4K screen: larger than the laptop and mostly beyond it; from
  // the laptop: a window near its bottom right corner.
  if (klein) {
    anderer.L = 900;
    anderer.T = 500;
    anderer.W = 2600;
    anderer.H = 1500;
  } else {
    anderer.L = 700;
    anderer.T = 300;
    anderer.W = 640;
    anderer.H = 440;
  }
  return {nichts, anderer};
}

void ExpectFitsItsScreen(QWidget* window, const QString& what) {
  ASSERT_NE(window, nullptr) << what.toStdString();
  const QScreen* screen = window->screen();
  ASSERT_NE(screen, nullptr);
  const QRect area = screen->availableGeometry();
  if (UnderWindowManager()) {
    const bool framed = QTest::qWaitFor(
        [&] {
          return window->windowHandle() && window->windowHandle()->isExposed() &&
                 window->frameGeometry() != window->geometry() && area.contains(window->frameGeometry());
        },
        kFramedBoundMs);
    EXPECT_TRUE(framed || window->frameGeometry() != window->geometry()) << what.toStdString() << ": never framed";
  }
  const QRect frame = window->frameGeometry();
  EXPECT_TRUE(area.contains(frame)) << what.toStdString() << ": frame " << frame.x() << "," << frame.y() << " "
                                    << frame.width() << "x" << frame.height() << " on " << area.width() << "x"
                                    << area.height();
  if (area.width() > 1366) return;
  auto checkBars = [&](const QString& page) {
    QCoreApplication::processEvents();
    for (const QToolBar* bar : window->findChildren<QToolBar*>()) {
      if (!bar->isVisibleTo(window)) continue;
      const QWidget* more = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
      EXPECT_FALSE(more && more->isVisibleTo(window))
          << what.toStdString() << ": tool bar " << bar->windowTitle().toStdString() << " " << page.toStdString()
          << " hides actions at " << bar->width() << " of " << bar->sizeHint().width() << " pixels";
    }
    // A button of an action outside a QToolBar (one that wraps, a panel) is
    // wholly inside every widget around it: none is cut off by a group or
    // half of the window. A QToolBar's buttons are its extension's matter,
    // and a ribbon folded to its tabs hides them on purpose.
    for (const QToolButton* button : window->findChildren<QToolButton*>()) {
      if (!button->defaultAction() || !button->isVisibleTo(window)) continue;
      if (qobject_cast<const QToolBar*>(button->parentWidget())) continue;
      QRect seen(QPoint(0, 0), button->size());
      for (const QWidget* w = button; w != window; w = w->parentWidget()) {
        seen = seen.translated(w->pos()).intersected(QRect(QPoint(0, 0), w->parentWidget()->size()));
      }
      EXPECT_EQ(seen.size(), button->size())
          << what.toStdString() << ": button " << button->text().toStdString() << " " << page.toStdString() << " shows "
          << seen.width() << "x" << seen.height() << " of " << button->width() << "x" << button->height() << " pixels";
    }
  };
  checkBars(QString());
  // Tool bars on the pages of a ribbon are laid out when their page shows.
  for (QTabWidget* pages : window->findChildren<QTabWidget*>()) {
    if (!pages->isVisibleTo(window)) continue;
    const int current = pages->currentIndex();
    for (int i = 0; i < pages->count(); ++i) {
      pages->setCurrentIndex(i);
      checkBars(pages->tabText(i));
    }
    pages->setCurrentIndex(current);
  }
}

void ExpectNoSidewaysScrolling(const QAbstractScrollArea* area, const QString& what) {
  ASSERT_NE(area, nullptr) << what.toStdString();
  if (area->screen()->availableGeometry().width() > 1366) return;
  EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0)
      << what.toStdString() << ": shows " << area->viewport()->width() << " pixels of "
      << area->viewport()->width() + area->horizontalScrollBar()->maximum();
}

}  // namespace kibtest
