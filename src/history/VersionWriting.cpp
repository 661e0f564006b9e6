#include "history/VersionWriting.h"

#include "history/GitHandles.h"
#include "history/HistoryPrune.h"
#include "history/PinnedFile.h"
#include "history/SnapshotIndex.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <vector>

using namespace GitHandles;
using VersionWriting::failed;

namespace VersionWriting {

Index openIndex(const QString &repository)
{
    const QByteArray path = QFile::encodeName(repository + QStringLiteral("/kestrelbox-index"));
    git_index *raw = nullptr;
    if (git_index_open(&raw, path.constData()) == 0)
        return Index(raw);
    // The index only spares reading unchanged files again: one that cannot
    // be read is started afresh.
    QFile::remove(QFile::decodeName(path));
    if (git_index_open(&raw, path.constData()) == 0)
        return Index(raw);
    return {};
}

} // namespace VersionWriting

namespace {

// While the store is held, a lock file inside a repository is what a
// program killed while writing left behind.
void removeStaleLocks(const QString &repository)
{
    // libgit2 takes its locks beside what it writes: the index, HEAD, the
    // configuration and the references.
    for (const QString &folder :
        { repository, repository + QStringLiteral("/refs"), repository + QStringLiteral("/refs/heads") }) {
        const QStringList locks
            = QDir(folder).entryList({ QStringLiteral("*.lock") }, QDir::Files | QDir::Hidden);
        for (const QString &lock : locks)
            QFile::remove(folder + QLatin1Char('/') + lock);
    }
}

constexpr char foldersHeading[] = "\nEmpty folders:\n";

QByteArray foldersText(const QList<QByteArray> &folders)
{
    if (folders.isEmpty())
        return {};
    QByteArray text = foldersHeading;
    for (const QByteArray &folder : folders)
        text += folder.toPercentEncoding("/") + '\n';
    return text;
}

QList<QByteArray> foldersOf(const git_commit *commit)
{
    QList<QByteArray> folders;
    const QByteArray message = commit ? QByteArray(git_commit_message(commit)) : QByteArray();
    const qsizetype at = message.indexOf(foldersHeading);
    if (at < 0)
        return folders;
    for (const QByteArray &line : message.mid(at + qsizetype(sizeof foldersHeading) - 1).split('\n')) {
        if (!line.isEmpty())
            folders.append(QByteArray::fromPercentEncoding(line));
    }
    return folders;
}

// The store's size as this run knows it, by folder (guarded by the store's
// mutex): read once, then grown by what each recording may have added.
qint64 &knownSize(const QString &folder)
{
    // Never destroyed, like the mutex that guards it.
    static auto *sizes = new QHash<QString, qint64>;
    if (!sizes->contains(folder))
        sizes->insert(folder, -1);
    return (*sizes)[folder];
}

// What a version adds to the store besides the files it read: its trees and
// the version itself, counted generously.
constexpr qint64 versionAllowance = 64 << 10;

// Once the store passes its limit, its oldest versions go until it is a
// tenth under it, so that the store is not walked at every recording.
void keepToLimit(const QString &folder, git_repository *repository, const QString &repositoryPath,
    qint64 sizeLimit, qint64 added)
{
    qint64 &known = knownSize(folder);
    known = known < 0 ? HistoryPrune::folderSize(folder) : known + added;
    if (known <= sizeLimit)
        return;
    known = HistoryPrune::folderSize(folder);
    if (known <= sizeLimit / 20 * 19)
        return;
    const qint64 own = HistoryPrune::folderSize(repositoryPath);
    QString pruneError;
    HistoryPrune::prune(
        repository, repositoryPath, qMax<qint64>(0, sizeLimit / 10 * 9 - (known - own)), &pruneError);
    known = HistoryPrune::folderSize(folder);
}

// Makes tree the newest version, after head, when it differs from head;
// head is then that version.
bool commitIfChanged(git_repository *repository, Commit &head, const git_oid &tree,
    const QList<QByteArray> &folders, const QString &who, bool *made, QString *error)
{
    *made = false;
    if (head && git_oid_equal(git_commit_tree_id(head.get()), &tree) && foldersOf(head.get()) == folders)
        return true;
    git_signature *rawSignature = nullptr;
    const QDateTime now = QDateTime::currentDateTime();
    if (git_signature_new(&rawSignature, "Kestrelbox", "kestrelbox@localhost", now.toSecsSinceEpoch(),
            now.offsetFromUtc() / 60)
        != 0) {
        *error = lastError();
        return false;
    }
    const Signature signature(rawSignature);
    git_tree *rawTree = nullptr;
    if (git_tree_lookup(&rawTree, repository, &tree) != 0) {
        *error = lastError();
        return false;
    }
    const Tree treeObject(rawTree);
    const git_commit *parents[] = { head.get() };
    git_oid id;
    // A tree holds no empty folder: they are listed after the message.
    const QByteArray message = who.toUtf8() + '\n' + foldersText(folders);
    git_commit *rawMade = nullptr;
    if (git_commit_create(&id, repository, "HEAD", signature.get(), signature.get(), "UTF-8",
            message.constData(), treeObject.get(), head ? 1 : 0, parents)
            != 0
        || git_commit_lookup(&rawMade, repository, &id) != 0) {
        *error = lastError();
        return false;
    }
    head.reset(rawMade);
    *made = true;
    return true;
}

// The version before a change: tree with the pinned files put back as they
// were. Files that cannot be read any more are left as they are in tree.
// made, when given, is a file the command made, which was not there before.
bool treeBefore(git_repository *repository, const git_oid &tree,
    const QList<std::shared_ptr<const PinnedFile>> &pinned, const QList<QByteArray> &made, git_oid *before,
    qint64 *bytes)
{
    std::vector<git_tree_update> updates;
    std::vector<QByteArray> paths;
    paths.reserve(size_t(pinned.size()));
    for (const std::shared_ptr<const PinnedFile> &file : pinned) {
        QByteArray content;
        if (!file || !file->read(&content))
            continue;
        git_tree_update update {};
        if (git_blob_create_from_buffer(&update.id, repository, content.constData(), size_t(content.size()))
            != 0)
            return false;
        *bytes += content.size();
        paths.push_back(file->path());
        update.action = GIT_TREE_UPDATE_UPSERT;
        update.filemode = file->isExecutable() ? GIT_FILEMODE_BLOB_EXECUTABLE : GIT_FILEMODE_BLOB;
        update.path = paths.back().constData();
        updates.push_back(update);
    }
    git_tree *rawTree = nullptr;
    if (git_tree_lookup(&rawTree, repository, &tree) != 0)
        return false;
    const Tree baseline(rawTree);
    for (const QByteArray &file : made) {
        git_tree_entry *rawEntry = nullptr;
        if (file.isEmpty() || git_tree_entry_bypath(&rawEntry, baseline.get(), file.constData()) != 0)
            continue;
        git_tree_entry_free(rawEntry);
        git_tree_update update {};
        update.action = GIT_TREE_UPDATE_REMOVE;
        update.path = file.constData();
        updates.push_back(update);
    }
    return git_tree_create_updated(before, repository, baseline.get(), updates.size(), updates.data()) == 0;
}

bool inTree(const git_tree *tree, const QByteArray &path)
{
    git_tree_entry *raw = nullptr;
    if (git_tree_entry_bypath(&raw, tree, path.constData()) != 0)
        return false;
    git_tree_entry_free(raw);
    return true;
}

// The version after a change of the given files only: tree with each of
// them as it is now in design, or without it when it is gone. Folders left
// empty join folders.
bool treeAfter(git_repository *repository, const git_oid &tree, const QByteArray &design,
    const QList<QByteArray> &changed, git_oid *after, QList<QByteArray> *folders, qint64 *bytes)
{
    git_tree *rawTree = nullptr;
    if (git_tree_lookup(&rawTree, repository, &tree) != 0)
        return false;
    const Tree baseline(rawTree);
    std::vector<git_tree_update> updates;
    for (const QByteArray &path : changed) {
        QByteArray content;
        uint32_t mode = 0;
        git_tree_update update {};
        update.path = path.constData();
        if (SnapshotIndex::readItem(design + '/' + path, &content, &mode)) {
            if (git_blob_create_from_buffer(
                    &update.id, repository, content.constData(), size_t(content.size()))
                != 0)
                return false;
            *bytes += content.size();
            update.action = GIT_TREE_UPDATE_UPSERT;
            update.filemode = git_filemode_t(mode);
            for (QByteArray above = path; above.contains('/');) {
                above.truncate(above.lastIndexOf('/'));
                folders->removeAll(above);
            }
        } else if (inTree(baseline.get(), path)) {
            update.action = GIT_TREE_UPDATE_REMOVE;
            const QByteArray above = path.left(qMax<qsizetype>(0, path.lastIndexOf('/')));
            QDir parent(QFile::decodeName(design + '/' + above));
            if (!above.isEmpty() && parent.exists() && parent.isEmpty() && !folders->contains(above)) {
                folders->append(above);
                std::sort(folders->begin(), folders->end());
            }
        } else {
            continue;
        }
        updates.push_back(update);
    }
    return git_tree_create_updated(after, repository, baseline.get(), updates.size(), updates.data()) == 0;
}

} // namespace

