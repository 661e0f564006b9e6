/*
 * Crops the grab at 2 and the drawing at 1 to the part. It enlarges the small crop to the large
 * crop's size twice, once by pixel doubling and once by filtering, and averages how far the grab
 * is from each. Only device pixels whose source pixel lies on an edge are counted. channelDistance
 * decides what is an edge and meanDifference gives the scores, while the row and column pairing
 * shares are counted over the whole grab.
 */
#include "Sharpness.h"

#include <algorithm>
#include <cstdlib>

namespace Sharpness {

namespace {

// Largest gap of the three colour channels, alpha ignored: (10,50,200) against (30,40,190) gives
// max(20,10,10) = 20, too little for an edge.
int channelDistance(QRgb one, QRgb other)
{
    return std::max({ std::abs(qRed(one) - qRed(other)), std::abs(qGreen(one) - qGreen(other)),
        std::abs(qBlue(one) - qBlue(other)) });
}

// The gap averaged over the three channels: the same pair gives (20+10+10)/3 ≈ 13.3.
double meanDifference(QRgb one, QRgb other)
{
    return (std::abs(qRed(one) - qRed(other)) + std::abs(qGreen(one) - qGreen(other))
               + std::abs(qBlue(one) - qBlue(other)))
        / 3.0;
}

} // namespace

QString Measure::toString() const
{
    return QStringLiteral("from blocky %1, from smooth %2 over %3 edge pixels; paired rows %4, columns %5")
        .arg(fromBlocky, 0, 'f', 1)
        .arg(fromSmooth, 0, 'f', 1)
        .arg(edgePixels)
        .arg(pairedRows, 0, 'f', 2)
        .arg(pairedColumns, 0, 'f', 2);
}

Measure measure(const QImage &twice, const QImage &once, const QRect &part)
{
    // The part is in window pixels, so at 2 its origin and size double: (5,3) 10×4 becomes (10,6)
    // 20×8. RGB32 makes each pixel one QRgb word, which the row comparison below reads in place.
    QImage sharp
        = twice.copy(QRect(part.topLeft() * 2, part.size() * 2)).convertToFormat(QImage::Format_RGB32);
    sharp.setDevicePixelRatio(1);
    QImage small = once.copy(part).convertToFormat(QImage::Format_RGB32);
    small.setDevicePixelRatio(1);
    // Both enlargements get sharp's exact size, so one (x, y) addresses all three images.
    const QImage blocky = small.scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage smooth = small.scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    Measure result;
    double fromBlocky = 0;
    double fromSmooth = 0;
    for (int y = 0; y < sharp.height(); ++y) {
        for (int x = 0; x < sharp.width(); ++x) {
            // An edge at 1: the pixel's colour differs from a neighbour's.
            const int sx = x / 2;
            const int sy = y / 2;
            const QRgb here = small.pixel(sx, sy);
            bool edge = false;
            for (const QPoint step : { QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1) }) {
                const QPoint next(sx + step.x(), sy + step.y());
                // Neighbours outside the part are skipped, so a border pixel is judged only
                // against those inside.
                if (small.rect().contains(next) && channelDistance(here, small.pixel(next)) > 24)
                    edge = true;
            }
            if (!edge)
                continue;
            ++result.edgePixels;
            fromBlocky += meanDifference(sharp.pixel(x, y), blocky.pixel(x, y));
            fromSmooth += meanDifference(sharp.pixel(x, y), smooth.pixel(x, y));
        }
    }
    // With no edge pixels both means stay 0.
    if (result.edgePixels > 0) {
        result.fromBlocky = fromBlocky / result.edgePixels;
        result.fromSmooth = fromSmooth / result.edgePixels;
    }

    int equalRows = 0;
    // Rows pair as (0,1), (2,3) and so on; an odd last row has no partner.
    for (int y = 0; y + 1 < sharp.height(); y += 2) {
        if (std::equal(reinterpret_cast<const QRgb *>(sharp.constScanLine(y)),
                reinterpret_cast<const QRgb *>(sharp.constScanLine(y)) + sharp.width(),
                reinterpret_cast<const QRgb *>(sharp.constScanLine(y + 1))))
            ++equalRows;
    }
    int equalColumns = 0;
    for (int x = 0; x + 1 < sharp.width(); x += 2) {
        bool equal = true;
        for (int y = 0; y < sharp.height() && equal; ++y)
            equal = sharp.pixel(x, y) == sharp.pixel(x + 1, y);
        equalColumns += equal ? 1 : 0;
    }
    // Integer division counts the pairs: height 9 gives 4, so 3 equal pairs give 0.75. Under 2
    // rows there is no pair and the share is 0.
    result.pairedRows = sharp.height() >= 2 ? equalRows / double(sharp.height() / 2) : 0;
    result.pairedColumns = sharp.width() >= 2 ? equalColumns / double(sharp.width() / 2) : 0;
    return result;
}

} // namespace Sharpness
