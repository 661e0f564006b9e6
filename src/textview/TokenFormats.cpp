#include "textview/TokenFormats.h"

#include <QHash>

TokenFormats::TokenFormats(const QPalette &palette)
    : m_palette(palette)
{ }

const TokenFormats::Made &TokenFormats::made() const
{
    if (m_made)
        return *m_made;
    // The colours depend on these roles only; a window's views share a palette.
    static QHash<QString, std::shared_ptr<const Made>> kept;
    QStringList roles;
    for (const QPalette::ColorRole role : { QPalette::Base, QPalette::Text, QPalette::Highlight,
             QPalette::AlternateBase, QPalette::PlaceholderText })
        roles.append(m_palette.color(role).name(QColor::HexArgb));
    const QString key = roles.join(u':');
    std::shared_ptr<const Made> &found = kept[key];
    if (!found) {
        auto making = std::make_shared<Made>();
        making->colours = TextColours::forPalette(m_palette);
        for (int kind = 0; kind < tokenKindCount; ++kind) {
            const QColor colour = making->colours.tokens[size_t(kind)];
            if (!colour.isValid())
                continue;
            QTextCharFormat &format = making->formats[size_t(kind)];
            format.setForeground(colour);
            if (TokenKind(kind) == TokenKind::Comment)
                format.setFontItalic(true);
        }
        found = std::move(making);
    }
    m_made = found;
    return *m_made;
}

const QTextCharFormat &TokenFormats::format(TokenKind kind) const
{
    return made().formats[size_t(kind)];
}

const TextColours &TokenFormats::colours() const
{
    return made().colours;
}

bool TokenFormats::isDark() const
{
    return made().colours.dark;
}
