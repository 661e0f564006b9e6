#include "history/rules/PruneChoice.h"

namespace PruneChoice {

std::vector<int> versionsToDrop(const std::vector<Version> &versions,
    const QHash<QByteArray, qint64> &objectSizes, qint64 fixedCost, qint64 limit)
{
    const int count = int(versions.size());
    // How many versions hold each object: an object costs as long as one does.
    QHash<QByteArray, int> holders;
    for (const Version &version : versions) {
        QSet<QByteArray> seen;
        for (const QByteArray &object : version.files) {
            if (!seen.contains(object)) {
                seen.insert(object);
                ++holders[object];
            }
        }
    }
    qint64 total = fixedCost;
    for (auto it = holders.cbegin(); it != holders.cend(); ++it)
        total += objectSizes.value(it.key());

    // A version that holds a file no later version has keeps that file's
    // newest content; the newest version keeps everything else's.
    std::vector<bool> keep(size_t(count), false);
    if (count > 0)
        keep[size_t(count - 1)] = true;
    QSet<QByteArray> laterPaths;
    for (int index = count - 1; index >= 0; --index) {
        for (auto it = versions[size_t(index)].files.cbegin(); it != versions[size_t(index)].files.cend();
             ++it) {
            if (!laterPaths.contains(it.key())) {
                if (index != count - 1)
                    keep[size_t(index)] = true;
                laterPaths.insert(it.key());
            }
        }
    }

    std::vector<int> dropped;
    for (int index = 0; index < count && total > limit; ++index) {
        if (keep[size_t(index)])
            continue;
        QSet<QByteArray> seen;
        for (const QByteArray &object : versions[size_t(index)].files) {
            if (seen.contains(object))
                continue;
            seen.insert(object);
            if (--holders[object] == 0)
                total -= objectSizes.value(object);
        }
        dropped.push_back(index);
    }
    return dropped;
}

} // namespace PruneChoice
