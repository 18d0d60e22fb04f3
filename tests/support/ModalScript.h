#pragma once
// Drives the program's modal windows in tests through the one seam
// kib::RunModal, so that no test blocks on a window. Installed for the whole
// run, the strict guard fails a test whose code opens a modal window that no
// handler of the test expects.

#include <QDialog>
#include <QString>
#include <type_traits>
#include <utility>

#include "platform/ModalRun.h"

namespace kibtest {

// While it lives, every window of type W that the program runs modally goes
// to `drive` instead of exec(); windows of other types go on to the runner
// installed before. `drive` may return the window's result; when it returns
// nothing, the result is what the window was closed with (accept(), reject(),
// done()), as exec() would return it.
template <class W>
class ModalHandler {
 public:
  template <class F>
  explicit ModalHandler(F drive) {
    m_previous = kib::SetModalRunner([this, drive = std::move(drive)](QDialog& dialog) mutable -> int {
      W* window = dynamic_cast<W*>(&dialog);
      if (!window) return m_previous ? m_previous(dialog) : dialog.exec();
      ++m_handled;
      if constexpr (std::is_void_v<std::invoke_result_t<F&, W&>>) {
        drive(*window);
        return dialog.result();
      } else {
        return static_cast<int>(drive(*window));
      }
    });
  }
  ~ModalHandler() { kib::SetModalRunner(std::move(m_previous)); }
  ModalHandler(const ModalHandler&) = delete;
  ModalHandler& operator=(const ModalHandler&) = delete;

  // How many windows of type W it has driven.
  int handled() const { return m_handled; }

 private:
  kib::ModalRunner m_previous;
  int m_handled = 0;
};

// While it lives, every modal window really runs (exec()): for the tests
// that drive a shown window from a timer, with a ModalWatchdog in case it
// never closes.
class RealModalWindows {
 public:
  RealModalWindows();
  ~RealModalWindows();
  RealModalWindows(const RealModalWindows&) = delete;
  RealModalWindows& operator=(const RealModalWindows&) = delete;

 private:
  kib::ModalRunner m_previous;
};

// Names a window for a failure message: its class and its caption.
QString ModalWindowName(const QDialog& dialog);

// Installed for the whole test run: a modal window that no handler takes
// fails the test and is closed with Rejected, never shown.
void InstallStrictModalGuard();

}  // namespace kibtest
