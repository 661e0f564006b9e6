#pragma once

#include "textview/TokenKind.h"

#include <QPalette>
#include <QTextCharFormat>

#include <array>

// The look of each kind of text, chosen to read well on the palette's base
// colour, light or dark.
class TokenFormats
{
public:
    explicit TokenFormats(const QPalette &palette = QPalette());

    // An empty format for kinds that keep the view's own colours.
    const QTextCharFormat &format(TokenKind kind) const { return m_formats[size_t(kind)]; }
    bool isDark() const { return m_dark; }

private:
    std::array<QTextCharFormat, tokenKindCount> m_formats;
    bool m_dark = false;
};
