#pragma once

#include <QString>

class BackdropCanvas;
class QLabel;
class QWidget;

// A caption on a list's header overlay, right-aligned in a muted grey.
// Sizes are in pixels: the layout is measured in pixels, and a point is
// larger than a pixel on most screens.
QLabel *makeCaption(QWidget *parent, const QString &name, const QString &text, int pixelSize);

// The strip drawn over a list's heading.
BackdropCanvas *makeHeaderOverlay(QWidget *parent, const QString &name);
