#include "pageview/rules/CssRuleAt.h"

#include <QList>
#include <QRegularExpression>
#include <optional>

namespace {

struct Open {
    int preludeStart; // where the text before its brace starts
    int brace; // where its brace is
};

// The text between start and end, comments removed and white space collapsed.
QString cleanPrelude(const QString &css, int start, int end)
{
    QString text;
    int i = start;
    while (i < end) {
        if (css[i] == QLatin1Char('/') && i + 1 < end && css[i + 1] == QLatin1Char('*')) {
            const int close = css.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 || close >= end ? end : close + 2;
            text += QLatin1Char(' ');
            continue;
        }
        text += css[i];
        ++i;
    }
    return text.simplified();
}

} // namespace

namespace CssRuleAt {

QString selectorAt(const QString &css, int position)
{
    const int size = int(css.size());
    if (position < 0 || position > size)
        return {};
    QList<Open> open;
    int preludeStart = 0;
    // Set once the scan reaches the position outside a comment.
    std::optional<QList<Open>> openAtPosition;
    int preludeStartAtPosition = 0;
    auto atPosition = [&](int i) {
        if (i == position && !openAtPosition) {
            openAtPosition = open;
            preludeStartAtPosition = preludeStart;
        }
    };
    int i = 0;
    while (i < size) {
        atPosition(i);
        const QChar c = css[i];
        if (c == QLatin1Char('/') && i + 1 < size && css[i + 1] == QLatin1Char('*')) {
            const int close = css.indexOf(QLatin1String("*/"), i + 2);
            const int end = close < 0 ? size : close + 2;
            if (position > i && position < end)
                return {};
            i = end;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < size && css[j] != c && css[j] != QLatin1Char('\n'))
                j += css[j] == QLatin1Char('\\') ? 2 : 1;
            for (int k = i + 1; k <= j && k < size; ++k)
                atPosition(k);
            i = std::min(j + 1, size);
            continue;
        }
        if (c == QLatin1Char('{')) {
            if (openAtPosition && i >= position) {
                // The position lies before this brace: in its prelude when
                // that prelude is where the position was.
                if (openAtPosition->size() == open.size() && preludeStartAtPosition == preludeStart)
                    break;
            }
            open.append(Open { preludeStart, i });
            preludeStart = i + 1;
        } else if (c == QLatin1Char('}')) {
            if (!open.isEmpty())
                open.removeLast();
            preludeStart = i + 1;
        } else if (c == QLatin1Char(';')
            && (open.isEmpty()
                || cleanPrelude(css, open.last().preludeStart, open.last().brace)
                       .startsWith(QLatin1Char('@')))) {
            // The end of an at-rule without a block ("@import ...;").
            preludeStart = i + 1;
        }
        ++i;
        if (openAtPosition && i > position && preludeStart > preludeStartAtPosition
            && open.size() <= openAtPosition->size())
            break;
    }
    atPosition(size);
    if (!openAtPosition)
        return {};
    // In the declarations of a style rule: that rule.
    if (!openAtPosition->isEmpty()) {
        const Open &inner = openAtPosition->last();
        const QString prelude = cleanPrelude(css, inner.preludeStart, inner.brace);
        if (!prelude.startsWith(QLatin1Char('@')))
            return prelude;
    }
    // In the selector of a rule whose brace follows (the scan stopped there),
    // unless the position is only in the blank space before it.
    if (i >= size || css[i] != QLatin1Char('{'))
        return {};
    const bool typedBefore = !cleanPrelude(css, preludeStartAtPosition, position).isEmpty();
    const bool onText = position < size && !css[position].isSpace();
    if (!typedBefore && !onText)
        return {};
    const QString prelude = cleanPrelude(css, preludeStartAtPosition, i);
    if (prelude.isEmpty() || prelude.startsWith(QLatin1Char('@')))
        return {};
    return prelude;
}

QString matchable(const QString &selector)
{
    static const QRegularExpression pseudoElements(
        QStringLiteral("::[A-Za-z-]+(\\([^)]*\\))?|:(before|after|first-line|first-letter)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (selector.trimmed().isEmpty())
        return {};
    QString result = selector;
    result.remove(pseudoElements);
    // A compound left empty by the removal ("::selection") matches everything.
    QStringList parts = result.split(QLatin1Char(','));
    for (QString &part : parts) {
        part = part.trimmed();
        if (part.isEmpty())
            part = QStringLiteral("*");
        else if (part.endsWith(QLatin1Char('>')) || part.endsWith(QLatin1Char('+'))
            || part.endsWith(QLatin1Char('~')))
            part += QStringLiteral(" *");
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace CssRuleAt
