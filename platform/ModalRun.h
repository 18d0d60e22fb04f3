#pragma once
// The one door through which the program shows a modal window. By default it
// is QDialog::exec(); a test installs a runner that receives the built window
// and drives it (fills it, presses its buttons) instead of a loop that would
// block, as the task dialog's answerer does for messages and questions.

#include <functional>

class QDialog;

namespace kib {

// Receives the window in place of exec() and returns its result
// (QDialog::Accepted, QDialog::Rejected or the window's own code).
using ModalRunner = std::function<int(QDialog&)>;

// Installs `runner` (none: exec() again) and returns the previous one.
ModalRunner SetModalRunner(ModalRunner runner);

// Shows `dialog` modally, or hands it to the installed runner; returns the
// result exec() would return.
int RunModal(QDialog& dialog);

// While it lives, the normal cursor shows over a wait cursor set for long
// work: a window that waits for the user (a message inside a long step)
// must not look busy. The wait cursor comes back when it ends.
class UserTurnCursor {
 public:
  UserTurnCursor();
  ~UserTurnCursor();
  UserTurnCursor(const UserTurnCursor&) = delete;
  UserTurnCursor& operator=(const UserTurnCursor&) = delete;

 private:
  bool m_pushed;
};

}  // namespace kib
