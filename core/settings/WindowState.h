#pragma once
// Stored state of a window (tFormular) in a window section of the per-user
// settings file, and the rule that keeps a restored window on the screen.

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include "core/settings/SettingsTable.h"
#include "core/state/KibRecords.h"
#include "platform/KibIniFile.h"

// The keys of a window section, the same in every one. Position and size
// have no default of their own: a missing one keeps what the reader gives.
const SettingTable<tFormular>& FormularSettings();

// The main window was closed maximised: the key "Maximiert" of its section;
// its tFormular then holds its normal geometry. Only the main window comes
// back maximised, so the flag is kept beside the window state every window
// shares, as a program-wide value the per-user settings file reads and
// writes.
extern bool MainWindowMaximised;

// Reads the window keys of section (missing keys take the given defaults,
// the rest their fixed defaults) and then applies CheckFormular with the
// default width and height. Note the order: height, width, top, left.
void ReadFormular(tFormular& f, const kib::KibIniFile& ini, const QString& section, int defH, int defW, int defT,
                  int defL);
void WriteFormular(const tFormular& f, kib::KibIniFile& ini, const QString& section);

// Moves a window whose left (top) edge lies in the last fifth of the desktop,
// or that shows less than a fifth of its width (height) right of (below) the
// desktop's left (top) edge, to that edge; a width or height of 0 or less
// takes the default.
void CheckFormular(tFormular& f, int defW, int defH, const QRect& desktop);
// The same on the virtual desktop of all screens; without screens only the
// sizes are checked.
void CheckFormular(tFormular& f, int defW, int defH);

// What decides where a window opens. Rects are in desktop coordinates; the
// stored rect and the result are the client area, as FormBoundsToFormular
// stores it, and the frame lies around it.
struct WindowPlacementInput {
  QRect stored;     // empty: nothing stored
  QRect available;  // available area of the window's screen
  QMargins frame;   // window frame around the client area
  QRect parent;     // frame of the parent window; empty: the screen is the parent
  bool dialog = false;
  QSize sizeHint;  // a dialog opens at it; a window at least at it, as the screen allows
};

// The client rect of the window: a stored rect shrunk and moved so that its
// frame lies inside the available area; without one a dialog at its size
// hint and a window at a share of the available area, centred on the
// parent and kept inside the available area as well.
QRect PlacedWindowRect(const WindowPlacementInput& p);

// The screen a rect lies on: the one it overlaps most; -1 when it overlaps
// none of them.
int ScreenOfRect(const QRect& rect, const QList<QRect>& screens);
