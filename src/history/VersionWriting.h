#pragma once

#include "history/GitHandles.h"
#include "history/StoreResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class PinnedFile;

// Writing versions into one repository of the history, the store held:
// the state a command replaced and the state it made, each a version when it
// differs from the last; the store kept within its limit afterwards.
namespace VersionWriting {

struct Recording {
    QString who;
    QList<std::shared_ptr<const PinnedFile>> pinned; // the files a command is about to replace
    QString beforeWho; // who made the state before the command
    QByteArray made; // a file the command made, in the design
    QList<QByteArray> alsoMade; // other files it made
    QByteArray *beforeVersion = nullptr;
};

// Records the design at design (the file system's bytes) in the repository
// at repositoryPath of the store in folder.
StoreResult record(const QString &folder, const QString &repositoryPath, const QByteArray &design,
    const Recording &recording, qint64 sizeLimit);

// The index beside the repository that spares reading unchanged files
// again; one that cannot be read is started afresh.
GitHandles::Index openIndex(const QString &repository);

// The folders with nothing in them that commit's design had.
QList<QByteArray> emptyFoldersOf(const git_commit *commit);

StoreResult failed(const QString &error);

} // namespace VersionWriting
