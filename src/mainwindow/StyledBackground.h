#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

class QPainter;
class QRegion;
class QStyleOption;
class QWidget;

// What the style draws behind a widget's contents (a frame, a toolbar's
// shading), drawn once for each look into a picture kept in the pixmap cache
// and copied onto the widget at each paint. The style's drawing blends and
// stretches over the whole widget, and Qt hands large blends to worker
// threads whose wake-ups cost more than the drawing on a busy machine; a copy
// clipped to one rectangle at a time is a plain copy on the painting thread.
namespace StyledBackground {

// Names everything of option and widget that the style draws from, so that
// widgets that look different never share a picture. kind tells what is drawn.
QString key(const QString &kind, const QStyleOption &option, const QWidget &widget);

// The picture named key, as large as widget; draw paints it the first time,
// on a transparent picture with the widget's font and foreground colour.
QPixmap picture(const QString &key, const QWidget &widget, const std::function<void(QPainter &)> &draw);

// Copies picture onto what painter paints over region, one rectangle at a time.
void copy(QPainter &painter, const QRegion &region, const QPixmap &picture);

} // namespace StyledBackground
