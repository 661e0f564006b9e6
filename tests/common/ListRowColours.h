#pragma once

#include <QColor>

// How the design lists paint their rows, written out here so that a test
// compares what is painted with the design rather than with the program's
// own arithmetic.
namespace ListRowColours {

// A row is 20 pixels high.
inline constexpr int rowHeight = 20;

// Every row that is not selected: one light blue-grey.
inline const QColor unselected(214, 221, 229);

// Line y (0 to 19) of a selected row: a mid-tone line along the top, then a
// gradient from (170, 180, 194) at the top to (130, 143, 160) at the bottom.
QColor selectedLine(int y);

// Whether seen is expected give or take one unit in each component: the
// gradient's components may be truncated or rounded.
bool near(const QColor &seen, const QColor &expected);

} // namespace ListRowColours
