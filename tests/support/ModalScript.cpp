#include "tests/support/ModalScript.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace kibtest {

RealModalWindows::RealModalWindows() {
  m_previous = kib::SetModalRunner([](QDialog& dialog) { return dialog.exec(); });
}

RealModalWindows::~RealModalWindows() { kib::SetModalRunner(std::move(m_previous)); }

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
