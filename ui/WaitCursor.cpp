#include "ui/WaitCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <memory>
#include <vector>

#include "core/state/MainWindowHooks.h"

HourGlass::HourGlass() : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
  if (m_active) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

HourGlass::~HourGlass() {
  if (m_active) QGuiApplication::restoreOverrideCursor();
}

namespace {
class THourGlassCursor final : public IKibWarteCursor {
 public:
  void BeginWarten() override { m_offen.push_back(std::make_unique<HourGlass>()); }
  void EndeWarten() override {
    if (!m_offen.empty()) m_offen.pop_back();
  }

 private:
  std::vector<std::unique_ptr<HourGlass>> m_offen;
};
}  // namespace

void InstallWaitCursor() {
  static THourGlassCursor cursor;
  KibWarteCursor = &cursor;
}
