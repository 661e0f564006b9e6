#pragma once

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

} // namespace SampleDesigns
