#include "textview/rules/BracketMatch.h"

namespace BracketMatch {

namespace {

QChar partner(QChar c, int *direction)
{
    switch (c.unicode()) {
    case '(':
        *direction = 1;
        return u')';
    case '[':
        *direction = 1;
        return u']';
    case '{':
        *direction = 1;
        return u'}';
    case ')':
        *direction = -1;
        return u'(';
    case ']':
        *direction = -1;
        return u'[';
    case '}':
        *direction = -1;
        return u'{';
    default:
        *direction = 0;
        return {};
    }
}

} // namespace

int matching(const std::function<QChar(int)> &characterAt, int size, int pos, int limit)
{
    if (pos < 0 || pos >= size)
        return -1;
    const QChar bracket = characterAt(pos);
    int direction = 0;
    const QChar other = partner(bracket, &direction);
    if (direction == 0)
        return -1;
    int depth = 0;
    for (int i = pos + direction, steps = 0; i >= 0 && i < size && steps < limit; i += direction, ++steps) {
        const QChar c = characterAt(i);
        if (c == bracket) {
            ++depth;
        } else if (c == other) {
            if (depth == 0)
                return i;
            --depth;
        }
    }
    return -1;
}

int bracketAtCaret(const std::function<QChar(int)> &characterAt, int size, int caret)
{
    int direction = 0;
    if (caret > 0 && caret - 1 < size) {
        partner(characterAt(caret - 1), &direction);
        if (direction != 0)
            return caret - 1;
    }
    if (caret >= 0 && caret < size) {
        partner(characterAt(caret), &direction);
        if (direction != 0)
            return caret;
    }
    return -1;
}

} // namespace BracketMatch
