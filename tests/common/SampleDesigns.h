#pragma once

#include <QByteArray>
#include <QString>

// The design folders a family of tests looks at, made on disk in the
// throwaway home. Each function first removes the installed and user designs
// an earlier case left, and returns false when a folder or file could not be
// made.
namespace SampleDesigns {

// For the main window's own tests: installed designs "Zephyr", "aurora" and
// "Meadow" beside a text file and a folder that are no designs; user designs
// "Beta" and "alpha", each holding logo.png (40 × 30) and
// images/stripe.css, beside a text file and a folder that are no designs.
bool makeWindowDesigns();

// For the tests of what a selected row shows and of editing text: installed
// designs "Both" (thumbnail.tiff 200 × 150 and thumbnail.png 180 × 135),
// "PngOnly" (thumbnail.png 160 × 120) and "None" (no thumbnail, banner.png
// 1200 × 400); the user design "Mine" with main.css (a tab in it), page.html
// ("cat Cat CAT"), crlf.css (a byte order mark and CRLF line ends) and
// banner.png (1200 × 400).
bool makeEditingDesigns();

// For the tests of the design commands: the installed design "Blue"
// (blueInfoPlist(), images/.hidden and main.css) and, when withUserDesign,
// the user design "Mine" (Info.plist, style.css, a banner.png that is no
// picture and an empty images folder); an empty folder "elsewhere" in the
// home. What earlier cases left in the trash, in "elsewhere" and in the
// record of copies under way is removed.
bool makeOperationDesigns(bool withUserDesign);
// The Info.plist of "Blue": its title, and a note that names it three times.
QByteArray blueInfoPlist();

} // namespace SampleDesigns
