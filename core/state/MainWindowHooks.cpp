#include "core/state/MainWindowHooks.h"

IKibMain* KibMain = nullptr;
IKibWarteCursor* KibWarteCursor = nullptr;
