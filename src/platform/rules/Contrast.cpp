#include "platform/rules/Contrast.h"

#include <QtMath>

#include <algorithm>

namespace Contrast {

namespace {

qreal linear(qreal channel)
{
    return channel <= 0.04045 ? channel / 12.92 : qPow((channel + 0.055) / 1.055, 2.4);
}

qreal leastRatio(const QColor &colour, const QList<QColor> &backgrounds)
{
    qreal least = 21.0;
    for (const QColor &background : backgrounds)
        least = std::min(least, ratio(colour, background));
    return least;
}

} // namespace

qreal luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

qreal ratio(const QColor &one, const QColor &other)
{
    const qreal a = luminance(one) + 0.05;
    const qreal b = luminance(other) + 0.05;
    return a > b ? a / b : b / a;
}

QColor over(const QColor &colour, const QColor &background)
{
    const QColor top = colour.toRgb();
    const QColor back = background.toRgb();
    // In whole steps of 8 bits, as the screen shows it.
    const qreal alpha = top.alphaF();
    const auto channel = [alpha](int front, int behind) {
        return qRound(front * alpha + behind * (1 - alpha));
    };
    return QColor(
        channel(top.red(), back.red()), channel(top.green(), back.green()), channel(top.blue(), back.blue()));
}

QColor mix(const QColor &one, const QColor &other, qreal share)
{
    const QColor a = one.toRgb();
    const QColor b = other.toRgb();
    const auto channel = [share](int from, int to) {
        return qRound(from + (to - from) * share);
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

QColor readable(const QColor &wanted, const QList<QColor> &backgrounds, qreal minimum)
{
    const QColor opaque = wanted.toRgb();
    const QColor solid(opaque.red(), opaque.green(), opaque.blue());
    if (backgrounds.isEmpty() || leastRatio(solid, backgrounds) >= minimum)
        return solid;
    // Away from the backgrounds: towards black when they are lighter than the
    // middle grey of equal contrast to black and white, else towards white.
    qreal lightest = 0;
    for (const QColor &background : backgrounds)
        lightest = std::max(lightest, luminance(background));
    const QColor target = lightest > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    // The least share that reads well, found by halving: contrast grows
    // steadily on the way to the far end.
    qreal low = 0;
    qreal high = 1;
    for (int step = 0; step < 16; ++step) {
        const qreal middle = (low + high) / 2;
        if (leastRatio(mix(solid, target, middle), backgrounds) >= minimum)
            high = middle;
        else
            low = middle;
    }
    return mix(solid, target, high);
}

bool isDark(const QColor &background, const QColor &text)
{
    return luminance(text) > luminance(background);
}

} // namespace Contrast
