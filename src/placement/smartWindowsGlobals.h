#pragma once

#include "placement/windowSpecsClass.h"

#include <QByteArray>
#include <QList>

// Window placements recorded during this run, and the file
// "Kestrelbox_WindowData" they are written to. The file is never read back,
// so every run opens its windows at their designed placement.
namespace smartWindowsGlobals {

// In the order titles were first seen; records are only appended.
inline QList<windowSpecsClass> windowSpecs;

// Starts with no placement recorded, as at launch.
void resetWindowSpecs();

// Replaces the file with windowSpecs, creating the preferences folder when
// needed. A failure is silent and leaves the previous file as it was.
void saveWindowSpecs();

// One line "name;left;top;width;height" per record, in order. A record whose
// line would begin with ";" (an empty title, or one beginning with ";") is
// left out.
QByteArray formatWindowSpecs(const QList<windowSpecsClass> &records);

} // namespace smartWindowsGlobals
