#pragma once
// The calls that the storage rules and the data module make into the main
// window (and the progress display of whichever window started a long
// operation). They go through these interfaces so that the rules run in
// tests and in tools without a main window: the main window registers
// itself in KibMain while it exists, and a caller that finds no window
// simply skips the call.

#include <QString>
#include <memory>

#include "core/state/KibRecords.h"

// Progress display of a long operation of the data module. The window that
// starts the operation passes itself; null means no progress is shown.
class IKibProgress {
 public:
  virtual ~IKibProgress() = default;
  virtual void StartProgress__(int maximum, const QString& hinweis) = 0;
  virtual void AdvanceProgress__(const QString& detail) = 0;
  virtual void StoppProgress__() = 0;
};

class IKibMain : public IKibProgress {
 public:
  // The storage rules have booked the difference of one course-choice
  // record into the course counters (KibDat.dicKursDaten): repaint the rows
  // of the courses named in `alt` and `neu`. Nothing is counted here, so
  // the counters are the same with or without a window.
  virtual void BucheKursWuensche(const tKursWuensche& alt, const tKursWuensche& neu) = 0;
  // Full recount of every course's counters; optionally leaves out the rows
  // of one class and fills the course statistics.
  virtual void GetKursSummen(bool kursStatFuellen, const QString& exKlasse) = 0;
  // The current course-choice row changed: refresh the pupil magnifier.
  virtual void AktSchuelerLupe(int schuelerID, const QString& fach) = 0;
};

// The main window while it exists; null before it is created, after it is
// destroyed and in tests that run without one.
extern IKibMain* KibMain;

// Registers a main window for the lifetime of this object and restores the
// previous one afterwards (the main window holds one; tests use it to put a
// recording stand-in in place).
class TKibMainRegistration {
 public:
  explicit TKibMainRegistration(IKibMain* main) : m_previous(KibMain) { KibMain = main; }
  ~TKibMainRegistration() { KibMain = m_previous; }
  TKibMainRegistration(const TKibMainRegistration&) = delete;
  TKibMainRegistration& operator=(const TKibMainRegistration&) = delete;

 private:
  IKibMain* m_previous;
};

// The wait cursor of the window layer (ui/WaitCursor.h installs it): each
// call hands out the window layer's own guard, which shows the cursor for as
// long as it is held. Tests and tools without windows have none installed,
// and nothing is shown.
extern std::shared_ptr<void> (*KibWarteCursor)();

// Long operations of the data module hold one while they run: it only keeps
// the guard the hook handed out, so the window layer's guard is the one
// that shows and takes back the cursor, also when an exception ends the work.
class TKibWarten {
 public:
  TKibWarten() : m_guard(KibWarteCursor ? KibWarteCursor() : nullptr) {}
  TKibWarten(const TKibWarten&) = delete;
  TKibWarten& operator=(const TKibWarten&) = delete;

 private:
  std::shared_ptr<void> m_guard;
};

// Shortcuts for callers of the progress hooks: nothing happens for null.
inline void StartProgress(IKibProgress* p, int maximum, const QString& hinweis) {
  if (p) p->StartProgress__(maximum, hinweis);
}
inline void AdvanceProgress(IKibProgress* p, const QString& detail = QString()) {
  if (p) p->AdvanceProgress__(detail);
}
inline void StoppProgress(IKibProgress* p) {
  if (p) p->StoppProgress__();
}

// The visual style of the window layer (ui/WindowStateWidgets.h installs
// it); null in tests and tools without windows.
extern void (*KibAppDesign)(int index);

// --- text window ---------------------------------------------------------
// Opens the text window on a text file (ui/TextEditor.h installs it with
// InstallTextFenster); null in tests and tools without windows, and then
// nothing is shown.
extern void (*KibTextFenster)(const QString& file);
