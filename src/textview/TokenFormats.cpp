#include "textview/TokenFormats.h"

#include <array>

namespace {

struct Colours {
    TokenKind kind;
    QRgb light;
    QRgb dark;
    bool italic;
};

const Colours table[] = {
    { TokenKind::Comment, 0x6a737d, 0x8b949e, true },
    { TokenKind::String, 0x0a7d2c, 0x7ee787, false },
    { TokenKind::Number, 0x1750eb, 0x79c0ff, false },
    { TokenKind::Keyword, 0xa626a4, 0xff7b72, false },
    { TokenKind::Selector, 0x6f42c1, 0xd2a8ff, false },
    { TokenKind::Property, 0x005cc5, 0x79c0ff, false },
    { TokenKind::Value, 0x953800, 0xffa657, false },
    { TokenKind::AtRule, 0xa626a4, 0xff7b72, false },
    { TokenKind::Colour, 0x1750eb, 0x79c0ff, false },
    { TokenKind::Important, 0xcf222e, 0xff7b72, false },
    { TokenKind::Function, 0x795e26, 0xe3b341, false },
    { TokenKind::Url, 0x0a7d2c, 0x7ee787, false },
    { TokenKind::Tag, 0x116329, 0x7ee787, false },
    { TokenKind::Attribute, 0x953800, 0xffa657, false },
    { TokenKind::AttributeValue, 0x0a3069, 0xa5d6ff, false },
    { TokenKind::Entity, 0xa626a4, 0xff7b72, false },
    { TokenKind::CData, 0x6a737d, 0x8b949e, false },
    { TokenKind::Regex, 0xc41a16, 0xffa198, false },
    { TokenKind::Declaration, 0x6a737d, 0x8b949e, false },
};

using Formats = std::array<QTextCharFormat, tokenKindCount>;

Formats makeFormats(bool dark)
{
    Formats formats;
    for (const Colours &colours : table) {
        QTextCharFormat &format = formats[size_t(colours.kind)];
        format.setForeground(QColor(dark ? colours.dark : colours.light));
        if (colours.italic)
            format.setFontItalic(true);
    }
    return formats;
}

} // namespace

TokenFormats::TokenFormats(const QPalette &palette)
    : m_dark(palette.color(QPalette::Base).lightness() < 128)
{ }

const QTextCharFormat &TokenFormats::format(TokenKind kind) const
{
    if (m_dark) {
        static const Formats dark = makeFormats(true);
        return dark[size_t(kind)];
    }
    static const Formats light = makeFormats(false);
    return light[size_t(kind)];
}
