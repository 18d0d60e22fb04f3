#pragma once
// Fills panels 2 to 7 of a window's status bar from the program state: the
// user, the user's rights, both learning periods, the course profile and
// the Zenrol access (texts in core/planning/StatusBarTexts.h, panels in
// ui/StatusBarPanels.h).

class QStatusBar;

void SetStatusBarInfo(QStatusBar* bar);
