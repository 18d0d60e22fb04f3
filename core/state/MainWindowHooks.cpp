#include "core/state/MainWindowHooks.h"

IKibMain* KibMain = nullptr;
IKibWarteCursor* KibWarteCursor = nullptr;
void (*KibAppDesign)(int index) = nullptr;

void (*KibTextFenster)(const QString& file) = nullptr;
