#pragma once

#include <git2.h>

#include <QByteArray>
#include <QString>

#include <ctime>

// A copy of a design starts its history from what the history of the design
// it was copied from already knows: each file the source's index vouches for
// (unchanged since it was recorded) whose copy is still as the copy made it
// takes the source's object, linked into the copy's store, instead of being
// read and written again.
namespace CopyIndex {

struct Side {
    git_index *index = nullptr;
    QString repository; // the repository's folder
    QByteArray design; // the design folder, as the file system's bytes
};

// A file whose status changed less than this long before copiedBy is read
// again: the file system's clock may lag by as much.
constexpr int settleMs = 20;

// Adds to copy.index the entries of source.index that hold for copy. A file
// of copy counts as a copy of the source's when it has the same kind, size
// and modification time, and either its status last changed before
// copiedBy (less settleMs) or it holds the same bytes.
// Returns how many entries were added.
int seed(const Side &source, const Side &copy, const struct timespec &copiedBy);

} // namespace CopyIndex
