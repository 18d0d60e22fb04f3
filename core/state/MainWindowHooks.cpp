/*
 * Defines the window hooks; each starts null until something installs it.
 */
#include "core/state/MainWindowHooks.h"

IKibMain* KibMain = nullptr;
std::shared_ptr<void> (*KibWarteCursor)() = nullptr;
void (*KibAppDesign)(int index) = nullptr;

void (*KibTextFenster)(const QString& file) = nullptr;
