#pragma once

#include <functional>

class QWidget;

// Runs work once, soon after the window has first been painted: what the
// first paint does not need (a network check, say) then never delays the
// moment the user sees the window. A window that is shown but not painted
// within graceMs (minimised, on a screen that is off) runs it then. Call it
// before the window is first painted; work is dropped with the window.
void afterFirstPaint(QWidget *window, std::function<void()> work, int graceMs = 2000);
