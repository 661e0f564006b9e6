#pragma once

#include <git2.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <sys/stat.h>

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

// The mode a file of that status is kept with; 0 for what is not kept.
uint32_t modeOf(const struct stat &status);
// Whether entry still describes the file of that status.
bool unchanged(const git_index_entry &entry, const struct stat &status);
// The entry for the file at path (which the entry points to) with that
// status and content.
git_index_entry entryFor(const QByteArray &path, const struct stat &status, const git_oid &id);

// The content and mode of the file or link at path (a link is not
// followed); false when there is none or it is not kept.
bool readItem(const QByteArray &path, QByteArray *bytes, uint32_t *mode);

// Updates index from the folder at design (the file system's bytes) and
// writes the tree it describes into repository; false with error when the
// folder cannot be read or the store cannot be written.
bool writeTree(git_repository *repository, git_index *index, const QByteArray &design, git_oid *tree,
    Totals *totals, QString *error);

} // namespace SnapshotIndex
