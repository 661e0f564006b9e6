#pragma once

#include "archives/rules/ArchiveEntries.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

// Installs the designs an archive holds (.zip, .tar, .tar.gz, .tgz, .tar.bz2,
// .tar.xz) into a folder. The archive is unpacked into a hidden folder of the
// destination, every entry checked first (ArchiveEntries), every file made
// relative to its folder's descriptor and never through a link; only when
// the whole archive is unpacked and checked does each design move into place,
// under a free copy name when its own is taken. On a refusal, a failure or a
// cancel the hidden folder goes and nothing else has changed.
namespace ArchiveInstall {

struct Result {
    bool ok = false;
    bool cancelled = false;
    bool noDesign = false; // the archive was read whole and holds no design
    QString error; // for the user, when neither ok nor cancelled
    QStringList installed; // the installed designs' paths
};

// Hears how many bytes of the archive have been read; false cancels.
using Progress = std::function<bool(qint64 archiveBytesRead, qint64 archiveBytes)>;

// Whether the file's name is one of the archives designs install from.
bool isArchiveName(const QString &name);

// Installs the designs of archive into destination, within caps (by default
// those of ArchiveEntries::capsFor for the destination's free space).
Result install(const QString &archive, const QString &destination, const Progress &progress = {},
    const std::optional<ArchiveEntries::Caps> &caps = {});

} // namespace ArchiveInstall
