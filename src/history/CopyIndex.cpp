#include "history/CopyIndex.h"

#include "history/SnapshotIndex.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray objectPath(const QString &repository, const git_oid &id)
{
    char text[GIT_OID_HEXSZ + 1] = {};
    git_oid_tostr(text, sizeof text, &id);
    return QFile::encodeName(repository) + "/objects/" + QByteArray(text, 2) + '/' + QByteArray(text + 2);
}

bool before(const struct timespec &time, const struct timespec &limit)
{
    return time.tv_sec < limit.tv_sec || (time.tv_sec == limit.tv_sec && time.tv_nsec < limit.tv_nsec);
}

// copiedBy less the settling time: the file system may stamp a change with a
// clock that lags the time read a moment before.
struct timespec settledBy(const struct timespec &copiedBy)
{
    constexpr long nanoseconds = 1000000L;
    struct timespec settled = copiedBy;
    settled.tv_nsec -= long(CopyIndex::settleMs) * nanoseconds;
    while (settled.tv_nsec < 0) {
        settled.tv_nsec += 1000 * nanoseconds;
        --settled.tv_sec;
    }
    return settled;
}

// The object file is shared by both stores: neither ever changes it, and
// dropping it from one leaves the other's.
bool linkObject(const QString &from, const QString &to, const git_oid &id)
{
    const QByteArray source = objectPath(from, id);
    const QByteArray target = objectPath(to, id);
    if (::link(source.constData(), target.constData()) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT)
        return false;
    const QByteArray folder = target.left(target.lastIndexOf('/'));
    if (::mkdir(folder.constData(), 0755) != 0 && errno != EEXIST)
        return false;
    return ::link(source.constData(), target.constData()) == 0 || errno == EEXIST;
}

// Whether the two files hold the same bytes, read in pieces into buffers
// kept from one file to the next.
class ByteComparer
{
public:
    bool same(const QByteArray &one, const QByteArray &other)
    {
        QFile first(QFile::decodeName(one));
        QFile second(QFile::decodeName(other));
        if (!first.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
            || !second.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || first.size() != second.size())
            return false;
        if (m_first.empty()) {
            m_first.resize(piece);
            m_second.resize(piece);
        }
        for (;;) {
            const qint64 read = first.read(m_first.data(), piece);
            if (read < 0 || second.read(m_second.data(), read) != read)
                return false;
            if (read == 0)
                return second.read(m_second.data(), 1) == 0;
            if (std::memcmp(m_first.data(), m_second.data(), size_t(read)) != 0)
                return false;
        }
    }

private:
    static constexpr qint64 piece = 1 << 20;
    std::vector<char> m_first;
    std::vector<char> m_second;
};

} // namespace

namespace CopyIndex {

int seed(const Side &source, const Side &copy, const struct timespec &copiedBy)
{
    const struct timespec settled = settledBy(copiedBy);
    ByteComparer bytes;
    int added = 0;
    const size_t count = git_index_entrycount(source.index);
    for (size_t at = 0; at < count; ++at) {
        const git_index_entry *known = git_index_get_byindex(source.index, at);
        if (!known)
            continue;
        const QByteArray path(known->path);
        struct stat original {
        };
        struct stat copied {
        };
        if (::lstat((source.design + '/' + path).constData(), &original) != 0
            || ::lstat((copy.design + '/' + path).constData(), &copied) != 0)
            continue;
        if (!SnapshotIndex::unchanged(*known, original)
            || (original.st_mode & S_IFMT) != (copied.st_mode & S_IFMT) || original.st_size != copied.st_size
            || original.st_mtim.tv_sec != copied.st_mtim.tv_sec
            || original.st_mtim.tv_nsec != copied.st_mtim.tv_nsec
            || SnapshotIndex::modeOf(original) != SnapshotIndex::modeOf(copied))
            continue;
        // A file written in the last moments of the copy may also have been
        // written after it: its bytes tell, as long as the source's stay
        // as they were recorded while they are read.
        if (!before(copied.st_ctim, settled)) {
            struct stat again {
            };
            if (!S_ISREG(copied.st_mode) || !bytes.same(source.design + '/' + path, copy.design + '/' + path)
                || ::lstat((source.design + '/' + path).constData(), &again) != 0
                || !SnapshotIndex::unchanged(*known, again)
                || ::lstat((copy.design + '/' + path).constData(), &again) != 0
                || again.st_ctim.tv_sec != copied.st_ctim.tv_sec
                || again.st_ctim.tv_nsec != copied.st_ctim.tv_nsec)
                continue;
        }
        if (!linkObject(source.repository, copy.repository, known->id))
            continue;
        git_index_entry entry = SnapshotIndex::entryFor(path, copied, known->id);
        if (git_index_add(copy.index, &entry) == 0)
            ++added;
    }
    return added;
}

} // namespace CopyIndex
