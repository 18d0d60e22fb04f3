#pragma once
// Drives a modal form of type T while it runs: each time the form is shown
// (again), the next step acts on it. A form shown with no step left fails
// the test and is closed, so nothing hangs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QList>
#include <QTimer>
#include <functional>

namespace zenroltest {

template <class T>
class FormDriver {
 public:
  using Step = std::function<void(T&)>;

  explicit FormDriver(QList<Step> steps) : m_steps(std::move(steps)) {
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    m_timer.start();
  }
  int remaining() const { return int(m_steps.size()); }

 private:
  void tick() {
    auto* form = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!form || !form->isVisible()) return;
    if (m_steps.isEmpty()) {
      ADD_FAILURE() << "form shown once more than expected";
      form->QDialog::done(QDialog::Rejected);
      return;
    }
    const Step step = m_steps.takeFirst();
    step(*form);
  }

  QList<Step> m_steps;
  QTimer m_timer;
};

}  // namespace zenroltest
