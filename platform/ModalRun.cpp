#include "platform/ModalRun.h"

#include <QDialog>
#include <QGuiApplication>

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

UserTurnCursor::UserTurnCursor()
    : m_pushed(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::overrideCursor()) {
  // Pushed on top, not the wait cursors taken off: whoever set them ends
  // them, and may do so only after this window.
  if (m_pushed) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
}

UserTurnCursor::~UserTurnCursor() {
  if (m_pushed) QGuiApplication::restoreOverrideCursor();
}

int RunModal(QDialog& dialog) {
  const UserTurnCursor userTurn;
  // A copy, so a runner that installs another one while it drives the
  // window (a window opening a window) does not destroy itself mid-call.
  const ModalRunner runner = runnerSlot();
  if (runner) return runner(dialog);
  return dialog.exec();
}

}  // namespace kib
