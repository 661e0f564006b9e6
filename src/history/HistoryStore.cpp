#include "history/HistoryStore.h"

#include "history/CopyIndex.h"
#include "history/GitHandles.h"
#include "history/HistoryPrune.h"
#include "history/PinnedFile.h"
#include "history/PlaceFile.h"
#include "history/StoreMap.h"
#include "history/VersionWriting.h"
#include "history/rules/DesignMap.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMutex>

using namespace GitHandles;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("HistoryStore", text);
}

// One recording at a time within the program; the lock file keeps other
// copies of the program out meanwhile.
// Never destroyed: a recording may still be under way while the program ends.
QMutex &storeMutex()
{
    static auto *mutex = new QMutex;
    return *mutex;
}

QByteArray native(const QString &design)
{
    return QFile::encodeName(QDir::cleanPath(QFileInfo(design).absoluteFilePath()));
}

using StoreMap::mapFile;
using StoreMap::repositoryFolder;

// The store, held for writing.
class Writing
{
public:
    explicit Writing(const QString &folder)
        : m_guard(&storeMutex())
        , m_lock(folder + QStringLiteral("/.lock"))
    {
        GitHandles::startLibrary();
        if (!QDir().mkpath(folder)) {
            m_error = tr("the folder “%1” cannot be made").arg(QDir::toNativeSeparators(folder));
            return;
        }
        // A lock is stale only when the program that took it is gone.
        m_lock.setStaleLockTime(0);
        if (!takeLock(folder + QStringLiteral("/.lock")))
            m_error = m_lock.error() == QLockFile::PermissionError
                ? tr("the folder “%1” cannot be written").arg(QDir::toNativeSeparators(folder))
                : tr("another copy of Kestrelbox keeps it busy");
    }
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    // Waits up to a minute for the lock. A lock file that says nothing of
    // who holds it was left by a program killed as it took the lock (it makes
    // the file, then writes its name): once it is a few seconds old it is
    // nobody's, and is taken over.
    bool takeLock(const QString &path)
    {
        const QDeadlineTimer deadline(60000);
        for (;;) {
            if (m_lock.tryLock(100))
                return true;
            if (m_lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
                return false;
            qint64 pid = 0;
            QString host;
            QString application;
            const QFileInfo file(path);
            if (!m_lock.getLockInfo(&pid, &host, &application) && file.exists()
                && qAbs(file.lastModified().secsTo(QDateTime::currentDateTime())) >= 5)
                m_lock.removeStaleLockFile();
        }
    }

    QMutexLocker<QMutex> m_guard;
    QLockFile m_lock;
    QString m_error;
};

} // namespace

HistoryStore::HistoryStore(const QString &folder)
    : m_folder(QDir::cleanPath(folder))
{ }

HistoryStore::Result HistoryStore::record(const QString &design, const QString &who) const
{
    return recordChange(design, {}, {}, who, {}, {});
}

HistoryStore::Result HistoryStore::recordChange(const QString &design,
    const QList<std::shared_ptr<const PinnedFile>> &pinned, const QString &beforeWho, const QString &who,
    const QByteArray &made, const QList<QByteArray> &alsoMade, QByteArray *beforeVersion) const
{
    const Writing writing(m_folder);
    if (!writing.ok())
        return VersionWriting::failed(writing.error());
    bool rebuilt = false;
    DesignMap map = StoreMap::openForChange(m_folder, &rebuilt);
    const QByteArray path = native(design);
    const bool known = map.byPath(path);
    const DesignMap::Entry entry = map.ensure(path);
    QString error;
    if (!known && !map.save(&error))
        return VersionWriting::failed(error);
    StoreMap::note(m_folder, entry);
    Result result = VersionWriting::record(m_folder, repositoryFolder(m_folder, entry.id), path,
        { who, pinned, beforeWho, made, alsoMade, beforeVersion }, m_sizeLimit);
    result.mapRebuilt = rebuilt;
    return result;
}

