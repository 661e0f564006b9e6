#pragma once

#include "textview/rules/TokenKind.h"

#include <QColor>
#include <QPalette>

#include <array>

// The colours of the text view for a palette, light or dark, each chosen to
// read well (Contrast::forText) on what it is drawn on: every kind of
// coloured token on the view's background and on the caret's line, the line
// numbers on their gutter. Plain text keeps the palette's text colour.
struct TextColours {
    bool dark = false;
    QColor base; // the view's background
    QColor currentLine; // the background of the caret's line, opaque
    QColor gutter; // behind the line numbers
    QColor lineNumber;
    QColor currentLineNumber; // the caret's line's number, which is bold
    // Per kind; invalid for the kinds that keep the view's own text colour.
    std::array<QColor, tokenKindCount> tokens;

    QColor token(TokenKind kind) const { return tokens[size_t(kind)]; }

    static TextColours forPalette(const QPalette &palette);
    // How strongly the caret's line is tinted with the palette's highlight.
    static constexpr int currentLineTint = 28;
};
