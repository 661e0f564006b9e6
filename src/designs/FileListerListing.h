#pragma once

// What the files of the design list that fill its rows in share: a folder
// whose rows are still to come. Known to those files only.
#include "designs/FileLister.h"
#include "designs/rules/FolderListing.h"

#include <QString>

#include <atomic>
#include <memory>
#include <vector>

// A folder whose rows are still to come: being read on the worker, then
// added a batch at a time.
struct FileLister::Listing {
    quint64 id = 0;
    QTreeWidgetItem *parent = nullptr;
    QString prefix;
    // Set when the rows are no longer wanted; the worker stops at its next step.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    bool read = false;
    std::vector<FolderListing::Item> items;
    // The first item whose row has not been added yet.
    std::size_t next = 0;
    // Where each item's row goes among parent's children; when empty, the
    // rows go after the last child.
    std::vector<std::size_t> places;
    // The items are compared with the rows when read, not added to them.
    bool refresh = false;

    // Adds the rows of items [next, end), at their places.
    void addRows(std::size_t end);
    QTreeWidgetItem *makeRow(const FolderListing::Item &listed) const;
};
