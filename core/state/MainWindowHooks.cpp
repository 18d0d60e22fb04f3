#include "core/KibMainHooks.h"

IKibMain* KibMain = nullptr;