namespace VersionWriting {

StoreResult failed(const QString &error)
{
    StoreResult result;
    result.ok = false;
    result.error = error;
    return result;
}

QList<QByteArray> emptyFoldersOf(const git_commit *commit)
{
    return foldersOf(commit);
}

StoreResult record(const QString &folder, const QString &repositoryPath, const QByteArray &design,
    const Recording &recording, qint64 sizeLimit)
{
    removeStaleLocks(repositoryPath);
    QString error;
    const Repository repository = openRepository(repositoryPath, true, &error);
    if (!repository)
        return failed(error);
    Commit head = headCommit(repository.get());
    qint64 added = 0;
    // The index only spares reading unchanged files again; a change of
    // known files to a design with a version needs none.
    Index index;
    const auto walk = [&](git_oid *tree, SnapshotIndex::Totals *totals) {
        if (!index)
            index = openIndex(repositoryPath);
        if (!index) {
            error = lastError();
            return false;
        }
        if (!SnapshotIndex::writeTree(repository.get(), index.get(), design, tree, totals, &error))
            return false;
        added += totals->bytesRead;
        return true;
    };
    StoreResult result;
    bool made = false;
    const bool fileByFile = head && !recording.pinned.isEmpty();
    if (!recording.pinned.isEmpty()) {
        // The state the command replaced: the last version, or the design as
        // it is when it has none, with the pinned files as they were.
        git_oid base;
        QList<QByteArray> folders;
        if (head) {
            base = *git_commit_tree_id(head.get());
            folders = foldersOf(head.get());
        } else {
            SnapshotIndex::Totals totals;
            if (!walk(&base, &totals))
                return failed(error);
            folders = totals.emptyFolders;
        }
        // The files the command made (a renamed file, a backup) are in the
        // design as it is now, not in the last version.
        const QList<QByteArray> madeFiles
            = head ? QList<QByteArray>() : QList<QByteArray> { recording.made } + recording.alsoMade;
        git_oid before;
        if (treeBefore(repository.get(), base, recording.pinned, madeFiles, &before, &added)) {
            if (!commitIfChanged(repository.get(), head, before, folders, recording.beforeWho, &made, &error))
                return failed(error);
            result.recorded = made;
        }
    }
    if (recording.beforeVersion && head)
        *recording.beforeVersion = hex(*git_commit_id(head.get()));
    git_oid tree;
    QList<QByteArray> folders;
    bool known = false;
    if (fileByFile) {
        // The version after: the one before with the files the command
        // changed and made as they are now. Changes of other files are
        // another program's, recorded as such when they are noticed.
        QList<QByteArray> changed { recording.made };
        for (const std::shared_ptr<const PinnedFile> &file : recording.pinned)
            changed.append(file->path());
        changed += recording.alsoMade;
        changed.removeAll(QByteArray());
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        folders = foldersOf(head.get());
        known = treeAfter(
            repository.get(), *git_commit_tree_id(head.get()), design, changed, &tree, &folders, &added);
    }
    if (!known) {
        SnapshotIndex::Totals totals;
        if (!walk(&tree, &totals))
            return failed(error);
        folders = totals.emptyFolders;
    }
    if (!commitIfChanged(repository.get(), head, tree, folders, recording.who, &made, &error))
        return failed(error);
    result.recorded = result.recorded || made;
    if (head)
        result.version = hex(*git_commit_id(head.get()));
    // Written last: should the program stop before, the next recording reads
    // the changed files again, nothing worse.
    if (index)
        git_index_write(index.get());
    if (result.recorded && sizeLimit > 0)
        keepToLimit(folder, repository.get(), repositoryPath, sizeLimit, added + 2 * versionAllowance);
    return result;
}

} // namespace VersionWriting
