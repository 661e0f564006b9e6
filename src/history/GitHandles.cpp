#include "history/GitHandles.h"

#include <mutex>

namespace GitHandles {

void startLibrary()
{
    static std::once_flag started;
    std::call_once(started, [] { git_libgit2_init(); });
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

} // namespace GitHandles
