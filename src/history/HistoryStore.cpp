#include "history/HistoryStore.h"

#include "history/GitHandles.h"
#include "history/HistoryPrune.h"
#include "history/PlaceFile.h"
#include "history/SnapshotIndex.h"
#include "history/rules/DesignMap.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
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
QMutex &storeMutex()
{
    static QMutex mutex;
    return mutex;
}

QByteArray native(const QString &design)
{
    return QFile::encodeName(QDir::cleanPath(QFileInfo(design).absoluteFilePath()));
}

QString mapFile(const QString &folder)
{
    return folder + QStringLiteral("/designs");
}

QString repositoryFolder(const QString &folder, const QByteArray &id)
{
    return folder + QLatin1Char('/') + QString::fromLatin1(id) + QStringLiteral(".git");
}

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
        if (!m_lock.tryLock(60000))
            m_error = m_lock.error() == QLockFile::PermissionError
                ? tr("the folder “%1” cannot be written").arg(QDir::toNativeSeparators(folder))
                : tr("another copy of Kestrelbox keeps it busy");
    }
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

private:
    QMutexLocker<QMutex> m_guard;
    QLockFile m_lock;
    QString m_error;
};

// While the store is held, a lock file inside a repository is what a
// program killed while writing left behind.
void removeStaleLocks(const QString &repository)
{
    QDirIterator it(
        repository, { QStringLiteral("*.lock") }, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString lock = it.next();
        if (!lock.contains(QStringLiteral("/objects/")))
            QFile::remove(lock);
    }
}

Repository openRepository(const QString &path, bool create, QString *error)
{
    GitHandles::startLibrary();
    git_repository *raw = nullptr;
    if (git_repository_open_bare(&raw, QFile::encodeName(path).constData()) == 0)
        return Repository(raw);
    // A repository whose making was cut short is made whole by making it again.
    if (create && git_repository_init(&raw, QFile::encodeName(path).constData(), 1) == 0)
        return Repository(raw);
    if (error)
        *error = lastError();
    return {};
}

Commit headCommit(git_repository *repository)
{
    git_oid id;
    git_commit *raw = nullptr;
    if (git_reference_name_to_id(&id, repository, "HEAD") != 0
        || git_commit_lookup(&raw, repository, &id) != 0)
        return {};
    return Commit(raw);
}

Commit commitNamed(git_repository *repository, const QByteArray &version)
{
    git_oid id;
    git_commit *raw = nullptr;
    if (git_oid_fromstrn(&id, version.constData(), size_t(version.size())) != 0
        || git_commit_lookup(&raw, repository, &id) != 0)
        return {};
    return Commit(raw);
}

Tree treeOf(const git_commit *commit)
{
    git_tree *raw = nullptr;
    if (!commit || git_commit_tree(&raw, commit) != 0)
        return {};
    return Tree(raw);
}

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

HistoryStore::Result failed(const QString &error)
{
    HistoryStore::Result result;
    result.ok = false;
    result.error = error;
    return result;
}

