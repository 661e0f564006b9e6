#include "platform/rules/Sentence.h"

QString asSentence(const QString &reason)
{
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    static const QString endings = QStringLiteral(".!?…");
    QChar last = trimmed.back();
    // A closing quotation mark or bracket ends the sentence it closes.
    if (trimmed.size() > 1 && QStringLiteral("”\")’'").contains(last))
        last = trimmed.at(trimmed.size() - 2);
    return endings.contains(last) ? trimmed : trimmed + QLatin1Char('.');
}
