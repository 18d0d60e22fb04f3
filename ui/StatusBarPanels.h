#pragma once
// The panels of a window's status bar: 0 date, 1 time, 2 to 7 who works
// with which data (core/planning/StatusBarTexts.h), 8 the progress bar.

#include <QList>

#include "core/planning/StatusBarTexts.h"

class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;

inline constexpr int kStatusPanelAnzahl = 8;  // text panels 0 .. 7

// Adds the panels to an empty status bar (once; a second call does nothing).
void CreateStatusBarPanels(QStatusBar* bar);
// Text panel 0 .. 7, or null when the bar has none.
QLabel* StatusBarPanel(QStatusBar* bar, int panel);
QProgressBar* StatusBarProgress(QStatusBar* bar);

// Puts date and time into panels 0 and 1.
void FillStatusBarDateTime(QStatusBar* bar);
// Lets panels 0 and 1 follow the time while the bar exists: fills them now
// and again on every tick of the bar's clock, the child QTimer named
// kStatusClockName (made once; a second call returns the same).
inline constexpr const char* kStatusClockName = "StatusClock";
QTimer* StartStatusBarClock(QStatusBar* bar);
// Puts infos[i] into panel kErstesInfoPanel + i: the text as plain text, the
// hint as rich text tool tip, a highlighted panel bold on yellow.
void FillStatusBarPanels(QStatusBar* bar, const QList<tStatusPanelInfo>& infos);
