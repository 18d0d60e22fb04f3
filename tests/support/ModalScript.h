#pragma once
// Drives the program's modal windows in tests through the one seam
// kib::RunModal, so that no test blocks on a window. Installed for the whole
// run, the strict guard fails a test whose code opens a modal window that no
// handler of the test expects.

#include <QDialog>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/ModalRun.h"

namespace kibtest {

namespace detail {

// One handler in the chain of runners. A handler put back while a later one
// is still installed stays in the chain and only passes windows on, so
// handlers may end in any order.
struct ModalLinkState {
  std::function<std::optional<int>(QDialog&)> take;  // nothing: not its window
  kib::ModalRunner previous;
  bool active = true;
};

struct ModalLink {
  std::shared_ptr<ModalLinkState> state;
  int operator()(QDialog& dialog) const;
};

std::shared_ptr<ModalLinkState> InstallModalLink(std::function<std::optional<int>(QDialog&)> take);
void RemoveModalLink(const std::shared_ptr<ModalLinkState>& state);

}  // namespace detail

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
    m_state = detail::InstallModalLink([this, drive = std::move(drive)](QDialog& dialog) mutable -> std::optional<int> {
      W* window = dynamic_cast<W*>(&dialog);
      if (!window) return std::nullopt;
      ++m_handled;
      if constexpr (std::is_void_v<std::invoke_result_t<F&, W&>>) {
        drive(*window);
        return dialog.result();
      } else {
        return static_cast<int>(drive(*window));
      }
    });
  }
  ~ModalHandler() { restore(); }
  ModalHandler(const ModalHandler&) = delete;
  ModalHandler& operator=(const ModalHandler&) = delete;

  // How many windows of type W it has driven.
  int handled() const { return m_handled; }

  // Stops handling now, ahead of the end of the scope.
  void restore() { detail::RemoveModalLink(m_state); }

 private:
  std::shared_ptr<detail::ModalLinkState> m_state;
  int m_handled = 0;
};

// A handler for ModalHandler<W> that really shows the window (exec()) and
// hands it to `drive` once its loop runs: for the tests of what the user does
// in the shown window. `drive` must close it.
template <class W, class F>
auto WhenShown(F drive) {
  return [drive = std::move(drive)](W& window) mutable {
    QTimer::singleShot(0, &window, [&window, &drive] { drive(window); });
    return window.exec();
  };
}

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
  std::shared_ptr<detail::ModalLinkState> m_state;
};

// Names a window for a failure message: its class and its caption.
QString ModalWindowName(const QDialog& dialog);

// Installed for the whole test run: a modal window that no handler takes
// fails the test and is closed with Rejected, never shown.
void InstallStrictModalGuard();

}  // namespace kibtest
