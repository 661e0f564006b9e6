#pragma once

#include "platform/Picture.h"

// The pictures the program carries. Each is loaded from the resources folder
// at first use and shared afterwards, so later uses get the same picture.
namespace Pictures {

// fileName inside the resources folder; whiteIsTransparent draws its white as
// transparent. A file that cannot be read gives an empty picture, not none.
Picture named(const QString &fileName, bool whiteIsTransparent = false);

Picture kstlsplash();
Picture folderLRG();
Picture preview();
Picture KestrelboxLrg();
Picture kstlicon60();
Picture bottomLeopard2();
Picture listboxHeadercopy();

} // namespace Pictures