HistoryStore::Result HistoryStore::recordCopy(
    const QString &source, const QString &copy, const QString &who, std::optional<timespec> copiedBy) const
{
    if (!copiedBy)
        copiedBy = now();
    const Writing writing(m_folder);
    if (!writing.ok())
        return VersionWriting::failed(writing.error());
    bool rebuilt = false;
    DesignMap map = StoreMap::openForChange(m_folder, &rebuilt);
    const QByteArray originId = map.ensure(native(source)).id;
    const QByteArray path = native(copy);
    // Whatever history a design of that name had is not the copy's.
    if (const DesignMap::Entry *before = map.byPath(path)) {
        const QByteArray beforeId = before->id;
        map.move(path, path + "\n");
        StoreMap::note(m_folder, *map.byId(beforeId));
    }
    const DesignMap::Entry entry = map.ensure(path, originId);
    const QByteArray id = entry.id;
    QString error;
    if (!map.save(&error))
        return VersionWriting::failed(error);
    StoreMap::note(m_folder, *map.byId(originId));
    StoreMap::note(m_folder, entry);
    // What the source's history knows of its files need not be read again.
    const QString sourceRepository = repositoryFolder(m_folder, originId);
    const QString copyRepository = repositoryFolder(m_folder, id);
    if (QFileInfo::exists(sourceRepository + QStringLiteral("/kestrelbox-index"))) {
        const Repository made = openRepository(copyRepository, true, &error);
        const Index sourceIndex = made ? VersionWriting::openIndex(sourceRepository) : Index();
        const Index copyIndex = made ? VersionWriting::openIndex(copyRepository) : Index();
        if (sourceIndex && copyIndex
            && CopyIndex::seed({ sourceIndex.get(), sourceRepository, native(source) },
                   { copyIndex.get(), copyRepository, path }, *copiedBy)
                > 0)
            git_index_write(copyIndex.get());
    }
    Result result = VersionWriting::record(
        m_folder, repositoryFolder(m_folder, id), path, { who, {}, {}, {}, {}, nullptr }, m_sizeLimit);
    result.mapRebuilt = rebuilt;
    return result;
}

timespec HistoryStore::now()
{
    timespec time {};
    clock_gettime(CLOCK_REALTIME, &time);
    return time;
}

HistoryStore::Result HistoryStore::moved(const QString &from, const QString &to) const
{
    const Writing writing(m_folder);
    if (!writing.ok())
        return VersionWriting::failed(writing.error());
    bool rebuilt = false;
    DesignMap map = StoreMap::openForChange(m_folder, &rebuilt);
    Result result;
    result.mapRebuilt = rebuilt;
    if (!map.byPath(native(from)))
        return result;
    const DesignMap::Entry *before = map.byPath(native(to));
    const QByteArray beforeId = before ? before->id : QByteArray();
    const QByteArray id = map.byPath(native(from))->id;
    map.move(native(from), native(to));
    QString error;
    if (!map.save(&error))
        return VersionWriting::failed(error);
    StoreMap::note(m_folder, *map.byId(id));
    if (!beforeId.isEmpty())
        StoreMap::note(m_folder, *map.byId(beforeId));
    return result;
}

QString HistoryStore::repositoryOf(const QString &design) const
{
    const QMutexLocker guard(&storeMutex());
    const DesignMap map(mapFile(m_folder));
    const DesignMap::Entry *entry = map.byPath(native(design));
    return entry ? repositoryFolder(m_folder, entry->id) : QString();
}

QString HistoryStore::origin(const QString &design) const
{
    const QMutexLocker guard(&storeMutex());
    const DesignMap map(mapFile(m_folder));
    const DesignMap::Entry *entry = map.byPath(native(design));
    const DesignMap::Entry *origin
        = entry && !entry->originId.isEmpty() ? map.byId(entry->originId) : nullptr;
    return origin && !origin->path.isEmpty() ? QFile::decodeName(origin->path) : QString();
}

std::optional<HistoryStore::Content> HistoryStore::content(
    const QString &design, const QByteArray &version, const QByteArray &file) const
{
    const QString repositoryPath = repositoryOf(design);
    if (repositoryPath.isEmpty())
        return std::nullopt;
    const Repository repository = openRepository(repositoryPath, false, nullptr);
    if (!repository)
        return std::nullopt;
    const Tree tree = treeOf(commitNamed(repository.get(), version).get());
    git_tree_entry *rawEntry = nullptr;
    if (!tree || git_tree_entry_bypath(&rawEntry, tree.get(), file.constData()) != 0)
        return std::nullopt;
    const TreeEntry entry(rawEntry);
    git_blob *rawBlob = nullptr;
    if (git_tree_entry_type(entry.get()) != GIT_OBJECT_BLOB
        || git_blob_lookup(&rawBlob, repository.get(), git_tree_entry_id(entry.get())) != 0)
        return std::nullopt;
    const Blob blob(rawBlob);
    Content content;
    content.bytes = QByteArray(
        static_cast<const char *>(git_blob_rawcontent(blob.get())), qsizetype(git_blob_rawsize(blob.get())));
    content.isLink = git_tree_entry_filemode(entry.get()) == GIT_FILEMODE_LINK;
    content.isExecutable = git_tree_entry_filemode(entry.get()) == GIT_FILEMODE_BLOB_EXECUTABLE;
    return content;
}

