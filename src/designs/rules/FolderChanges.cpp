/*
 * Matches shown rows to listed items by name through a hash, keeping a row only when the item's
 * folder and link flags agree and no earlier row has claimed it. The unclaimed items then become
 * ascending runs to add.
 */
#include "designs/rules/FolderChanges.h"

#include <QHash>

namespace FolderChanges {

std::size_t Difference::addedCount() const
{
    std::size_t count = 0;
    for (const auto &[first, end] : added)
        count += end - first;
    return count;
}

Difference compare(const std::vector<ShownRow> &shown, const std::vector<FolderListing::Item> &listing)
{
    QHash<QString, std::size_t> onDisk;
    onDisk.reserve(qsizetype(listing.size()));
    for (std::size_t i = 0; i < listing.size(); ++i)
        onDisk.insert(listing[i].name, i);

    Difference difference;
    std::vector<bool> kept(listing.size(), false);
    for (std::size_t row = 0; row < shown.size(); ++row) {
        const auto found = onDisk.constFind(shown[row].name);
        // The kept check makes a second shown row with the same name count as removed.
        const bool same = found != onDisk.constEnd() && !kept[*found]
            && listing[*found].isFolder == shown[row].isFolder && listing[*found].isLink == shown[row].isLink;
        if (same)
            kept[*found] = true;
        else
            difference.removed.push_back(row);
    }
    for (std::size_t i = 0; i < listing.size();) {
        if (kept[i]) {
            ++i;
            continue;
        }
        const std::size_t first = i;
        while (i < listing.size() && !kept[i])
            ++i;
        // For example, kept flags F T F F give the runs (0,1) and (2,4).
        difference.added.emplace_back(first, i);
    }
    return difference;
}

} // namespace FolderChanges
