#pragma once

#include <QString>

#include <functional>

class QPainter;
class QRegion;
class QStyleOption;
class QWidget;

// What the style draws behind a widget's contents (a frame, a toolbar's
// shading), kept as a picture once it has been drawn twice in one look and
// copied onto the widget from then on. The style's drawing blends and
// stretches over the whole widget, and Qt hands long blends to worker threads
// whose wake-ups cost more than the drawing on a busy machine; a copy clipped
// to one rectangle at a time is a plain copy on the painting thread. A look
// drawn only once (a window opened once) is drawn directly: making the
// picture would cost more than drawing it.
namespace StyledBackground {

// Names everything of option and widget that the style draws from, so that
// widgets that look different never share a picture. kind tells what is drawn.
QString key(const QString &kind, const QStyleOption &option, const QWidget &widget);

// Paints what draw paints (on a painter with the widget's font and
// foreground colour) over region of widget, from the picture kept for key
// when there is one.
void paint(
    QWidget &widget, const QRegion &region, const QString &key, const std::function<void(QPainter &)> &draw);

} // namespace StyledBackground
