#include "operations/rules/BundleIdentifier.h"

#include <QRegularExpression>

namespace BundleIdentifier {

namespace {

bool allowed(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('-');
}

// original with every other character a "-", no run of "-" and no empty part.
QString madeValid(const QString &original)
{
    QString out;
    for (const QChar c : original) {
        const QChar kept = allowed(c) ? c : QLatin1Char('-');
        if (kept == QLatin1Char('-') && out.endsWith(QLatin1Char('-')))
            continue;
        out += kept;
    }
    QStringList parts = out.split(QLatin1Char('.'));
    for (QString &part : parts) {
        while (part.startsWith(QLatin1Char('-')))
            part.remove(0, 1);
        while (part.endsWith(QLatin1Char('-')))
            part.chop(1);
    }
    parts.removeAll(QString());
    return parts.join(QLatin1Char('.'));
}

} // namespace

bool isValid(const QString &identifier)
{
    if (identifier.isEmpty())
        return false;
    for (const QString &part : identifier.split(QLatin1Char('.'))) {
        if (part.isEmpty())
            return false;
        for (const QChar c : part) {
            if (!allowed(c))
                return false;
        }
    }
    return true;
}

QString forCopy(const QString &original, const QSet<QString> &taken)
{
    QString base = madeValid(original);
    static const QRegularExpression copySuffix(QStringLiteral("-copy(-[0-9]+)?$"));
    base.remove(copySuffix);
    if (base.isEmpty())
        base = QStringLiteral("design");
    QSet<QString> lower;
    for (const QString &identifier : taken)
        lower.insert(identifier.toLower());
    for (int number = 1;; ++number) {
        const QString candidate
            = base + (number == 1 ? QStringLiteral("-copy") : QStringLiteral("-copy-%1").arg(number));
        if (!lower.contains(candidate.toLower()))
            return candidate;
    }
}

} // namespace BundleIdentifier
