/*
 * Wraps platform services for the windows: ending the program through a quit queued into the event
 * loop, a remembered hourglass built on HourGlass, opening files through the desktop, starting
 * programs with QProcess or from bytes in a sealed memfd through a double fork, a centred info
 * panel and a status-bar progress bar. Every panel and progress routine lets pending events run
 * after its change. Three function-local statics hold the replaceable hooks for quitting, starting
 * a process and observing starts from bytes; the Set functions swap them and hand back the
 * previous one.
 */
#include "ui/ProgramHelpers.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "core/base/Messages.h"
#include "core/state/ProgramGlobals.h"
#include "ui/WaitCursor.h"

namespace {

// The hourglass these routines show; nullopt while they show none.
std::optional<HourGlass>& OwnHourGlass() {
  static std::optional<HourGlass> glass;
  return glass;
}
// The state RestoreCursor goes back to: whether the hourglass was already showing at the last
// SetHourglassCursor.
bool& RememberedHourGlass() {
  static bool remembered = false;
  return remembered;
}

void ShowOwnHourGlass(bool on) {
  auto& glass = OwnHourGlass();
  // Emplacing only when none is held keeps at most one HourGlass alive, so repeated calls add no
  // further levels.
  if (on && !glass) glass.emplace();
  if (!on) glass.reset();
}

void LetEventsRun() { QCoreApplication::processEvents(); }

QuitApplicationHook& QuitHook() {
  static QuitApplicationHook hook;
  return hook;
}
StartProgramHook& StartHook() {
  static StartProgramHook hook;
  return hook;
}
StartFromBytesObserver& StartFromBytesWatch() {
  static StartFromBytesObserver observer;
  return observer;
}

// Runs the loop until it is told to quit. The windows keep painting but
// take no input: input that arrives meanwhile is held back by the loop and
// afterwards handed to the still disabled windows, which drop it.
void WaitPainting(QEventLoop& loop) {
  // Guarded pointers, so a window destroyed during the wait is skipped when re-enabling.
  QList<QPointer<QWidget>> disabled;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Only windows that were enabled are disabled and recorded, so a window someone else disabled
    // stays disabled afterwards.
    if (w->isVisible() && w->isEnabled()) {
      w->setEnabled(false);
      disabled.append(w);
    }
  }
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  QCoreApplication::processEvents();
  for (const QPointer<QWidget>& w : disabled)
    if (w) w->setEnabled(true);
}

}  // namespace

void TerminateProgram(const QString& message) {
  ProgrammEndet = true;
  if (!message.isEmpty()) ShowTaskMessage(message, mtError, mbOK);
  // A set hook replaces only the quit itself; the flag and the message have already been handled.
  if (QuitHook()) return QuitHook()();
  // Queued, so the program ends once control is back in an event loop,
  // also when that loop has not started yet.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

QuitApplicationHook SetQuitApplicationHook(QuitApplicationHook hook) { return std::exchange(QuitHook(), hook); }

StartProgramHook SetStartProgramHook(StartProgramHook hook) { return std::exchange(StartHook(), hook); }

void SetHourglassCursor() {
  // Example: hourglass already on gives true, so RestoreCursor keeps it; off gives false, so
  // RestoreCursor removes it again.
  RememberedHourGlass() = OwnHourGlass().has_value();
  ShowOwnHourGlass(true);
}

void RestoreCursor() { ShowOwnHourGlass(RememberedHourGlass()); }

void SetDefaultCursor() {
  ShowOwnHourGlass(false);
  RememberedHourGlass() = false;
}

QStringList ShellFileList(const QString& list) {
  QStringList files;
  // Entries stay untrimmed and only blank ones are dropped: "a.txt; ;b.txt;" gives "a.txt" and
  // "b.txt".
  for (const QString& entry : list.split(QLatin1Char(';'))) {
    if (!entry.trimmed().isEmpty()) files.append(entry);
  }
  return files;
}

void ShellOpenFiles(const QString& list) {
  for (const QString& file : ShellFileList(list)) {
    // A failed hand-over is reported and the remaining files are still opened.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
      ShowTaskMessage(QStringLiteral("Die Datei '%1' konnte nicht geöffnet werden.").arg(file), mtWarning, mbOK);
  }
}

QString UnquotedProgramName(const QString& file) {
  QString name = file;
  // Removes every double quote, not only the outer ones: "\"/opt/my tool\" " becomes "/opt/my
  // tool".
  name.remove(QLatin1Char('"'));
  return name.trimmed();
}

QStringList ProgramArguments(const QString& parameters) { return QProcess::splitCommand(parameters); }

bool RunProgram(const QString& file, const QStringList& parameters, bool wait) {
  const QString program = UnquotedProgramName(file);
  bool started = false;
  // An empty program name takes neither branch, so started stays false and the error is shown.
  if (!program.isEmpty() && StartHook()) {
    started = StartHook()(program, parameters, wait);
  } else if (!program.isEmpty()) {
    if (wait) {
      QProcess process;
      QEventLoop loop;
      QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
      // Only FailedToStart ends the wait here; a crash or other error still ends in finished.
      QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) loop.quit();
      });
      // The child's output goes straight to this process's channels, so no unread pipe can fill
      // and stall it while waiting.
      process.setProcessChannelMode(QProcess::ForwardedChannels);
      process.start(program, parameters);
      // Blocks without a time limit until the process has started or failed to start.
      started = process.waitForStarted(-1);
      // A process no longer running would never quit the loop, so the wait is skipped.
      if (started && process.state() != QProcess::NotRunning) WaitPainting(loop);
    } else {
      started = QProcess::startDetached(program, parameters);
    }
  }
  if (!started) ShowTaskMessage(QStringLiteral("Fehler beim Starten von ") + program, mtError, mbOK);
  return started;
}

