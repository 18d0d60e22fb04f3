/*
 * Tests the seam through which the program runs modal dialogs. Scoped kibtest::ModalHandler
 * objects answer dialogs of one type before they are shown, and a dialog with no handler fails the
 * test without ever appearing. Handlers of the same type stack: an inner one shadows the outer
 * until it ends, and handlers may end in any order. Clearing the runner, or holding a
 * RealModalWindows guard, lets the real modal loop show the window.
 */
#include "platform/ModalRun.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <optional>

#include "tests/support/ModalScript.h"

using namespace Qt::Literals::StringLiterals;

namespace {

class NameDialog : public QDialog {
 public:
  // The line edit is a child of the dialog, so the dialog deletes it. The first test writes
  // through it to show that the handler gets the very object passed to RunModal.
  NameDialog() { name = new QLineEdit(this); }
  QLineEdit* name;
};

class OtherDialog : public QDialog {};

// Runs a window through the seam and, once its loop runs, closes the window
// that is shown modally with `code`.
int RunShownAndCloseWith(int code) {
  bool shownModal = false;
  // A zero-delay single shot fires only once an event loop runs, here the modal loop RunModal
  // starts. By then the dialog is already shown and modal.
  QTimer::singleShot(0, [&] {
    auto* active = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(active, nullptr);
    shownModal = active->isVisible() && active->isModal();
    active->done(code);
  });
  NameDialog dialog;
  const int result = kib::RunModal(dialog);
  EXPECT_TRUE(shownModal);
  return result;
}

}  // namespace

TEST(ModalRun, HandlerDrivesItsWindowTypeAndPassesOthersOn) {
  // A handler's int return becomes RunModal's result, 7 below. The NameDialog handler returns
  // nothing, so its result comes from accept().
  kibtest::ModalHandler<OtherDialog> others([](OtherDialog&) { return 7; });
  kibtest::ModalHandler<NameDialog> names([](NameDialog& d) {
    // Handlers run on the dialog before it is ever shown.
    EXPECT_FALSE(d.isVisible());
    d.name->setText(u"Kurs 5a"_s);
    d.accept();
  });

  NameDialog dialog;
  EXPECT_EQ(kib::RunModal(dialog), QDialog::Accepted);
  EXPECT_EQ(dialog.name->text(), u"Kurs 5a"_s);

  OtherDialog other;
  EXPECT_EQ(kib::RunModal(other), 7);
  EXPECT_EQ(names.handled(), 1);
  EXPECT_EQ(others.handled(), 1);
}

TEST(ModalRun, HandlerThatClosesNothingReturnsRejectedAndTheOldHandlerComesBack) {
  kibtest::ModalHandler<NameDialog> outer([](NameDialog& d) { d.done(42); });
  {
    // This handler closes nothing, so RunModal gives QDialog::Rejected. Once it leaves scope, the
    // outer handler's done(42) answers again.
    kibtest::ModalHandler<NameDialog> inner([](NameDialog&) {});
    NameDialog dialog;
    EXPECT_EQ(kib::RunModal(dialog), QDialog::Rejected);
    EXPECT_EQ(inner.handled(), 1);
  }
  NameDialog dialog;
  EXPECT_EQ(kib::RunModal(dialog), 42);
  EXPECT_EQ(outer.handled(), 1);
}

TEST(ModalRun, HandlersMayEndInAnyOrder) {
  // The optional lets the first handler end while the later one is still alive.
  std::optional<kibtest::ModalHandler<NameDialog>> names;
  names.emplace([](NameDialog&) { return 3; });
  kibtest::ModalHandler<OtherDialog> others([](OtherDialog&) { return 4; });
  names.reset();  // ended below the later handler
  NameDialog name;
  name.setWindowTitle(u"Name"_s);
  OtherDialog other;
  // With the NameDialog handler gone, the failure message names the class and the window title.
  EXPECT_NONFATAL_FAILURE(kib::RunModal(name), "unexpected modal window: QDialog 'Name'");
  EXPECT_EQ(kib::RunModal(other), 4);
  // restore() ends the handler early, so the same OtherDialog becomes unexpected.
  others.restore();
  EXPECT_NONFATAL_FAILURE(kib::RunModal(other), "unexpected modal window");
}

TEST(ModalRun, WindowWithoutHandlerFailsTheTestAndIsNeverShown) {
  kibtest::ModalHandler<OtherDialog> others([](OtherDialog& d) { d.accept(); });
  NameDialog dialog;
  dialog.setWindowTitle(u"Kursdaten"_s);
  int result = -1;
  // Assigning inside the macro keeps the result for the check below.
  EXPECT_NONFATAL_FAILURE(result = kib::RunModal(dialog), "unexpected modal window");
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(others.handled(), 0);
}

TEST(ModalRun, WithoutRunnerTheProgramShowsTheWindowModally) {
  // SetModalRunner returns the runner it replaces. Putting the guard back keeps later tests under
  // handlers.
  kib::ModalRunner guard = kib::SetModalRunner({});
  EXPECT_EQ(RunShownAndCloseWith(5), 5);
  kib::SetModalRunner(std::move(guard));
}

TEST(ModalRun, RealModalWindowsLetsATestDriveTheShownWindow) {
  kibtest::RealModalWindows real;
  EXPECT_EQ(RunShownAndCloseWith(6), 6);
}
