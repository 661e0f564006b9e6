#pragma once

#include <QColor>
#include <QList>

// How well text reads on a background, as the Web Content Accessibility
// Guidelines measure it: the ratio of the relative luminances of the two
// colours, each plus 0.05, lighter over darker (1 to 21).
namespace Contrast {

// The least ratio for text of ordinary size.
inline constexpr qreal forText = 4.5;

// The relative luminance of an sRGB colour, 0 for black to 1 for white; its
// alpha is ignored.
qreal luminance(const QColor &colour);
qreal ratio(const QColor &one, const QColor &other);

// colour painted over an opaque background: what the screen shows.
QColor over(const QColor &colour, const QColor &background);
// The colour a share (0 to 1) of the way from one to other.
QColor mix(const QColor &one, const QColor &other, qreal share);

// wanted when it reads at least minimum on every one of backgrounds; else the
// colour nearest to it on its way to black (on light backgrounds) or to white
// (on dark ones) that does, so that its hue stays recognisable.
QColor readable(const QColor &wanted, const QList<QColor> &backgrounds, qreal minimum = forText);

// Whether the palette shows its text lighter than its background, as a dark
// desktop theme does: judged by the window's text on the window.
bool isDark(const QColor &background, const QColor &text);

} // namespace Contrast
