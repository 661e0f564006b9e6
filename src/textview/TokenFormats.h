#pragma once

#include "textview/rules/TextColours.h"
#include "textview/rules/TokenKind.h"

#include <QPalette>
#include <QTextCharFormat>

#include <array>
#include <memory>

// The look of each kind of text, in the colours TextColours picks for the
// palette, light or dark. The formats of a palette are made once, when text
// is first coloured in it, not when a view is made.
class TokenFormats
{
public:
    explicit TokenFormats(const QPalette &palette = QPalette());

    // An empty format for kinds that keep the view's own colours.
    const QTextCharFormat &format(TokenKind kind) const;
    bool isDark() const;
    // The colours of the view's other parts for the same palette.
    const TextColours &colours() const;

private:
    struct Made {
        TextColours colours;
        std::array<QTextCharFormat, tokenKindCount> formats;
    };
    QPalette m_palette;
    mutable std::shared_ptr<const Made> m_made;
    const Made &made() const;
};
