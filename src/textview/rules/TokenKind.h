#pragma once

#include <QtGlobal>

// What a piece of text is, as the colouring sees it. Plain text is left in
// the view's own colours; Text is the readable text between HTML tags.
enum class TokenKind : quint8 {
    Plain,
    Text,
    Comment,
    String,
    Number,
    Keyword,
    Selector,
    Property,
    Value,
    AtRule,
    Colour,
    Important,
    Function,
    Url,
    Tag,
    Attribute,
    AttributeValue,
    Entity,
    CData,
    Regex,
    Declaration, // <!DOCTYPE …>, <?xml …?>
};

constexpr int tokenKindCount = int(TokenKind::Declaration) + 1;

// Where misspelled words are looked for: never in code.
constexpr bool isProse(TokenKind kind)
{
    return kind == TokenKind::Comment || kind == TokenKind::String || kind == TokenKind::Text;
}
