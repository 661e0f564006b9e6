#pragma once

#include <git2.h>

#include <QString>

// Brings one repository of the history within limit bytes by dropping its
// oldest versions (see PruneChoice): the versions kept are chained anew, the
// branch moves to the new chain in one atomic step, and only then are the
// objects no version holds any more deleted. A program killed meanwhile
// leaves the old chain or the new one, and at worst objects nothing needs.
namespace HistoryPrune {

// The bytes the files under folder take, a file with several names (an
// object two repositories share) counted once.
qint64 folderSize(const QString &folder);

bool prune(git_repository *repository, const QString &repositoryFolder, qint64 limit, QString *error);

} // namespace HistoryPrune