StartFromBytesObserver SetStartFromBytesObserver(StartFromBytesObserver observer) {
  return std::exchange(StartFromBytesWatch(), std::move(observer));
}

bool RunProgramFromBytes(const QByteArray& bytes, const QString& name, const QStringList& parameters, QString* error) {
  // Turns an errno value into the system's text for the caller and always yields false.
  const auto fail = [error](int code) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(code));
    return false;
  };
  // The observer runs before anything else, also when the start then fails.
  if (StartFromBytesWatch()) StartFromBytesWatch()(bytes, parameters);
  // The label names the memfd and becomes argv[0].
  const QByteArray label = QFile::encodeName(name.isEmpty() ? QStringLiteral("kibano-program") : name);
  // MFD_CLOEXEC keeps the descriptor out of other children; MFD_ALLOW_SEALING is needed for the
  // seals below.
  const int fd = ::memfd_create(label.constData(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return fail(errno);
  qsizetype done = 0;
  // Writes may be partial or interrupted: EINTR retries, zero or an error stops, and the size
  // check below catches the shortfall.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  // The execute bit is needed for fexecve; the seals then forbid writing, resizing and adding or
  // removing seals.
  if (done != bytes.size() || ::fchmod(fd, 0700) != 0 ||
      ::fcntl(fd, F_ADD_SEALS, F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE) != 0) {
    // A short write leaves errno meaningless, so it is reported as EIO.
    const int code = done != bytes.size() ? EIO : errno;
    ::close(fd);
    return fail(code);
  }
  // Everything the child needs is made before the fork: between fork and
  // exec only calls safe in a copy of a threaded process run.
  std::vector<QByteArray> args{label};
  for (const QString& p : parameters) args.push_back(QFile::encodeName(p));
  std::vector<char*> argv;
  // The pointers point into args, which must stay unchanged until fexecve.
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The exec's failure comes back through a pipe that a successful exec closes.
  int report[2];
  // With O_CLOEXEC a successful exec closes the write end, so the parent reads end of file; a
  // failed exec writes its errno instead.
  if (::pipe2(report, O_CLOEXEC) != 0) {
    const int code = errno;
    ::close(fd);
    return fail(code);
  }
  // The intermediate child only forks once more and exits with 0, or with 1 when that fork failed.
  const pid_t child = ::fork();
  if (child == 0) {
    // A grandchild runs the program, so it is nobody's child here and this
    // program may end before it.
    const pid_t runner = ::fork();
    if (runner == 0) {
      ::setsid();
      // The program file stays open across the exec: a script's
      // interpreter reads it by its descriptor.
      ::fcntl(fd, F_SETFD, 0);
      ::fexecve(fd, argv.data(), environ);
      // Reached only when fexecve failed; its errno goes to the parent before exiting with 127.
      const int code = errno;
      [[maybe_unused]] const ssize_t w = ::write(report[1], &code, sizeof code);
      ::_exit(127);
    }
    ::_exit(runner < 0 ? 1 : 0);
  }
  ::close(report[1]);
  ::close(fd);
  // Both unused descriptors are already closed above, so only the read end is left to close.
  if (child < 0) {
    const int code = errno;
    ::close(report[0]);
    return fail(code);
  }
  int status = 0;
  // Reaps the intermediate child, which exits at once, so this does not wait for the program.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int code = 0;
  ssize_t got;
  do {
    // Blocks until the grandchild's exec closes the write end or it writes its errno.
    got = ::read(report[0], &code, sizeof code);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == sizeof code) return fail(code);
  // The intermediate fork failed or was killed.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail(EAGAIN);
  return true;
}

QRect InfoPanelRect(const QSize& window, int textWidth) {
  // Example: window 800×600, text width 300 gives 350×75 at left 225, top 262.
  const int width = textWidth + 50;
  const int height = 75;
  // A panel wider than the window starts at 0 instead of a negative offset.
  const int left = width < window.width() ? (window.width() - width) / 2 : 0;
  const int top = height < window.height() ? (window.height() - height) / 2 : 0;
  return QRect(left, top, width, height);
}

void ShowInfoPanel(QWidget* window, QLabel* panel, const QString& text) {
  if (!window || !panel) return;
  // The panel must be a child of the window so the geometry below is in its coordinates.
  if (panel->parentWidget() != window) panel->setParent(window);
  // It lies over grids and text: without its own background it could not be read.
  panel->setAutoFillBackground(true);
  if (panel->frameShape() == QFrame::NoFrame) panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setAlignment(Qt::AlignCenter);
  panel->setTextFormat(Qt::PlainText);
  panel->setGeometry(InfoPanelRect(window->size(), QFontMetrics(window->font()).horizontalAdvance(text)));
  panel->show();
  panel->raise();
  panel->setText(text);
  LetEventsRun();
}

void HideInfoPanel(QLabel* panel) {
  if (panel) panel->hide();
  LetEventsRun();
}

void ShowWindowInfoPanel(QWidget* window, const QString& name, const QString& text) {
  // Only direct children are searched, so a same-named label deeper inside is not taken.
  auto* panel = window->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
  if (!panel) {
    // Hiding a panel that does not exist needs nothing, so none is created.
    if (text.isEmpty()) return;
    panel = new QLabel(window);
    panel->setObjectName(name);
    panel->hide();
  }
  if (text.isEmpty())
    HideInfoPanel(panel);
  else
    ShowInfoPanel(window, panel, text);
}

QProgressBar* StatusProgressBar(QStatusBar* statusBar) {
  if (!statusBar) return nullptr;
  // Searches all descendants, so a bar of this name anywhere under the status bar is reused.
  auto* bar = statusBar->findChild<QProgressBar*>(QString::fromLatin1(kStatusProgressName));
  if (!bar) {
    bar = new QProgressBar(statusBar);
    bar->setObjectName(QString::fromLatin1(kStatusProgressName));
    bar->setTextVisible(false);
    statusBar->addPermanentWidget(bar);
  }
  return bar;
}

void StatusProgressStart(QStatusBar* statusBar, int max) {
  if (QProgressBar* bar = StatusProgressBar(statusBar)) {
    // A maximum of 0 makes QProgressBar show a busy indicator.
    bar->setRange(0, max);
    bar->setValue(0);
  }
  LetEventsRun();
}

void StatusProgressStep(QStatusBar* statusBar) {
  // QProgressBar ignores values past its maximum, so extra steps leave it full.
  if (QProgressBar* bar = StatusProgressBar(statusBar)) bar->setValue(bar->value() + 1);
  LetEventsRun();
}

void StatusProgressSetPos(QStatusBar* statusBar, int pos) {
  if (QProgressBar* bar = StatusProgressBar(statusBar)) bar->setValue(pos);
  LetEventsRun();
}

void StatusProgressReset(QStatusBar* statusBar) {
  if (QProgressBar* bar = StatusProgressBar(statusBar)) bar->setValue(0);
  LetEventsRun();
}

// Example: 1080 gives 120, 2160 gives 175.
int ToolbarHeightForScreenHeight(int screenHeight) { return screenHeight < 2160 ? 120 : 175; }

int GetToolbarHeight() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen the height 0 gives 120.
  return screen ? ToolbarHeightForScreenHeight(screen->geometry().height()) : ToolbarHeightForScreenHeight(0);
}
