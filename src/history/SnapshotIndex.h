#pragma once

#include <git2.h>

#include <QByteArray>
#include <QList>
#include <QString>

// Turns a design folder into a tree of the history's store. The index beside
// the store remembers, for each file, its size, times and inode with the
// object that holds its content, so a file that did not change since the
// last recording is not read again: an unchanged design costs one look at
// each entry. Only regular files and links are kept (links as links, never
// followed); FIFOs, devices and sockets are never opened, and a file larger
// than largestFile is left out.
namespace SnapshotIndex {

constexpr qint64 largestFile = qint64(256) << 20;

struct Totals {
    qint64 filesRead = 0; // files whose content was read this time
    qint64 bytesRead = 0;
    // Folders with nothing in them, which a tree cannot hold, sorted.
    QList<QByteArray> emptyFolders;
};

// Updates index from the folder at design (the file system's bytes) and
// writes the tree it describes into repository; false with error when the
// folder cannot be read or the store cannot be written.
bool writeTree(git_repository *repository, git_index *index, const QByteArray &design, git_oid *tree,
    Totals *totals, QString *error);

} // namespace SnapshotIndex
