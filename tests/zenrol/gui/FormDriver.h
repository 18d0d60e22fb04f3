#pragma once
// Drives a modal form of type T while it runs: each time the form is shown
// (again), the next step acts on it once the form's loop runs and what the
// form queued on showing is done; a step that leaves the form open hands it
// to the next one. A form shown with no step
// left fails the test and is closed, so nothing hangs.

#include <gtest/gtest.h>

#include <QDialog>
#include <QList>
#include <QTimer>
#include <functional>

#include "tests/support/ModalScript.h"

namespace zenroltest {

template <class T>
class FormDriver {
 public:
  using Step = std::function<void(T&)>;

  explicit FormDriver(QList<Step> steps)
      : m_steps(std::move(steps)), m_handler([this](T& form) {
          Next(form);
          return form.exec();
        }) {}
  int remaining() const { return int(m_steps.size()); }

 private:
  // Two turns of the form's loop: what the form queued on being shown (a
  // hint, a question) comes before the step, as it does for the user.
  void Next(T& form) {
    QTimer::singleShot(0, &form, [this, &form] { QTimer::singleShot(0, &form, [this, &form] { Act(form); }); });
  }
  void Act(T& form) {
    if (!form.isVisible()) return;
    if (m_steps.isEmpty()) {
      ADD_FAILURE() << "form shown once more than expected";
      form.QDialog::done(QDialog::Rejected);
      return;
    }
    const Step step = m_steps.takeFirst();
    step(form);
    if (form.isVisible()) Next(form);
  }

  QList<Step> m_steps;
  kibtest::ModalHandler<T> m_handler;
};

}  // namespace zenroltest
