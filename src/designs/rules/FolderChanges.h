#pragma once

#include "designs/rules/FolderListing.h"

#include <QString>

#include <cstddef>
#include <utility>
#include <vector>

// How the rows shown for a folder become the folder's listing as it is on
// disk now, touching only what differs: rows whose item has gone are taken
// out, rows for new items are put in at their place in name order, and every
// other row stays the very same row (with its expansion and its selection).
namespace FolderChanges {

// A row as shown: the item's name and what it was when listed.
struct ShownRow {
    QString name;
    bool isFolder = false;
    bool isLink = false;
};

struct Difference {
    // Indices of the shown rows to take out, ascending.
    std::vector<std::size_t> removed;
    // Runs of the listing's items to put in, ascending and apart: the items
    // [first, second) of the listing, each at its own index in the listing
    // once the removed rows are out and the earlier runs in.
    std::vector<std::pair<std::size_t, std::size_t>> added;

    bool isEmpty() const { return removed.empty() && added.empty(); }
    std::size_t addedCount() const;
};

// Shown rows and listing are both in the listing's name order; an item whose
// kind changed (a file become a folder, a link) counts as gone and new.
Difference compare(const std::vector<ShownRow> &shown, const std::vector<FolderListing::Item> &listing);

} // namespace FolderChanges
