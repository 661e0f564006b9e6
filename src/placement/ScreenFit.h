#pragma once

#include <QRect>
#include <QSize>

// Where a window opening with frame (its outer rectangle, title bar included
// where the window system has told it) goes on a screen whose free area is
// available: as it is where it fits; otherwise shrunk to the free area, never
// below minimum (the frame's own minimum size), and moved so that its top and
// left edges, and with them the title bar and the menu bar, are on the screen.
// What the minimum keeps too large runs off the right and bottom edges.
QRect fitOnScreen(const QRect &frame, const QSize &minimum, const QRect &available);
