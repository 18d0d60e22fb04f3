#pragma once
// The wait cursor of every window: HourGlass shows it for the lifetime of
// the object (nested ones stack), and only when a GUI application runs.
// It is the one guard of long work: a scope ends also when an exception
// leaves it, so the cursor never stays behind.

class HourGlass {
 public:
  HourGlass();
  ~HourGlass();
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;

 private:
  bool m_active;
};

// Inside long work a window that waits for the user (the print preview of
// a report) shows the normal cursor: the wait cursors of every HourGlass
// open now step aside for the lifetime of the pause and come back after
// it. HourGlasses made during the pause show as usual. Both are scopes, so
// an HourGlass made before the pause outlives it.
class HourGlassPause {
 public:
  HourGlassPause();
  ~HourGlassPause();
  HourGlassPause(const HourGlassPause&) = delete;
  HourGlassPause& operator=(const HourGlassPause&) = delete;

 private:
  int m_taken;
};

// Lets the data module's long operations show it: each TKibWarten holds an
// HourGlass (KibWarteCursor).
void InstallWaitCursor();
