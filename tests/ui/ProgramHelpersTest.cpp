/*
 * Tests the program helpers: the toolbar height rule, starting external programs, opening files
 * through the desktop, the centred info panel, the status bar progress bar, nested busy cursors
 * and TerminateProgram. The program tests use a shell script that records its arguments, so
 * splitting and quoting can be checked from its output file. Message boxes are answered by
 * DialogScript or a task dialog answerer. Opened URLs are captured by UrlRecorder instead of
 * reaching the desktop. The TerminateProgram test runs the application's event loop and resets the
 * global ProgrammEndet at the end.
 */
#include "ui/ProgramHelpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include "core/base/Messages.h"
#include "core/state/ProgramGlobals.h"
#include "tests/support/DialogScript.h"
#include "tests/support/UrlRecorder.h"
#include "ui/WaitCursor.h"

namespace {

QByteArray ReadAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A program that writes each argument it gets on a line of its own into
// args.txt next to itself.
QString WriteArgumentRecorder(const QString& folder) {
  // The blank in the script's name checks that a program path with spaces still starts.
  const QString program = folder + "/mein programm.sh";
  QFile f(program);
  if (!f.open(QIODevice::WriteOnly)) return QString();
  // Each argument is printed on its own line, so "a b" stays one line and any wrong splitting
  // would show up as extra lines.
  f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n");
  f.close();
  // Owner read, write and execute permissions let the script be started directly.
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return program;
}

Qt::CursorShape CurrentOverride() {
  const QCursor* c = QGuiApplication::overrideCursor();
  return c ? c->shape() : Qt::BitmapCursor;  // BitmapCursor stands for "none"
}

}  // namespace

TEST(ProgramHelpers, ToolbarHeightGrowsFrom2160Pixels) {
  // The step lies at 2160: 2159 still gives 120, and 2160 gives 175.
  const QList<QPair<int, int>> cases = {{0, 120}, {1080, 120}, {2159, 120}, {2160, 175}, {4320, 175}};
  for (const auto& [screen, height] : cases) EXPECT_EQ(ToolbarHeightForScreenHeight(screen), height) << screen;
  EXPECT_EQ(GetToolbarHeight(), 120);  // the offscreen screen is small
}

TEST(ProgramHelpers, QuotedProgramStartsUnquotedWithItsArgumentsUntouched) {
  QTemporaryDir dir;
  const QString program = WriteArgumentRecorder(dir.path());
  ASSERT_FALSE(program.isEmpty());
  QWidget window;
  window.show();
  // A plain name, a quoted name, and a quoted name with blanks around it must all start the same
  // program, so the quotes and outer blanks are removed from the name.
  const QList<QString> names = {program, "\"" + program + "\"", "  \"" + program + "\"  "};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    QFile::remove(dir.filePath("args.txt"));
    // Nothing in the arguments reaches a shell: blanks, quotes and ";" stay.
    EXPECT_TRUE(RunProgram(name, ProgramArguments("\"a b\" c;rm $HOME"), true));
    EXPECT_EQ(ReadAll(dir.filePath("args.txt")), QByteArray("a b\nc;rm\n$HOME\n"));
    EXPECT_TRUE(window.isEnabled());  // input is back once the program has ended
  }
}

TEST(ProgramHelpers, ProgramThatCannotStartIsReported) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("gibtsnicht");
  // Both the waiting and the non-waiting start report the failure in one error box, which names
  // the path without its quotes.
  for (bool wait : {true, false}) {
    kibtest::DialogScript script({mrOk});
    EXPECT_FALSE(RunProgram("\"" + missing + "\"", QStringList{}, wait));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().first().instruction, "Fehler beim Starten von " + missing);
    EXPECT_EQ(script.shown().first().icon, kib::TaskIcon::Error);
  }
}

TEST(ProgramHelpers, ShellOpenFilesOpensEveryListedFile) {
  kibtest::UrlRecorder recorder;
  // Names are separated by ";". The trailing empty entry and the empty string open nothing.
  ShellOpenFiles("/tmp/a.pdf;/tmp/b.pdf;");
  ShellOpenFiles("");
  EXPECT_EQ(recorder.urls, (QList<QUrl>{QUrl::fromLocalFile("/tmp/a.pdf"), QUrl::fromLocalFile("/tmp/b.pdf")}));
}

