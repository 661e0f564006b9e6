#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// Whether a part of a window grabbed at a device pixel ratio of 2 has detail
// of its own, or is a picture made for 1 scaled up. The same window drawn
// at 1 (QWidget::render into a plain image) gives the part at 1; scaled up,
// blocky (each pixel doubled) or smooth (filtered), it is what a part drawn
// from a picture for 1 would show at 2.
namespace Sharpness {

struct Measure {
    // The mean difference, per channel and pixel (0 to 255), between the part
    // at 2 and the part at 1 scaled up blocky, and scaled up smoothly,
    // counted where the part at 1 has edges (its colour changes within the
    // neighbouring pixels).
    double fromBlocky = 0;
    double fromSmooth = 0;
    int edgePixels = 0;
    // The share of pairs of device rows (2k, 2k + 1) that are equal, and of
    // pairs of device columns, over the whole part: a part scaled up blocky
    // has only equal pairs.
    double pairedRows = 0;
    double pairedColumns = 0;

    QString toString() const;
};

// twice: the window grabbed at 2; once: the window drawn at 1; part: the
// part's rectangle in the window's pixels.
Measure measure(const QImage &twice, const QImage &once, const QRect &part);

} // namespace Sharpness
