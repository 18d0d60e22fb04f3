#include "ui/WaitCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <memory>

#include "core/state/MainWindowHooks.h"

namespace {

// The wait cursors the HourGlasses have on the application's stack now.
int& Shown() {
  static int shown = 0;
  return shown;
}

bool GuiRuns() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

HourGlass::HourGlass() : m_active(GuiRuns()) {
  if (!m_active) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  ++Shown();
}

HourGlass::~HourGlass() {
  if (!m_active) return;
  QGuiApplication::restoreOverrideCursor();
  --Shown();
}

HourGlassPause::HourGlassPause() : m_taken(GuiRuns() ? Shown() : 0) {
  for (int i = 0; i < m_taken; ++i) QGuiApplication::restoreOverrideCursor();
  Shown() -= m_taken;
}

HourGlassPause::~HourGlassPause() {
  for (int i = 0; i < m_taken; ++i) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  Shown() += m_taken;
}

void InstallWaitCursor() {
  KibWarteCursor = []() -> std::shared_ptr<void> { return std::make_shared<HourGlass>(); };
}
