#include "history/HistoryPrune.h"

#include "history/GitHandles.h"
#include "history/rules/PruneChoice.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <vector>

#include <sys/stat.h>

namespace {

using namespace GitHandles;

QString objectFile(const QString &repositoryFolder, const QByteArray &hex)
{
    return repositoryFolder + QStringLiteral("/objects/") + QString::fromLatin1(hex.left(2))
        + QLatin1Char('/') + QString::fromLatin1(hex.mid(2));
}

struct WalkState {
    QHash<QByteArray, QByteArray> *files = nullptr; // blobs by path, when wanted
    QSet<QByteArray> *objects = nullptr; // every object, when wanted
};

int collect(const char *root, const git_tree_entry *entry, void *payload)
{
    auto *state = static_cast<WalkState *>(payload);
    const QByteArray hex = GitHandles::hex(*git_tree_entry_id(entry));
    if (state->objects)
        state->objects->insert(hex);
    if (state->files && git_tree_entry_type(entry) == GIT_OBJECT_BLOB)
        state->files->insert(QByteArray(root) + git_tree_entry_name(entry), hex);
    return 0;
}

bool walkTree(git_repository *repository, const git_oid &treeId, WalkState &state)
{
    git_tree *raw = nullptr;
    if (git_tree_lookup(&raw, repository, &treeId) != 0)
        return false;
    const Tree tree(raw);
    if (state.objects)
        state.objects->insert(hex(treeId));
    return git_tree_walk(tree.get(), GIT_TREEWALK_PRE, collect, &state) == 0;
}

} // namespace

namespace HistoryPrune {

qint64 folderSize(const QString &folder)
{
    qint64 total = 0;
    QSet<QPair<quint64, quint64>> shared;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat status {
        };
        if (::lstat(QFile::encodeName(it.next()).constData(), &status) != 0)
            continue;
        if (status.st_nlink > 1) {
            const QPair<quint64, quint64> identity(quint64(status.st_dev), quint64(status.st_ino));
            if (shared.contains(identity))
                continue;
            shared.insert(identity);
        }
        total += qint64(status.st_size);
    }
    return total;
}

bool prune(git_repository *repository, const QString &repositoryFolder, qint64 limit, QString *error)
{
    git_revwalk *rawWalk = nullptr;
    if (git_revwalk_new(&rawWalk, repository) != 0) {
        *error = lastError();
        return false;
    }
    const Revwalk walk(rawWalk);
    git_revwalk_sorting(walk.get(), GIT_SORT_TOPOLOGICAL | GIT_SORT_REVERSE);
    if (git_revwalk_push_head(walk.get()) != 0)
        return true; // nothing recorded yet
    std::vector<Commit> commits;
    std::vector<PruneChoice::Version> versions;
    QHash<QByteArray, qint64> sizes;
    git_oid id;
    while (git_revwalk_next(&id, walk.get()) == 0) {
        git_commit *raw = nullptr;
        if (git_commit_lookup(&raw, repository, &id) != 0) {
            *error = lastError();
            return false;
        }
        commits.emplace_back(raw);
        PruneChoice::Version version;
        WalkState state;
        state.files = &version.files;
        if (!walkTree(repository, *git_commit_tree_id(raw), state)) {
            *error = lastError();
            return false;
        }
        for (const QByteArray &blob : std::as_const(version.files)) {
            if (!sizes.contains(blob))
                sizes.insert(blob, QFileInfo(objectFile(repositoryFolder, blob)).size());
        }
        versions.push_back(std::move(version));
    }
    qint64 contents = 0;
    for (const qint64 size : std::as_const(sizes))
        contents += size;
    const qint64 fixed = qMax<qint64>(0, folderSize(repositoryFolder) - contents);
    const std::vector<int> dropped = PruneChoice::versionsToDrop(versions, sizes, fixed, limit);
    if (dropped.empty())
        return true;

    // The kept versions, chained anew from the oldest.
    QSet<int> droppedSet(dropped.begin(), dropped.end());
    QSet<QByteArray> reachable;
    git_oid parent;
    bool hasParent = false;
    for (int index = 0; index < int(commits.size()); ++index) {
        if (droppedSet.contains(index))
            continue;
        git_commit *old = commits[size_t(index)].get();
        git_tree *rawTree = nullptr;
        if (git_commit_tree(&rawTree, old) != 0) {
            *error = lastError();
            return false;
        }
        const Tree tree(rawTree);
        git_commit *rawParent = nullptr;
        if (hasParent && git_commit_lookup(&rawParent, repository, &parent) != 0) {
            *error = lastError();
            return false;
        }
        const Commit parentCommit(rawParent);
        const git_commit *parents[] = { parentCommit.get() };
        git_oid made;
        if (git_commit_create(&made, repository, nullptr, git_commit_author(old), git_commit_committer(old),
                git_commit_message_encoding(old), git_commit_message(old), tree.get(), hasParent ? 1 : 0,
                parents)
            != 0) {
            *error = lastError();
            return false;
        }
        parent = made;
        hasParent = true;
        reachable.insert(hex(made));
        WalkState state;
        state.objects = &reachable;
        walkTree(repository, *git_commit_tree_id(old), state);
    }
    git_reference *rawHead = nullptr;
    if (git_repository_head(&rawHead, repository) != 0) {
        *error = lastError();
        return false;
    }
    const Reference head(rawHead);
    git_reference *rawMoved = nullptr;
    if (git_reference_create(
            &rawMoved, repository, git_reference_name(head.get()), &parent, 1, "oldest versions dropped")
        != 0) {
        *error = lastError();
        return false;
    }
    const Reference moved(rawMoved);

    // Only loose objects exist: this program never packs.
    QDirIterator objects(repositoryFolder + QStringLiteral("/objects"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (objects.hasNext()) {
        const QString folder = objects.next();
        const QString prefix = QFileInfo(folder).fileName();
        if (prefix.size() != 2)
            continue;
        const QStringList names = QDir(folder).entryList(QDir::Files);
        for (const QString &name : names) {
            if (!reachable.contains((prefix + name).toLatin1()))
                QFile::remove(folder + QLatin1Char('/') + name);
        }
    }
    return true;
}

} // namespace HistoryPrune
