#include "ListRowColours.h"

#include <QtGlobal>

#include <array>
#include <cstdlib>

namespace ListRowColours {

namespace {

// Line y is (y / 20) × bottom + ((20 − y) / 20) × top, truncated; line 0 is
// then painted over by the mid-tone line.
const std::array<QColor, rowHeight> selectedLines { {
    { 153, 163, 176 },
    { 168, 178, 192 },
    { 166, 176, 190 },
    { 164, 174, 188 },
    { 162, 172, 187 },
    { 160, 170, 185 },
    { 158, 168, 183 },
    { 156, 167, 182 },
    { 154, 165, 180 },
    { 152, 163, 178 },
    { 150, 161, 177 },
    { 148, 159, 175 },
    { 146, 157, 173 },
    { 144, 155, 171 },
    { 142, 154, 170 },
    { 140, 152, 168 },
    { 138, 150, 166 },
    { 136, 148, 165 },
    { 134, 146, 163 },
    { 132, 144, 161 },
} };

} // namespace

QColor selectedLine(int y)
{
    Q_ASSERT(y >= 0 && y < rowHeight);
    return selectedLines.at(size_t(y));
}

bool near(const QColor &seen, const QColor &expected)
{
    return std::abs(seen.red() - expected.red()) <= 1 && std::abs(seen.green() - expected.green()) <= 1
        && std::abs(seen.blue() - expected.blue()) <= 1;
}

} // namespace ListRowColours
