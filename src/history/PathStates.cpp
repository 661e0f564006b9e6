#include "history/HistoryStore.h"

#include "history/GitHandles.h"
#include "history/SnapshotIndex.h"
#include "platform/rules/FolderWalk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace GitHandles;

namespace {

// What one path holds, as a version keeps it: nothing, or a blob (a link's
// target for a link).
struct Held {
    bool present = false;
    bool isLink = false;
    git_oid id {};
};

bool operator==(const Held &one, const Held &other)
{
    return one.present == other.present
        && (!one.present || (one.isLink == other.isLink && git_oid_equal(&one.id, &other.id)));
}

Held heldIn(const git_tree *tree, const QByteArray &path)
{
    Held held;
    git_tree_entry *raw = nullptr;
    if (!tree || git_tree_entry_bypath(&raw, tree, path.constData()) != 0)
        return held;
    const TreeEntry entry(raw);
    if (git_tree_entry_type(entry.get()) != GIT_OBJECT_BLOB)
        return held;
    held.present = true;
    held.isLink = git_tree_entry_filemode(entry.get()) == GIT_FILEMODE_LINK;
    git_oid_cpy(&held.id, git_tree_entry_id(entry.get()));
    return held;
}

// What path holds on disk, read without following a link or opening
// anything but a regular file. Something the history cannot hold (a folder
// where a file was, a FIFO) is there, as nothing the version can match.
Held heldOnDisk(const QByteArray &path)
{
    Held held;
    struct stat info {
    };
    if (::lstat(path.constData(), &info) != 0)
        return held;
    held.present = true;
    QByteArray bytes;
    if (S_ISLNK(info.st_mode)) {
        held.isLink = true;
        bytes.resize(qsizetype(info.st_size) + 1);
        const ssize_t length = ::readlink(path.constData(), bytes.data(), size_t(bytes.size()));
        if (length < 0)
            return held;
        bytes.truncate(length);
    } else if (S_ISREG(info.st_mode) && info.st_size <= SnapshotIndex::largestFile) {
        const FolderWalk::Fd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd.isValid())
            return held;
        QFile file;
        if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            return held;
        bytes = file.readAll();
    } else {
        // Marked by an id no blob has: differs from every version.
        std::fill(std::begin(held.id.id), std::end(held.id.id), 0xff);
        return held;
    }
    git_odb_hash(&held.id, bytes.constData(), size_t(bytes.size()), GIT_OBJECT_BLOB);
    return held;
}

int listBlobs(const char *root, const git_tree_entry *entry, void *payload)
{
    if (git_tree_entry_type(entry) == GIT_OBJECT_BLOB)
        static_cast<QSet<QByteArray> *>(payload)->insert(QByteArray(root) + git_tree_entry_name(entry));
    return 0;
}

} // namespace

QList<QByteArray> HistoryStore::changedBetween(
    const QString &design, const QByteArray &from, const QByteArray &to) const
{
    const QString repositoryPath = repositoryOf(design);
    const Repository repository
        = repositoryPath.isEmpty() ? Repository() : openRepository(repositoryPath, false, nullptr);
    if (!repository)
        return {};
    const Tree before = from.isEmpty() ? Tree() : treeOf(commitNamed(repository.get(), from).get());
    const Tree after = to.isEmpty() ? Tree() : treeOf(commitNamed(repository.get(), to).get());
    QSet<QByteArray> paths;
    if (before)
        git_tree_walk(before.get(), GIT_TREEWALK_PRE, listBlobs, &paths);
    if (after)
        git_tree_walk(after.get(), GIT_TREEWALK_PRE, listBlobs, &paths);
    QList<QByteArray> changed;
    for (const QByteArray &path : std::as_const(paths)) {
        if (!(heldIn(before.get(), path) == heldIn(after.get(), path)))
            changed.append(path);
    }
    std::sort(changed.begin(), changed.end());
    return changed;
}

QList<QByteArray> HistoryStore::changedOnDisk(
    const QString &design, const QByteArray &version, const QList<QByteArray> &paths) const
{
    const QString repositoryPath = repositoryOf(design);
    const Repository repository
        = repositoryPath.isEmpty() ? Repository() : openRepository(repositoryPath, false, nullptr);
    const Tree tree
        = repository && !version.isEmpty() ? treeOf(commitNamed(repository.get(), version).get()) : Tree();
    const QByteArray root = QFile::encodeName(QDir::cleanPath(QFileInfo(design).absoluteFilePath()));
    QList<QByteArray> changed;
    for (const QByteArray &path : paths) {
        if (!(heldIn(tree.get(), path) == heldOnDisk(root + '/' + path)))
            changed.append(path);
    }
    return changed;
}

QList<QByteArray> HistoryStore::filesOnDisk(const QString &design)
{
    const QString root = QDir::cleanPath(QFileInfo(design).absoluteFilePath()) + QLatin1Char('/');
    QList<QByteArray> files;
    QDirIterator found(
        root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        const QString path = found.next();
        if (path.startsWith(root))
            files.append(QFile::encodeName(path.mid(root.size())));
    }
    return files;
}
