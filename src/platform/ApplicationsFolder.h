#pragma once

#include <QString>

namespace Globals {

// The Applications folder, fixed at launch.
inline QString aFolder;

} // namespace Globals
