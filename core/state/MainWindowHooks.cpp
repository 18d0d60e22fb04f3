#include "core/state/MainWindowHooks.h"

IKibMain* KibMain = nullptr;
IKibWarteCursor* KibWarteCursor = nullptr;
void (*KibAppDesign)(int index) = nullptr;
