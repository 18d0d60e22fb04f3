#pragma once
#include <QString>

namespace kibtest {
// Root of the source tree (templates, fixtures).
QString SourceDir();
}  // namespace kibtest
