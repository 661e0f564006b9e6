#include "history/rules/HistorySettings.h"

#include <QList>

#include <algorithm>

namespace {

constexpr char keepName[] = "keep-history";
constexpr char limitName[] = "size-limit-mib";

} // namespace

HistorySettings HistorySettings::fromText(const QByteArray &text)
{
    HistorySettings settings;
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray name = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (name == keepName && (value == "on" || value == "off")) {
            settings.keep = value == "on";
        } else if (name == limitName) {
            bool ok = false;
            const qlonglong limit = value.toLongLong(&ok);
            if (ok)
                settings.limitMiB = int(std::clamp<qlonglong>(limit, smallestLimitMiB, largestLimitMiB));
        }
    }
    return settings;
}

QByteArray HistorySettings::text() const
{
    return QByteArray(keepName) + '=' + (keep ? "on" : "off") + '\n' + limitName + '='
        + QByteArray::number(limitMiB) + '\n';
}
