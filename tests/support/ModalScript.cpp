#include "tests/support/ModalScript.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace kibtest {

namespace detail {

int ModalLink::operator()(QDialog& dialog) const {
  if (state->active) {
    if (const std::optional<int> result = state->take(dialog)) return *result;
  }
  return state->previous ? state->previous(dialog) : dialog.exec();
}

namespace {
// The runner below `runner`, skipping handlers already put back.
kib::ModalRunner WithoutEndedLinks(kib::ModalRunner runner) {
  while (const ModalLink* link = runner.target<ModalLink>()) {
    if (link->state->active) break;
    runner = kib::ModalRunner(link->state->previous);
  }
  return runner;
}
}  // namespace

std::shared_ptr<ModalLinkState> InstallModalLink(std::function<std::optional<int>(QDialog&)> take) {
  auto state = std::make_shared<ModalLinkState>();
  state->take = std::move(take);
  state->previous = kib::SetModalRunner(ModalLink{state});
  return state;
}

void RemoveModalLink(const std::shared_ptr<ModalLinkState>& state) {
  if (!state->active) return;
  state->active = false;
  // On top: the runner below comes back. Below a later handler: this one
  // stays in the chain as a mere passage until that one ends.
  kib::ModalRunner current = kib::SetModalRunner({});
  kib::SetModalRunner(WithoutEndedLinks(std::move(current)));
}

}  // namespace detail

RealModalWindows::RealModalWindows()
    : m_state(detail::InstallModalLink([](QDialog& dialog) -> std::optional<int> { return dialog.exec(); })) {}

RealModalWindows::~RealModalWindows() { detail::RemoveModalLink(m_state); }

QString ModalWindowName(const QDialog& dialog) {
  return QString::fromLatin1(dialog.metaObject()->className()) + u" '"_s + dialog.windowTitle() + u"'"_s;
}

void InstallStrictModalGuard() {
  kib::SetModalRunner([](QDialog& dialog) {
    ADD_FAILURE() << "unexpected modal window: " << ModalWindowName(dialog).toStdString();
    dialog.setResult(QDialog::Rejected);
    return static_cast<int>(QDialog::Rejected);
  });
}

}  // namespace kibtest
