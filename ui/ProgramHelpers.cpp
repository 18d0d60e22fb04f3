#include "ui/ProgramHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>
#include <optional>
#include <utility>

#include "core/base/Messages.h"
#include "core/state/ProgramGlobals.h"
#include "ui/WaitCursor.h"

namespace {

// The hourglass these routines show; nullopt while they show none.
std::optional<HourGlass>& OwnHourGlass() {
  static std::optional<HourGlass> glass;
  return glass;
}
bool& RememberedHourGlass() {
  static bool remembered = false;
  return remembered;
}

void ShowOwnHourGlass(bool on) {
  auto& glass = OwnHourGlass();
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

// Runs the loop until it is told to quit. The windows keep painting but
// take no input: input that arrives meanwhile is held back by the loop and
// afterwards handed to the still disabled windows, which drop it.
void WaitPainting(QEventLoop& loop) {
  QList<QPointer<QWidget>> disabled;
  for (QWidget* w : QApplication::topLevelWidgets()) {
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
  for (const QString& entry : list.split(QLatin1Char(';'))) {
    if (!entry.trimmed().isEmpty()) files.append(entry);
  }
  return files;
}

void ShellOpenFiles(const QString& list) {
  for (const QString& file : ShellFileList(list)) {
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
      ShowTaskMessage(QStringLiteral("Die Datei '%1' konnte nicht geöffnet werden.").arg(file), mtWarning, mbOK);
  }
}

QString UnquotedProgramName(const QString& file) {
  QString name = file;
  name.remove(QLatin1Char('"'));
  return name.trimmed();
}

QStringList ProgramArguments(const QString& parameters) { return QProcess::splitCommand(parameters); }

bool RunProgram(const QString& file, const QStringList& parameters, bool wait) {
  const QString program = UnquotedProgramName(file);
  bool started = false;
  if (!program.isEmpty() && StartHook()) {
    started = StartHook()(program, parameters, wait);
  } else if (!program.isEmpty()) {
    if (wait) {
      QProcess process;
      QEventLoop loop;
      QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
      QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) loop.quit();
      });
      process.setProcessChannelMode(QProcess::ForwardedChannels);
      process.start(program, parameters);
      started = process.waitForStarted(-1);
      if (started && process.state() != QProcess::NotRunning) WaitPainting(loop);
    } else {
      started = QProcess::startDetached(program, parameters);
    }
  }
  if (!started) ShowTaskMessage(QStringLiteral("Fehler beim Starten von ") + program, mtError, mbOK);
  return started;
}

QRect InfoPanelRect(const QSize& window, int textWidth) {
  const int width = textWidth + 50;
  const int height = 75;
  const int left = width < window.width() ? (window.width() - width) / 2 : 0;
  const int top = height < window.height() ? (window.height() - height) / 2 : 0;
  return QRect(left, top, width, height);
}

void ShowInfoPanel(QWidget* window, QLabel* panel, const QString& text) {
  if (!window || !panel) return;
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
  auto* panel = window->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
  if (!panel) {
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
    bar->setRange(0, max);
    bar->setValue(0);
  }
  LetEventsRun();
}

void StatusProgressStep(QStatusBar* statusBar) {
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

int ToolbarHeightForScreenHeight(int screenHeight) { return screenHeight < 2160 ? 120 : 175; }

int GetToolbarHeight() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? ToolbarHeightForScreenHeight(screen->geometry().height()) : ToolbarHeightForScreenHeight(0);
}
