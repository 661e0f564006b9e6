#include "history/HistoryStore.h"

#include "history/GitHandles.h"

#include <QHash>

using namespace GitHandles;

namespace {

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

// What a version holds under one path: nothing, or an object and its mode.
struct PathState {
    bool present = false;
    git_oid id {};
    git_filemode_t mode = GIT_FILEMODE_UNREADABLE;
    bool operator==(const PathState &other) const
    {
        return present == other.present
            && (!present || (git_oid_equal(&id, &other.id) && mode == other.mode));
    }
};

PathState stateAt(const git_commit *commit, const QByteArray &file)
{
    PathState state;
    const Tree tree = treeOf(commit);
    git_tree_entry *raw = nullptr;
    if (!tree || git_tree_entry_bypath(&raw, tree.get(), file.constData()) != 0)
        return state;
    const TreeEntry entry(raw);
    state.present = true;
    git_oid_cpy(&state.id, git_tree_entry_id(entry.get()));
    state.mode = git_tree_entry_filemode(entry.get());
    return state;
}

HistoryStore::Version versionOf(const git_oid &id, const git_commit *commit)
{
    HistoryStore::Version version;
    version.id = hex(id);
    version.when = QDateTime::fromSecsSinceEpoch(git_commit_time(commit));
    version.who = QString::fromUtf8(git_commit_summary(const_cast<git_commit *>(commit)));
    return version;
}

Commit parentOf(const git_commit *commit)
{
    git_commit *raw = nullptr;
    return Commit(
        git_commit_parentcount(commit) > 0 && git_commit_parent(&raw, commit, 0) == 0 ? raw : nullptr);
}

} // namespace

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
    // The versions of one file: each version's entry against its parent's,
    // without working out the rest of the design's changes. The history is
    // one line, so each parent is the next version of the walk.
    QHash<QByteArray, PathState> states;
    const auto stateOf = [&](const git_commit *commit) {
        const QByteArray key = hex(*git_commit_id(commit));
        const auto known = states.constFind(key);
        return known != states.cend() ? *known : *states.insert(key, stateAt(commit, file));
    };
    git_oid id;
    while (git_revwalk_next(&id, walk.get()) == 0) {
        git_commit *raw = nullptr;
        if (git_commit_lookup(&raw, repository.get(), &id) != 0)
            continue;
        const Commit commit(raw);
        const Commit parent = parentOf(commit.get());
        if (!file.isEmpty()) {
            const PathState now = stateOf(commit.get());
            const PathState before = parent ? stateOf(parent.get()) : PathState();
            if (now == before)
                continue;
            Version version = versionOf(id, commit.get());
            FileChange change;
            change.path = file;
            change.kind = !before.present ? ChangeKind::Added
                : !now.present            ? ChangeKind::Removed
                                          : ChangeKind::Changed;
            version.changes.append(change);
            versions.append(version);
            continue;
        }
        const Tree tree = treeOf(commit.get());
        const Tree parentTree = treeOf(parent.get());
        git_diff *rawDiff = nullptr;
        if (git_diff_tree_to_tree(&rawDiff, repository.get(), parentTree.get(), tree.get(), nullptr) != 0)
            continue;
        const Diff diff(rawDiff);
        git_diff_find_options find = GIT_DIFF_FIND_OPTIONS_INIT;
        find.flags = GIT_DIFF_FIND_RENAMES;
        git_diff_find_similar(diff.get(), &find);
        Version version = versionOf(id, commit.get());
        for (size_t at = 0; at < git_diff_num_deltas(diff.get()); ++at)
            version.changes.append(changeOf(*git_diff_get_delta(diff.get(), at)));
        versions.append(version);
    }
    return versions;
}
