#pragma once

#include <QString>

// Why no window can be shown (no display to connect to), or an empty string.
// Checked before the application object exists, because Qt aborts when it
// cannot reach a display.
QString missingDisplayReason();
