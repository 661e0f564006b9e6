#include "find/rules/TextReplace.h"

#include <QStringMatcher>

QString replaceFirst(const QString &text, const QString &find, const QString &replacement)
{
    if (find.isEmpty())
        return text;
    const qsizetype at = text.indexOf(find, 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    QString result = text;
    return result.replace(at, find.size(), replacement);
}

QString replaceAll(const QString &text, const QString &find, const QString &replacement)
{
    if (find.isEmpty())
        return text;
    // QString::replace moves the tail of the text once per batch of matches,
    // which grows with the square of the size for many matches; this copies
    // each character once.
    const QStringMatcher matcher(find, Qt::CaseInsensitive);
    qsizetype at = matcher.indexIn(text, 0);
    if (at < 0)
        return text;
    QString result;
    result.reserve(text.size() + qMax<qsizetype>(0, replacement.size() - find.size()) * 16);
    qsizetype copied = 0;
    while (at >= 0) {
        result.append(QStringView(text).sliced(copied, at - copied));
        result.append(replacement);
        copied = at + find.size();
        at = matcher.indexIn(text, copied);
    }
    result.append(QStringView(text).sliced(copied));
    return result;
}
