#pragma once
// Helpers near the platform that many windows share: ending the program
// with a message, the hourglass, opening files with their associated
// programs and starting programs, the centred info panel of long steps, the
// progress bar in a window's status bar and the tool-bar height of large
// screens.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class QLabel;
class QProgressBar;
class QStatusBar;
class QWidget;

// Sets ProgrammEndet first (so start-up and other handlers stand still
// while the message is open), shows a non-empty message as an error and
// then tells the application to quit once control is back in its event loop.
void TerminateProgram(const QString& message);

// What tests put in place of telling the application to quit (the last step
// of TerminateProgram) and of starting a process (the start inside
// RunProgram, given the unquoted program). Everything around them stays.
// Empty puts the real one back; each returns the one it replaced.
using QuitApplicationHook = std::function<void()>;
QuitApplicationHook SetQuitApplicationHook(QuitApplicationHook hook);
using StartProgramHook = std::function<bool(const QString& program, const QStringList& parameters, bool wait)>;
StartProgramHook SetStartProgramHook(StartProgramHook hook);

// The program's own hourglass on top of the application's override cursor
// (the one HourGlass uses, so both nest). SetHourglassCursor remembers
// whether it was already showing, RestoreCursor goes back to that, and
// SetDefaultCursor takes it away and makes "no hourglass" the remembered state.
void SetHourglassCursor();
void RestoreCursor();
void SetDefaultCursor();

// The entries of a ";"-separated file list; empty entries (a trailing ";")
// name nothing.
QStringList ShellFileList(const QString& list);
// Opens every file of the list with the program the desktop associates with
// it; a file that cannot be handed over is reported.
void ShellOpenFiles(const QString& list);

// The program name without any double quotes and outer blanks.
QString UnquotedProgramName(const QString& file);
// Parameters written as one command-line text, split into arguments at
// blanks; double quotes group an argument with blanks, three in a row stand
// for a quote. No shell is involved: nothing in them is run or expanded.
QStringList ProgramArguments(const QString& parameters);
// Starts the program directly with its argument list (never through a
// shell). With wait it returns when the process has ended; windows keep
// painting meanwhile but take no input. A program that cannot be started
// gives "Fehler beim Starten von <file>" and false.
// Parameters given as one text go through ProgramArguments first.
bool RunProgram(const QString& file, const QStringList& parameters, bool wait);

// Starts the program whose file content is `bytes` without waiting and
// without any file name: the bytes go into an anonymous in-memory file,
// sealed against any change, and that file is started as it is (a script
// too, through its "#!" line). Whatever happens to any name in a folder
// meanwhile, exactly these bytes run. `name` is the program's name for the
// process list. False with `error` (the system's reason) when it could not
// be started; nothing is reported here.
bool RunProgramFromBytes(const QByteArray& bytes, const QString& name, const QStringList& parameters,
                         QString* error = nullptr);
// Tests are told of every start from bytes just before it; the start goes
// on. Empty removes the observer; returns the one it replaced.
using StartFromBytesObserver = std::function<void(const QByteArray& bytes, const QStringList& parameters)>;
StartFromBytesObserver SetStartFromBytesObserver(StartFromBytesObserver observer);

// Where the info panel goes in a window of the given size: height 75, the
// text width plus 50 wide, centred, at 0 on a side where it is larger.
QRect InfoPanelRect(const QSize& window, int textWidth);
// Puts the panel (a child of the window) there with the text, in front, and
// lets pending events run so it shows at once.
void ShowInfoPanel(QWidget* window, QLabel* panel, const QString& text);
void HideInfoPanel(QLabel* panel);
// The window's own panel of that object name, made the first time: shows the
// text, or hides the panel when the text is empty.
void ShowWindowInfoPanel(QWidget* window, const QString& name, const QString& text);

// The progress bar of a window's status bar: the child QProgressBar named
// kStatusProgressName, added as a permanent widget the first time when the
// status bar holds none. Each routine lets pending events run afterwards.
inline constexpr const char* kStatusProgressName = "StatusProgress";
QProgressBar* StatusProgressBar(QStatusBar* statusBar);
void StatusProgressStart(QStatusBar* statusBar, int max);
void StatusProgressStep(QStatusBar* statusBar);
void StatusProgressSetPos(QStatusBar* statusBar, int pos);
void StatusProgressReset(QStatusBar* statusBar);

// 120 pixels, on screens from 2160 pixels height 175.
int ToolbarHeightForScreenHeight(int screenHeight);
// For the primary screen (120 without one).
int GetToolbarHeight();
