#include "platform/ModalRun.h"

#include <QDialog>

namespace kib {

namespace {
ModalRunner& runnerSlot() {
  static ModalRunner slot;
  return slot;
}
}  // namespace

ModalRunner SetModalRunner(ModalRunner runner) {
  ModalRunner previous = std::move(runnerSlot());
  runnerSlot() = std::move(runner);
  return previous;
}

int RunModal(QDialog& dialog) {
  // A copy, so a runner that installs another one while it drives the
  // window (a window opening a window) does not destroy itself mid-call.
  const ModalRunner runner = runnerSlot();
  if (runner) return runner(dialog);
  return dialog.exec();
}

}  // namespace kib
