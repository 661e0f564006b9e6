#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <vector>

// Which versions of a history go when its store is over its size limit: the
// oldest first, but never the newest version, and never a version that holds
// the last content a file had before it was removed (the newest version of
// that file).
namespace PruneChoice {

struct Version {
    // Each file of the version (its path) and the object holding its content.
    QHash<QByteArray, QByteArray> files;
};

// versions run oldest first; objectSizes gives what each object costs in the
// store (an object missing from it costs nothing), and fixedCost what the
// store costs besides its file contents. Returns the indexes of the versions
// to drop, oldest first: as few as bring the store to limit or below, or all
// that may go when even that is not enough.
std::vector<int> versionsToDrop(const std::vector<Version> &versions,
    const QHash<QByteArray, qint64> &objectSizes, qint64 fixedCost, qint64 limit);

} // namespace PruneChoice
