#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QRect>
#include <QString>

// Palettes as desktop themes set them, and measures of how text drawn in them
// reads, for the tests of colours.
namespace Palettes {

// A light theme: dark text on white, blue selection (as Qt's own Fusion).
QPalette light();
// A dark theme as desktops ship them: light text on charcoal, its
// placeholder text (which the line numbers start from) a dim grey.
QPalette dark();
// A dark theme with a near-black window and pale blue selection, its
// placeholder text half-transparent.
QPalette midnight();
// A dark theme of mid greys, where little reads well.
QPalette dusk();

struct Named {
    QString name;
    QPalette palette;
};
QList<Named> all();

// The colour most pixels of row y within columns of area have: the
// background behind that row's text.
QColor rowBackground(const QImage &image, int y, const QRect &area);

// The pixel of area, among those whose colour is within 'near' (per channel)
// of ink, that is nearest to ink, with the background of its row; an invalid
// ink when no pixel is near. The contrast of the two is how that colour of
// text reads as drawn.
struct Drawn {
    QColor ink;
    QColor background;
    QPoint at;
};
Drawn drawnInk(const QImage &image, const QRect &area, const QColor &ink, int near = 24);

// The strongest contrast any pixel of area has with its row's background:
// how the text drawn there reads at its best, which is how its colour reads
// (the edges of letters only blend towards the background).
qreal strongestContrast(
    const QImage &image, const QRect &area, QColor *ink = nullptr, QColor *background = nullptr);

} // namespace Palettes
