#pragma once

#include "platform/rules/FolderWalk.h"

#include <QByteArray>
#include <QList>

#include <vector>

// Opens folders below a root folder's descriptor one component at a time and
// never through a link, so nothing written below the root can land outside
// it. The folders of the last path opened stay open, so that the entries of
// one folder, which archives keep together, cost no lookup.
class FolderCursor
{
public:
    // The deepest folder a path may name below the root.
    static constexpr int maximumDepth = 256;

    explicit FolderCursor(int rootFd);

    // The descriptor (owned by the cursor, valid until the next call) of the
    // folder named by the first count components, made when create is set
    // and it is missing; -1 with errno set when a component is a link or no
    // folder (ELOOP, ENOTDIR), cannot be made, or lies too deep (ENAMETOOLONG).
    int open(const QList<QByteArray> &components, qsizetype count, bool create);

private:
    int m_root;
    QList<QByteArray> m_names;
    std::vector<FolderWalk::Fd> m_fds;
};
