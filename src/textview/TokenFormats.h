#pragma once

#include "textview/rules/TokenKind.h"

#include <QPalette>
#include <QTextCharFormat>

// The look of each kind of text, chosen to read well on the palette's base
// colour, light or dark. The two sets of formats are made once, when text is
// first coloured, not when a view is made.
class TokenFormats
{
public:
    explicit TokenFormats(const QPalette &palette = QPalette());

    // An empty format for kinds that keep the view's own colours.
    const QTextCharFormat &format(TokenKind kind) const;
    bool isDark() const { return m_dark; }

private:
    bool m_dark = false;
};