TEST(ProgramHelpers, InfoPanelIsCentredAndAtZeroWhereItIsLarger) {
  struct Case {
    QSize window;
    int textWidth;
    QRect panel;
  };
  // The panel is the text width plus 50 wide and 75 high, centred: (800 - 200) / 2 = 300 and (600
  // - 75) / 2 = 262 after integer division. A window smaller than the panel in one direction gives
  // 0 there instead of a negative value.
  const QList<Case> cases = {
      {{800, 600}, 150, {300, 262, 200, 75}},
      {{100, 600}, 150, {0, 262, 200, 75}},  // narrow window
      {{800, 50}, 150, {300, 0, 200, 75}},   // low window
      {{200, 75}, 150, {0, 0, 200, 75}},     // exactly as large
  };
  for (const Case& c : cases) EXPECT_EQ(InfoPanelRect(c.window, c.textWidth), c.panel) << c.window.width();

  QWidget narrow;
  narrow.resize(120, 400);
  narrow.show();
  QLabel panel;
  const QString text = "Kursdaten werden gelesen ...";
  ShowInfoPanel(&narrow, &panel, text);
  EXPECT_EQ(panel.parentWidget(), &narrow);
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.text(), text);
  // The text width is measured with the window's font, so the expected width uses the same
  // metrics. The text plus 50 is wider than 120, so x is 0.
  EXPECT_EQ(panel.geometry(), QRect(0, (400 - 75) / 2, QFontMetrics(narrow.font()).horizontalAdvance(text) + 50, 75));
  HideInfoPanel(&panel);
  EXPECT_FALSE(panel.isVisible());
}

TEST(ProgramHelpers, StatusProgressDrivesOneBarInTheStatusBar) {
  QStatusBar status;
  // The bar runs from 0 to the given count and starts at 0.
  StatusProgressStart(&status, 3);
  QProgressBar* bar = StatusProgressBar(&status);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 3);
  EXPECT_EQ(bar->value(), 0);
  StatusProgressStep(&status);
  StatusProgressStep(&status);
  EXPECT_EQ(bar->value(), 2);
  StatusProgressSetPos(&status, 1);
  EXPECT_EQ(bar->value(), 1);
  StatusProgressReset(&status);
  EXPECT_EQ(bar->value(), 0);
  // Start creates the bar and the later calls find it again, so the status bar holds exactly one.
  EXPECT_EQ(status.findChildren<QProgressBar*>().size(), 1);
}

TEST(ProgramHelpers, HourglassCursorRemembersAndRestores) {
  ASSERT_EQ(CurrentOverride(), Qt::BitmapCursor);
  // SetHourglassCursor remembers the cursor shown before it, and RestoreCursor goes back to that
  // one.
  SetHourglassCursor();
  EXPECT_EQ(CurrentOverride(), Qt::WaitCursor);
  RestoreCursor();  // nothing was showing before
  EXPECT_EQ(CurrentOverride(), Qt::BitmapCursor);

  SetHourglassCursor();
  SetHourglassCursor();
  RestoreCursor();  // the hourglass was showing before the second one
  EXPECT_EQ(CurrentOverride(), Qt::WaitCursor);
  SetDefaultCursor();
  EXPECT_EQ(CurrentOverride(), Qt::BitmapCursor);
  RestoreCursor();  // the default is now the remembered cursor
  EXPECT_EQ(CurrentOverride(), Qt::BitmapCursor);

  {  // nests with the wait cursor of the data module
    // HourGlass holds a wait cursor for its scope. SetDefaultCursor inside it does not remove that
    // cursor, and when busy ends no override is left.
    HourGlass busy;
    SetHourglassCursor();
    SetDefaultCursor();
    EXPECT_EQ(CurrentOverride(), Qt::WaitCursor);
  }
  EXPECT_EQ(CurrentOverride(), Qt::BitmapCursor);
}

TEST(ProgramHelpers, TerminateProgramStopsHandlersBeforeItsMessage) {
  // ProgrammEndet must already be true when the message shows, which the answerer records below.
  ProgrammEndet = false;
  bool endedAtMessage = false;
  // Replaces the task dialog with a callback that records ProgrammEndet at that moment and answers
  // OK. The previous answerer is put back right after.
  kib::TaskDialogAnswerer previous = kib::SetTaskDialogAnswerer([&](const kib::TaskDialogSpec& spec) {
    endedAtMessage = ProgrammEndet;
    EXPECT_EQ(spec.instruction, "Programm wird gestoppt!");
    return int(mrOk);
  });
  TerminateProgram("Programm wird gestoppt!");
  kib::SetTaskDialogAnswerer(previous);
  EXPECT_TRUE(endedAtMessage);

  // The application is told to leave its event loop; the fallback only
  // keeps a broken TerminateProgram from hanging the run.
  QTimer fallback;
  fallback.setSingleShot(true);
  QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  fallback.start(20000);
  // exec returns 0 only if TerminateProgram asked the application to quit. The fallback exits with
  // 1 after 20 seconds.
  EXPECT_EQ(QApplication::exec(), 0);
  // Reset so that later tests see the program as still running.
  ProgrammEndet = false;
}
