#pragma once

#include <QString>

namespace FolderAccess {

// Why the folder at path cannot be listed, or empty when it can. Decided by
// the folder's permission bits for this user's class (owner, group or
// others), as the system decides for everyone but the administrator: a
// folder closed to its owner is shown as closed even to an administrator,
// who would otherwise see into it where its owner cannot.
QString readProblem(const QString &path);

} // namespace FolderAccess
