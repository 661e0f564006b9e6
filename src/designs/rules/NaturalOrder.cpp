/*
 * Orders names naturally. sortKey case-folds a name once. compareKeys walks two keys in step,
 * comparing single characters but whole digit runs by their value. lessThan combines the two and
 * breaks ties between names with equal keys by their exact text, so the order is total.
 */
#include "designs/rules/NaturalOrder.h"

namespace {

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

qsizetype skipZeros(QStringView text, qsizetype at)
{
    while (at < text.size() && text[at] == u'0')
        ++at;
    return at;
}

qsizetype endOfDigits(QStringView text, qsizetype at)
{
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at;
}

} // namespace

namespace NaturalOrder {

QString sortKey(const QString &name)
{
    return name.toCaseFolded();
}

int compareKeys(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // Example: "a007" against "a10" skips the zeros and leaves the runs "7" and "10"; the
        // shorter run is the smaller number, so the result is -1. "01" and "1" leave equal runs
        // and compare equal here.
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Leading zeros carry no value; a longer run is then a larger number.
            const qsizetype startA = skipZeros(a, i);
            const qsizetype startB = skipZeros(b, j);
            const qsizetype endA = endOfDigits(a, startA);
            const qsizetype endB = endOfDigits(b, startB);
            if (endA - startA != endB - startB)
                return endA - startA < endB - startB ? -1 : 1;
            for (qsizetype k = 0; k < endA - startA; ++k) {
                if (a[startA + k] != b[startB + k])
                    return a[startA + k] < b[startB + k] ? -1 : 1;
            }
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // When one key runs out, the key with fewer characters left orders first.
    const qsizetype restA = a.size() - i;
    const qsizetype restB = b.size() - j;
    return restA == restB ? 0 : (restA < restB ? -1 : 1);
}

bool lessThan(const QString &a, const QString &b)
{
    const int order = compareKeys(sortKey(a), sortKey(b));
    return order != 0 ? order < 0 : a < b;
}

} // namespace NaturalOrder
