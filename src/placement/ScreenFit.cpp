#include "placement/ScreenFit.h"

#include <algorithm>

namespace {

// The start of a span of length size placed at start along a free span: moved
// back inside where it fits, else at the free span's start.
int fitSpan(int start, int size, int freeStart, int freeSize)
{
    if (size >= freeSize)
        return freeStart;
    return std::clamp(start, freeStart, freeStart + freeSize - size);
}

} // namespace

QRect fitOnScreen(const QRect &frame, const QSize &minimum, const QRect &available)
{
    if (available.isEmpty())
        return frame;
    const int width = std::max(std::min(frame.width(), available.width()), minimum.width());
    const int height = std::max(std::min(frame.height(), available.height()), minimum.height());
    return QRect(fitSpan(frame.left(), width, available.left(), available.width()),
        fitSpan(frame.top(), height, available.top(), available.height()), width, height);
}
