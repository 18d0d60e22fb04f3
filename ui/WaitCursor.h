#pragma once
// The wait cursor of every window: HourGlass shows it for the lifetime of
// the object (nested ones stack), and only when a GUI application runs.

class HourGlass {
 public:
  HourGlass();
  ~HourGlass();
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;

 private:
  bool m_active;
};

// Lets the data module's long operations show it (KibWarteCursor).
void InstallWaitCursor();
