#pragma once

#include <git2.h>

#include <QByteArray>
#include <QString>

#include <memory>

// Owning handles for the libgit2 objects the history uses, and the text of
// libgit2's last error.
namespace GitHandles {

template<typename T, void (*Free)(T *)> struct Deleter {
    void operator()(T *object) const { Free(object); }
};

using Repository = std::unique_ptr<git_repository, Deleter<git_repository, git_repository_free>>;
using Index = std::unique_ptr<git_index, Deleter<git_index, git_index_free>>;
using Tree = std::unique_ptr<git_tree, Deleter<git_tree, git_tree_free>>;
using Commit = std::unique_ptr<git_commit, Deleter<git_commit, git_commit_free>>;
using Blob = std::unique_ptr<git_blob, Deleter<git_blob, git_blob_free>>;
using TreeEntry = std::unique_ptr<git_tree_entry, Deleter<git_tree_entry, git_tree_entry_free>>;
using Reference = std::unique_ptr<git_reference, Deleter<git_reference, git_reference_free>>;
using Revwalk = std::unique_ptr<git_revwalk, Deleter<git_revwalk, git_revwalk_free>>;
using Diff = std::unique_ptr<git_diff, Deleter<git_diff, git_diff_free>>;
using Signature = std::unique_ptr<git_signature, Deleter<git_signature, git_signature_free>>;

// libgit2 is started once for the life of the program.
void startLibrary();

// What libgit2 said of its last failure, for the user.
QString lastError();

QByteArray hex(const git_oid &oid);

// The bare repository at path; when create, one is made there if there is
// none (or its making was cut short). Null, with error, when it cannot be.
Repository openRepository(const QString &path, bool create, QString *error);
// The newest version; null when there is none.
Commit headCommit(git_repository *repository);
// The version of that hex id; null when it is not kept.
Commit commitNamed(git_repository *repository, const QByteArray &version);
// The files of commit (null gives null).
Tree treeOf(const git_commit *commit);

} // namespace GitHandles
