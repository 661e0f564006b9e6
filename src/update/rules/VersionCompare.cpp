/*
 * Compares dotted version strings as numbers. Each side is trimmed and split on dots. An empty or
 * non-digit field means no answer at all. Missing trailing fields count as zero, and each field
 * compares as a number of any length. So "1.10" is above "1.9" and "1.0" equals "1".
 */
#include "update/rules/VersionCompare.h"

#include <QList>
#include <QStringView>

namespace {

QList<QStringView> fieldsOf(QStringView text)
{
    return text.trimmed().split(QLatin1Char('.'));
}

bool isDigits(QStringView field)
{
    // Rejects empty fields, so "1..2" and "1." are not versions.
    if (field.isEmpty())
        return false;
    for (const QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Two runs of digits as numbers: without leading zeros, the longer is larger,
// and equal lengths compare digit by digit.
int compareNumbers(QStringView a, QStringView b)
{
    // Leading zeros go but a lone digit stays: "007" becomes "7", "000" becomes "0".
    while (a.size() > 1 && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (b.size() > 1 && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    // No overflow for any length: "10000000000000000000" beats "99" by length alone.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
}

} // namespace

namespace VersionCompare {

bool isDottedVersion(const QString &text)
{
    const QList<QStringView> fields = fieldsOf(text);
    for (const QStringView field : fields) {
        if (!isDigits(field))
            return false;
    }
    return true;
}

std::optional<int> compare(const QString &a, const QString &b)
{
    if (!isDottedVersion(a) || !isDottedVersion(b))
        return std::nullopt;
    const QList<QStringView> left = fieldsOf(a);
    const QList<QStringView> right = fieldsOf(b);
    const qsizetype count = std::max(left.size(), right.size());
    // Static so the views made from it stay valid.
    static const QString zero = QStringLiteral("0");
    for (qsizetype i = 0; i < count; ++i) {
        const QStringView x = i < left.size() ? left.at(i) : QStringView(zero);
        const QStringView y = i < right.size() ? right.at(i) : QStringView(zero);
        if (const int order = compareNumbers(x, y))
            return order;
    }
    return 0;
}

bool isNewer(const QString &own, const QString &published)
{
    const std::optional<int> order = compare(own, published);
    // Unparsable input on either side gives false, so a garbled file never announces a newer
    // version.
    return order && *order < 0;
}

} // namespace VersionCompare
