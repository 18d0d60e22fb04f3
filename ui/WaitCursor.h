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

// A window that waits for the user inside long work shows the normal
// cursor through the modal door (kib::RunModal, UserTurnCursor).

// Lets the data module's long operations show it: each TKibWarten holds an
// HourGlass (KibWarteCursor).
void InstallWaitCursor();
