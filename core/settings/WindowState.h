#pragma once
// Stored state of a window (tFormular) in a window section of the per-user
// settings file, and the rule that keeps a restored window on the screen.

#include <QRect>
#include <QString>

#include "core/state/KibRecords.h"
#include "platform/KibIniFile.h"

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
