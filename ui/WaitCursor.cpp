/*
 * HourGlass sets the wait cursor as an override while it exists and restores it when destroyed,
 * but only in a GUI application; InstallWaitCursor gives the data module a factory for it.
 */
#include "ui/WaitCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <memory>

#include "core/state/MainWindowHooks.h"

namespace {

bool GuiRuns() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

HourGlass::HourGlass() : m_active(GuiRuns()) {
  if (!m_active) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

HourGlass::~HourGlass() {
  if (!m_active) return;
  QGuiApplication::restoreOverrideCursor();
}

void InstallWaitCursor() {
  KibWarteCursor = []() -> std::shared_ptr<void> { return std::make_shared<HourGlass>(); };
}
