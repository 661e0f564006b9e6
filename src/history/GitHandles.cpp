#include "history/GitHandles.h"

#include <QFile>

#include <mutex>

namespace GitHandles {

void startLibrary()
{
    static std::once_flag started;
    std::call_once(started, [] {
        git_libgit2_init();
        // Every object a tree of the store names was written by this store
        // a moment before: looking each one up again only costs time.
        git_libgit2_opts(GIT_OPT_ENABLE_STRICT_OBJECT_CREATION, 0);
    });
}

QString lastError()
{
    const git_error *error = git_error_last();
    return error && error->message ? QString::fromUtf8(error->message) : QStringLiteral("unknown failure");
}

QByteArray hex(const git_oid &oid)
{
    char text[GIT_OID_HEXSZ + 1] = {};
    git_oid_tostr(text, sizeof text, &oid);
    return QByteArray(text);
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

} // namespace GitHandles