qint64 folderSize(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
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

HistoryStore::Result recordHeld(const QString &folder, const QByteArray &id, const QByteArray &design,
    const QString &who, qint64 sizeLimit)
{
    const QString repositoryPath = repositoryFolder(folder, id);
    removeStaleLocks(repositoryPath);
    QString error;
    const Repository repository = openRepository(repositoryPath, true, &error);
    if (!repository)
        return failed(error);
    const Index index = openIndex(repositoryPath);
    if (!index)
        return failed(lastError());
    git_oid tree;
    SnapshotIndex::Totals totals;
    if (!SnapshotIndex::writeTree(repository.get(), index.get(), design, &tree, &totals, &error))
        return failed(error);
    const Commit head = headCommit(repository.get());
    // A tree holds no empty folder: they are listed after the message.
    const QByteArray folders = foldersText(totals.emptyFolders);
    HistoryStore::Result result;
    if (!head || !git_oid_equal(git_commit_tree_id(head.get()), &tree)
        || foldersOf(head.get()) != totals.emptyFolders) {
        git_signature *rawSignature = nullptr;
        const QDateTime now = QDateTime::currentDateTime();
        if (git_signature_new(&rawSignature, "Kestrelbox", "kestrelbox@localhost", now.toSecsSinceEpoch(),
                now.offsetFromUtc() / 60)
            != 0)
            return failed(lastError());
        const Signature signature(rawSignature);
        git_tree *rawTree = nullptr;
        if (git_tree_lookup(&rawTree, repository.get(), &tree) != 0)
            return failed(lastError());
        const Tree treeObject(rawTree);
        const git_commit *parents[] = { head.get() };
        git_oid made;
        const QByteArray message = who.toUtf8() + '\n' + folders;
        if (git_commit_create(&made, repository.get(), "HEAD", signature.get(), signature.get(), "UTF-8",
                message.constData(), treeObject.get(), head ? 1 : 0, parents)
            != 0)
            return failed(lastError());
        result.recorded = true;
    }
    // Written last: should the program stop before, the next recording reads
    // the changed files again, nothing worse.
    git_index_write(index.get());
    if (result.recorded && sizeLimit > 0) {
        const qint64 total = folderSize(folder);
        if (total > sizeLimit) {
            const qint64 own = folderSize(repositoryPath);
            QString pruneError;
            HistoryPrune::prune(
                repository.get(), repositoryPath, qMax<qint64>(0, sizeLimit - (total - own)), &pruneError);
        }
    }
    return result;
}

HistoryStore::FileChange changeOf(const git_diff_delta &delta)
{
    HistoryStore::FileChange change;
    change.path = delta.new_file.path;
    switch (delta.status) {
    case GIT_DELTA_ADDED:
        change.kind = HistoryStore::ChangeKind::Added;
        break;
    case GIT_DELTA_DELETED:
        change.kind = HistoryStore::ChangeKind::Removed;
        change.path = delta.old_file.path;
        break;
    case GIT_DELTA_RENAMED:
        change.kind = HistoryStore::ChangeKind::Renamed;
        change.oldPath = delta.old_file.path;
        break;
    default:
        change.kind = HistoryStore::ChangeKind::Changed;
        break;
    }
    return change;
}

} // namespace

HistoryStore::HistoryStore(const QString &folder)
    : m_folder(QDir::cleanPath(folder))
{ }

HistoryStore::Result HistoryStore::record(const QString &design, const QString &who) const
{
    const Writing writing(m_folder);
    if (!writing.ok())
        return failed(writing.error());
    DesignMap map(mapFile(m_folder));
    const QByteArray path = native(design);
    const bool known = map.byPath(path);
    const QByteArray id = map.ensure(path).id;
    QString error;
    if (!known && !map.save(&error))
        return failed(error);
    return recordHeld(m_folder, id, path, who, m_sizeLimit);
}

HistoryStore::Result HistoryStore::recordCopy(
    const QString &source, const QString &copy, const QString &who) const
{
    const Writing writing(m_folder);
    if (!writing.ok())
        return failed(writing.error());
    DesignMap map(mapFile(m_folder));
    const QByteArray originId = map.ensure(native(source)).id;
    const QByteArray path = native(copy);
    // Whatever history a design of that name had is not the copy's.
    if (map.byPath(path))
        map.move(path, path + "\n");
    const QByteArray id = map.ensure(path, originId).id;
    QString error;
    if (!map.save(&error))
        return failed(error);
    return recordHeld(m_folder, id, path, who, m_sizeLimit);
}

