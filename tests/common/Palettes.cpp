/*
 * Builds four fixed test palettes from a few colours each, and measures how text reads in rendered
 * images. make spreads its colours over many roles: window also serves as Button and ToolTipBase,
 * text as WindowText, Text, ButtonText and ToolTipText, and HighlightedText is always white. The
 * image measures take each row's most common colour as the background behind that row and compare
 * pixels with it; strongestContrast scores pairs with Contrast::ratio.
 */
#include "Palettes.h"

#include "platform/rules/Contrast.h"

#include <QHash>

#include <algorithm>

namespace Palettes {

namespace {

QPalette make(QRgb window, QRgb text, QRgb base, QRgb alternate, QRgb highlight, QColor placeholder, QRgb mid)
{
    // Qt's two-colour constructor first fills every role from these two colours, so roles not set
    // below still hold derived values.
    QPalette palette { QColor(text), QColor(window) };
    palette.setColor(QPalette::Window, QColor(window));
    palette.setColor(QPalette::WindowText, QColor(text));
    palette.setColor(QPalette::Base, QColor(base));
    palette.setColor(QPalette::AlternateBase, QColor(alternate));
    palette.setColor(QPalette::Text, QColor(text));
    palette.setColor(QPalette::ButtonText, QColor(text));
    palette.setColor(QPalette::Button, QColor(window));
    palette.setColor(QPalette::Highlight, QColor(highlight));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    palette.setColor(QPalette::Mid, QColor(mid));
    palette.setColor(QPalette::ToolTipBase, QColor(window));
    palette.setColor(QPalette::ToolTipText, QColor(text));
    return palette;
}

} // namespace

QPalette light()
{
    QColor placeholder(0, 0, 0, 128);
    return make(0xefefef, 0x000000, 0xffffff, 0xf7f7f7, 0x308cc6, placeholder, 0xb8b8b8);
}

QPalette dark()
{
    return make(0x31363b, 0xeff0f1, 0x232629, 0x31363b, 0x3daee9, QColor(0x6e7175), 0x4a5055);
}

QPalette midnight()
{
    // With alpha 110 of 255 the background shows through, so the placeholder as drawn is a blend
    // rather than this colour.
    QColor placeholder(0xdddddd);
    placeholder.setAlpha(110);
    return make(0x0d0f12, 0xdddddd, 0x000000, 0x16191d, 0x9cc8ff, placeholder, 0x30343a);
}

QPalette dusk()
{
    return make(0x5a5e63, 0xc8c8c8, 0x4e5257, 0x63676c, 0x8a8f96, QColor(0x7a7e83), 0x707478);
}

QList<Named> all()
{
    return { { QStringLiteral("light"), light() }, { QStringLiteral("dark"), dark() },
        { QStringLiteral("midnight"), midnight() }, { QStringLiteral("dusk"), dusk() } };
}

QColor rowBackground(const QImage &image, int y, const QRect &area)
{
    // Counts each colour of row y across the area; on a tie the colour that reached the count
    // first stays, since only a strictly larger count replaces it. Setting the alpha byte makes
    // pixels that differ only in transparency count as one colour.
    QHash<QRgb, int> counts;
    QRgb most = 0;
    int mostCount = 0;
    for (int x = area.left(); x <= area.right(); ++x) {
        const QRgb pixel = image.pixel(x, y) | 0xff000000;
        const int count = ++counts[pixel];
        if (count > mostCount) {
            most = pixel;
            mostCount = count;
        }
    }
    return QColor::fromRgb(most);
}

Drawn drawnInk(const QImage &image, const QRect &area, const QColor &ink, int near)
{
    Drawn best;
    // Starting one above near lets a pixel exactly near away qualify, and each later pick must be
    // strictly closer: with near 24 a pixel 24 off is taken, one 25 off is not.
    int bestDistance = near + 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QColor background;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Distance is the largest of the three channel differences; alpha is ignored.
            const int distance = std::max({ std::abs(pixel.red() - ink.red()),
                std::abs(pixel.green() - ink.green()), std::abs(pixel.blue() - ink.blue()) });
            if (distance >= bestDistance)
                continue;
            // The row's background is found lazily, only once a near pixel turns up in that row,
            // since rowBackground scans the whole row.
            if (!background.isValid())
                background = rowBackground(image, y, area);
            if (pixel.rgb() == background.rgb())
                continue; // the background itself, not text drawn on it
            bestDistance = distance;
            best = { pixel, background, QPoint(x, y) };
        }
    }
    return best;
}

qreal strongestContrast(const QImage &image, const QRect &area, QColor *ink, QColor *background)
{
    // Starting at 1.0 means ink and background are written only when some pixel scores above 1.0;
    // otherwise they keep the caller's values and 1.0 is returned.
    qreal strongest = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Unlike drawnInk, every row's background is computed up front, since every pixel of the
        // row is scored.
        const QColor behind = rowBackground(image, y, area);
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const qreal contrast = Contrast::ratio(pixel, behind);
            if (contrast > strongest) {
                strongest = contrast;
                if (ink)
                    *ink = pixel;
                if (background)
                    *background = behind;
            }
        }
    }
    return strongest;
}

} // namespace Palettes