QList<QByteArray> HistoryStore::emptyFolders(const QString &design, const QByteArray &version) const
{
    const QString repositoryPath = repositoryOf(design);
    const Repository repository
        = repositoryPath.isEmpty() ? Repository() : openRepository(repositoryPath, false, nullptr);
    return repository ? VersionWriting::emptyFoldersOf(commitNamed(repository.get(), version).get())
                      : QList<QByteArray>();
}

QByteArray HistoryStore::newestVersion(const QString &design) const
{
    const QString repositoryPath = repositoryOf(design);
    const Repository repository
        = repositoryPath.isEmpty() ? Repository() : openRepository(repositoryPath, false, nullptr);
    git_oid id;
    if (!repository || git_reference_name_to_id(&id, repository.get(), "HEAD") != 0)
        return {};
    return hex(id);
}

namespace {

int listBlob(const char *root, const git_tree_entry *entry, void *payload)
{
    if (git_tree_entry_type(entry) == GIT_OBJECT_BLOB)
        static_cast<QList<QByteArray> *>(payload)->append(QByteArray(root) + git_tree_entry_name(entry));
    return 0;
}

} // namespace

QList<QByteArray> HistoryStore::files(const QString &design, const QByteArray &version) const
{
    QList<QByteArray> files;
    const QString repositoryPath = repositoryOf(design);
    const Repository repository
        = repositoryPath.isEmpty() ? Repository() : openRepository(repositoryPath, false, nullptr);
    const Tree tree = repository ? treeOf(commitNamed(repository.get(), version).get()) : Tree();
    if (tree)
        git_tree_walk(tree.get(), GIT_TREEWALK_PRE, listBlob, &files);
    return files;
}

HistoryStore::Result HistoryStore::restoreFile(
    const QString &design, const QByteArray &version, const QByteArray &file) const
{
    const std::optional<Content> kept = content(design, version, file);
    if (!kept)
        return VersionWriting::failed(tr("that version is no longer kept"));
    QString error;
    if (!PlaceFile::place(native(design) + '/' + file, kept->bytes, kept->isLink, kept->isExecutable, &error))
        return VersionWriting::failed(error);
    return {};
}

HistoryStore::Result HistoryStore::restoreDesign(
    const QString &design, const QByteArray &version, QList<QByteArray> *added) const
{
    const QString repositoryPath = repositoryOf(design);
    const Repository repository
        = repositoryPath.isEmpty() ? Repository() : openRepository(repositoryPath, false, nullptr);
    if (!repository)
        return VersionWriting::failed(tr("the design has no history"));
    const Tree wanted = treeOf(commitNamed(repository.get(), version).get());
    const Tree current = treeOf(headCommit(repository.get()).get());
    if (!wanted || !current)
        return VersionWriting::failed(tr("that version is no longer kept"));
    git_diff *rawDiff = nullptr;
    if (git_diff_tree_to_tree(&rawDiff, repository.get(), current.get(), wanted.get(), nullptr) != 0)
        return VersionWriting::failed(lastError());
    const Diff diff(rawDiff);
    for (size_t at = 0; at < git_diff_num_deltas(diff.get()); ++at) {
        const git_diff_delta *delta = git_diff_get_delta(diff.get(), at);
        if (delta->status == GIT_DELTA_DELETED) {
            if (added)
                added->append(delta->old_file.path);
            continue;
        }
        const Result placed = restoreFile(design, version, delta->new_file.path);
        if (!placed.ok)
            return placed;
    }
    for (const QByteArray &folder :
        VersionWriting::emptyFoldersOf(commitNamed(repository.get(), version).get()))
        QDir().mkpath(QFile::decodeName(native(design) + '/' + folder));
    return {};
}

qint64 HistoryStore::size() const
{
    return HistoryPrune::folderSize(m_folder);
}
