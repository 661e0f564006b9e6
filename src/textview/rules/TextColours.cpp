/*
 * Builds the text view's colours for one palette. It fixes the background first, then decides
 * light or dark from it and the text colour. It lays the translucent highlight over that
 * background to get an opaque caret line. Each table entry then gives its kind a start colour for
 * that side, which Contrast::readable adjusts against both backgrounds the token can sit on. The
 * gutter and line-number colours follow the same pattern over the gutter.
 */
#include "textview/rules/TextColours.h"

#include "platform/rules/Contrast.h"

namespace {

// The colours each kind starts from, on a light background and on a dark one.
struct Colours {
    TokenKind kind;
    QRgb light;
    QRgb dark;
};

// Plain and Text have no row here, so their slots in tokens stay default-constructed, invalid
// QColors.
const Colours table[] = {
    { TokenKind::Comment, 0x6a737d, 0x8b949e },
    { TokenKind::String, 0x0a7d2c, 0x7ee787 },
    { TokenKind::Number, 0x1750eb, 0x79c0ff },
    { TokenKind::Keyword, 0xa626a4, 0xff7b72 },
    { TokenKind::Selector, 0x6f42c1, 0xd2a8ff },
    { TokenKind::Property, 0x005cc5, 0x79c0ff },
    { TokenKind::Value, 0x953800, 0xffa657 },
    { TokenKind::AtRule, 0xa626a4, 0xff7b72 },
    { TokenKind::Colour, 0x1750eb, 0x79c0ff },
    { TokenKind::Important, 0xcf222e, 0xff7b72 },
    { TokenKind::Function, 0x795e26, 0xe3b341 },
    { TokenKind::Url, 0x0a7d2c, 0x7ee787 },
    { TokenKind::Tag, 0x116329, 0x7ee787 },
    { TokenKind::Attribute, 0x953800, 0xffa657 },
    { TokenKind::AttributeValue, 0x0a3069, 0xa5d6ff },
    { TokenKind::Entity, 0xa626a4, 0xff7b72 },
    { TokenKind::CData, 0x6a737d, 0x8b949e },
    { TokenKind::Regex, 0xc41a16, 0xffa198 },
    { TokenKind::Declaration, 0x6a737d, 0x8b949e },
};

} // namespace

TextColours TextColours::forPalette(const QPalette &palette)
{
    TextColours colours;
    // Every colour below is judged against this base, so it is settled first.
    colours.base = Contrast::over(palette.color(QPalette::Base), Qt::white);
    colours.dark = Contrast::isDark(colours.base, palette.color(QPalette::Text));
    QColor tint = palette.color(QPalette::Highlight);
    // Alpha runs 0 to 255, so a tint of 28 leaves the highlight mostly see-through before it is
    // laid over base.
    tint.setAlpha(currentLineTint);
    colours.currentLine = Contrast::over(tint, colours.base);
    // A token may lie on the plain background or on the caret's line, so each colour must read on
    // both.
    const QList<QColor> behindText { colours.base, colours.currentLine };
    // Indexing by the enum's value relies on every kind being below tokenKindCount.
    for (const Colours &kind : table)
        colours.tokens[size_t(kind.kind)]
            = Contrast::readable(QColor(colours.dark ? kind.dark : kind.light), behindText);

    // Over base, so a translucent AlternateBase still gives an opaque gutter to measure numbers
    // against.
    colours.gutter = Contrast::over(palette.color(QPalette::AlternateBase), colours.base);
    // Placeholder text is often the text colour half transparent: what shows
    // is that colour over the gutter.
    colours.lineNumber = Contrast::readable(
        Contrast::over(palette.color(QPalette::PlaceholderText), colours.gutter), { colours.gutter });
    colours.currentLineNumber = Contrast::readable(palette.color(QPalette::Text), { colours.gutter });
    return colours;
}
