#pragma once

#include <QString>

// Names for the picture kept when another replaces it. The name is split at
// its first "." into a base and an extension part ("." and the text up to the
// second "."): "header.png" is kept as "header_original.png",
// "logo.small.png" as "logo_original.small", "banner" as "banner_original.".
namespace BackupName {

// The first backup name of a picture named name.
QString backupName(const QString &name);

// The n-th backup name (n >= 2): "header_original 2.png".
QString numberedBackupName(const QString &name, int n);

// The first backup name that names nothing in folder (not even a dangling
// link), so an earlier backup is never overwritten; empty if none is free.
QString freeBackupName(const QString &folder, const QString &name);

} // namespace BackupName