HistoryStore::Result HistoryStore::moved(const QString &from, const QString &to) const
{
    const Writing writing(m_folder);
    if (!writing.ok())
        return failed(writing.error());
    DesignMap map(mapFile(m_folder));
    if (!map.byPath(native(from)))
        return {};
    map.move(native(from), native(to));
    QString error;
    if (!map.save(&error))
        return failed(error);
    return {};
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

QList<HistoryStore::Version> HistoryStore::versions(const QString &design, const QByteArray &file) const
{
    QList<Version> versions;
    const QString repositoryPath = repositoryOf(design);
    if (repositoryPath.isEmpty())
        return versions;
    const Repository repository = openRepository(repositoryPath, false, nullptr);
    git_revwalk *rawWalk = nullptr;
    if (!repository || git_revwalk_new(&rawWalk, repository.get()) != 0)
        return versions;
    const Revwalk walk(rawWalk);
    git_revwalk_sorting(walk.get(), GIT_SORT_TOPOLOGICAL);
    if (git_revwalk_push_head(walk.get()) != 0)
        return versions;
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    char *pathspec[] = { const_cast<char *>(file.constData()) };
    if (!file.isEmpty()) {
        options.pathspec.strings = pathspec;
        options.pathspec.count = 1;
        options.flags |= GIT_DIFF_DISABLE_PATHSPEC_MATCH;
    }
    git_oid id;
    while (git_revwalk_next(&id, walk.get()) == 0) {
        git_commit *raw = nullptr;
        if (git_commit_lookup(&raw, repository.get(), &id) != 0)
            continue;
        const Commit commit(raw);
        git_commit *rawParent = nullptr;
        const Commit parent(
            git_commit_parentcount(commit.get()) > 0 && git_commit_parent(&rawParent, commit.get(), 0) == 0
                ? rawParent
                : nullptr);
        const Tree tree = treeOf(commit.get());
        const Tree parentTree = treeOf(parent.get());
        git_diff *rawDiff = nullptr;
        if (git_diff_tree_to_tree(&rawDiff, repository.get(), parentTree.get(), tree.get(), &options) != 0)
            continue;
        const Diff diff(rawDiff);
        const size_t count = git_diff_num_deltas(diff.get());
        if (!file.isEmpty() && count == 0)
            continue;
        if (file.isEmpty()) {
            git_diff_find_options find = GIT_DIFF_FIND_OPTIONS_INIT;
            find.flags = GIT_DIFF_FIND_RENAMES;
            git_diff_find_similar(diff.get(), &find);
        }
        Version version;
        version.id = hex(id);
        version.when = QDateTime::fromSecsSinceEpoch(git_commit_time(commit.get()));
        version.who = QString::fromUtf8(git_commit_summary(commit.get()));
        for (size_t at = 0; at < git_diff_num_deltas(diff.get()); ++at)
            version.changes.append(changeOf(*git_diff_get_delta(diff.get(), at)));
        versions.append(version);
    }
    return versions;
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
    return repository ? foldersOf(commitNamed(repository.get(), version).get()) : QList<QByteArray>();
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
        return failed(tr("that version is no longer kept"));
    QString error;
    if (!PlaceFile::place(native(design) + '/' + file, kept->bytes, kept->isLink, kept->isExecutable, &error))
        return failed(error);
    return {};
}

HistoryStore::Result HistoryStore::restoreDesign(
    const QString &design, const QByteArray &version, QList<QByteArray> *added) const
{
    const QString repositoryPath = repositoryOf(design);
    const Repository repository
        = repositoryPath.isEmpty() ? Repository() : openRepository(repositoryPath, false, nullptr);
    if (!repository)
        return failed(tr("the design has no history"));
    const Tree wanted = treeOf(commitNamed(repository.get(), version).get());
    const Tree current = treeOf(headCommit(repository.get()).get());
    if (!wanted || !current)
        return failed(tr("that version is no longer kept"));
    git_diff *rawDiff = nullptr;
    if (git_diff_tree_to_tree(&rawDiff, repository.get(), current.get(), wanted.get(), nullptr) != 0)
        return failed(lastError());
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
    for (const QByteArray &folder : foldersOf(commitNamed(repository.get(), version).get()))
        QDir().mkpath(QFile::decodeName(native(design) + '/' + folder));
    return {};
}

qint64 HistoryStore::size() const
{
    return folderSize(m_folder);
}
