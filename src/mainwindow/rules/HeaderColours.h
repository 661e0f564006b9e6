#pragma once

#include <QColor>
#include <QPalette>

// The colours of the strips over the design lists' headings and of their
// captions. In a light palette the strip is the program's picture of a light
// grey column header; in a dark one it is drawn in the palette's own colours,
// darker, so that it does not glare. Either way the caption reads well on it
// (Contrast::forText).
struct HeaderColours {
    bool drawn = false; // false: the picture; true: drawn from the colours below
    QColor top; // the strip's gradient, from top to bottom
    QColor bottom;
    QColor topLine; // the light line along its top
    QColor bottomLine; // the dark line along its foot
    QColor caption;

    static HeaderColours forPalette(const QPalette &palette);

    // The lightest and darkest colours of the strip's picture, which the
    // caption is chosen for in a light palette.
    static constexpr QRgb pictureLightest = 0xfbfcfd;
    static constexpr QRgb pictureDarkest = 0xd8dde3;
    // The caption's colour on the picture.
    static constexpr QRgb pictureCaption = 0x4c4c4c;
};

// The colour of a message shown in the preview instead of a picture, on the
// preview's background in this palette.
QColor previewMessageColour(const QPalette &palette);
