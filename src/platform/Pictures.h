#pragma once

#include "platform/Picture.h"

#include <QStringList>

// The pictures the program carries. Each is loaded from the resources folder
// at first use and shared, so later uses get the same picture. On a screen of
// more than one device pixel to a pixel a picture is read from its file at
// twice the size ("name@2x.png"), when there is one, with a device pixel
// ratio of 2: its size in pixels is deviceIndependentSize().
namespace Pictures {

// fileName inside the resources folder; whiteIsTransparent draws its white as
// transparent. A file that cannot be read gives an empty picture, not none.
// The first use of a file decides whether its white is transparent.
Picture named(const QString &fileName, bool whiteIsTransparent = false);

// Starts decoding these files, in this order, on a thread of their own, so
// that a window being built meanwhile finds them ready. A use that comes
// first decodes its file itself; one that comes while its file is being
// decoded waits for it. Files already loaded or started are skipped.
void preload(const QStringList &fileNames);

// The file names of the pictures that have getters below.
inline constexpr char splashFile[] = "kstlsplash.jpeg";
inline constexpr char bottomBarFile[] = "bottomLeopard2.png";
inline constexpr char listHeaderFile[] = "listboxHeadercopy2.tif";

Picture kstlsplash();
Picture folderLRG();
Picture preview();
Picture KestrelboxLrg();
Picture kstlicon60();
Picture bottomLeopard2();
Picture listboxHeadercopy();

} // namespace Pictures
