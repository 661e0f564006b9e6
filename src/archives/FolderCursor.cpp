#include "archives/FolderCursor.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

FolderCursor::FolderCursor(int rootFd)
    : m_root(rootFd)
{ }

int FolderCursor::open(const QList<QByteArray> &components, qsizetype count, bool create)
{
    if (count > maximumDepth) {
        errno = ENAMETOOLONG;
        return -1;
    }
    qsizetype kept = 0;
    while (kept < count && kept < m_names.size() && m_names.at(kept) == components.at(kept))
        ++kept;
    m_names.resize(kept);
    m_fds.resize(kept);
    while (m_names.size() < count) {
        const int parent = m_fds.empty() ? m_root : m_fds.back().get();
        const QByteArray &name = components.at(m_names.size());
        int fd = FolderWalk::openFolder(parent, name.constData());
        if (fd < 0 && errno == ENOENT && create) {
            if (::mkdirat(parent, name.constData(), 0777) != 0 && errno != EEXIST)
                return -1;
            fd = FolderWalk::openFolder(parent, name.constData());
        }
        if (fd < 0)
            return -1;
        m_fds.emplace_back(fd);
        m_names << name;
    }
    return m_fds.empty() ? m_root : m_fds.back().get();
}
