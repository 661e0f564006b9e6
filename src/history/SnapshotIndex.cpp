#include "history/SnapshotIndex.h"

#include "history/GitHandles.h"
#include "platform/rules/FolderWalk.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("SnapshotIndex", text);
}

// Nesting of folders past which a tree is not followed further.
constexpr int deepestFolder = 256;
// A file changed within this many seconds of its recording may change again
// without its time moving: its entry is not trusted next time.
constexpr qint64 racyWindow = 2;

// The content of a regular file entry of folder, read without following a
// link and without opening anything else.
bool readRegular(int folder, const char *name, QByteArray *bytes)
{
    const FolderWalk::Fd fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {
    };
    if (!fd.isValid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    bytes->resize(qsizetype(status.st_size));
    qint64 done = 0;
    while (done < status.st_size) {
        const ssize_t got = ::read(fd.get(), bytes->data() + done, size_t(status.st_size - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    bytes->resize(qsizetype(done));
    return true;
}

struct Frame {
    FolderWalk::Fd fd;
    QByteArray prefix; // "" for the design itself, "folder/" below it
    std::vector<QByteArray> names;
    size_t next = 0;
};

} // namespace

namespace SnapshotIndex {

uint32_t modeOf(const struct stat &status)
{
    if (S_ISLNK(status.st_mode))
        return GIT_FILEMODE_LINK;
    if (S_ISREG(status.st_mode) && status.st_size <= largestFile)
        return (status.st_mode & 0111) ? GIT_FILEMODE_BLOB_EXECUTABLE : GIT_FILEMODE_BLOB;
    return 0;
}

bool unchanged(const git_index_entry &entry, const struct stat &status)
{
    return entry.mode == modeOf(status) && entry.file_size == uint32_t(status.st_size)
        && entry.mtime.seconds == int32_t(status.st_mtim.tv_sec)
        && entry.mtime.nanoseconds == uint32_t(status.st_mtim.tv_nsec)
        && entry.ctime.seconds == int32_t(status.st_ctim.tv_sec)
        && entry.ctime.nanoseconds == uint32_t(status.st_ctim.tv_nsec)
        && entry.ino == uint32_t(status.st_ino);
}

git_index_entry entryFor(const QByteArray &path, const struct stat &status, const git_oid &id)
{
    git_index_entry entry {};
    entry.path = path.constData();
    entry.mode = modeOf(status);
    entry.id = id;
    entry.file_size = uint32_t(status.st_size);
    entry.ino = uint32_t(status.st_ino);
    entry.dev = uint32_t(status.st_dev);
    entry.ctime.seconds = int32_t(status.st_ctim.tv_sec);
    entry.ctime.nanoseconds = uint32_t(status.st_ctim.tv_nsec);
    // A file this fresh may change again within the same tick of the
    // clock: its entry is kept so that it never matches.
    const bool racy = status.st_mtim.tv_sec >= QDateTime::currentSecsSinceEpoch() - racyWindow;
    entry.mtime.seconds = racy ? 0 : int32_t(status.st_mtim.tv_sec);
    entry.mtime.nanoseconds = racy ? 0 : uint32_t(status.st_mtim.tv_nsec);
    return entry;
}

bool readItem(const QByteArray &path, QByteArray *bytes, uint32_t *mode)
{
    struct stat status {
    };
    if (::lstat(path.constData(), &status) != 0)
        return false;
    *mode = modeOf(status);
    if (*mode == GIT_FILEMODE_LINK) {
        bytes->resize(qsizetype(status.st_size) + 1);
        const ssize_t length = ::readlink(path.constData(), bytes->data(), size_t(bytes->size()));
        if (length < 0 || length >= bytes->size())
            return false;
        bytes->resize(qsizetype(length));
        return true;
    }
    return *mode != 0 && readRegular(AT_FDCWD, path.constData(), bytes);
}

bool writeTree(git_repository *repository, git_index *index, const QByteArray &design, git_oid *tree,
    Totals *totals, QString *error)
{
    std::vector<Frame> frames;
    {
        Frame top;
        top.fd.reset(::open(design.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!top.fd.isValid() || !FolderWalk::readEntries(top.fd.get(), top.names)) {
            *error = tr("the design folder cannot be read (%1)")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        frames.push_back(std::move(top));
    }
    QSet<QByteArray> seen;
    while (!frames.empty()) {
        Frame &frame = frames.back();
        if (frame.next >= frame.names.size()) {
            frames.pop_back();
            continue;
        }
        const QByteArray name = frame.names[frame.next++];
        const QByteArray path = frame.prefix + name;
        struct stat status {
        };
        if (::fstatat(frame.fd.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(status.st_mode)) {
            if (int(frames.size()) > deepestFolder)
                continue;
            Frame below;
            below.fd.reset(FolderWalk::openFolder(frame.fd.get(), name.constData()));
            below.prefix = path + '/';
            if (below.fd.isValid() && FolderWalk::readEntries(below.fd.get(), below.names)) {
                if (below.names.empty() && totals)
                    totals->emptyFolders.append(path);
                frames.push_back(std::move(below));
            }
            continue;
        }
        const uint32_t mode = modeOf(status);
        if (mode == 0)
            continue;

        const git_index_entry *known = git_index_get_bypath(index, path.constData(), 0);
        if (known && unchanged(*known, status)) {
            seen.insert(path);
            continue;
        }
        QByteArray bytes;
        if (mode == GIT_FILEMODE_LINK) {
            bytes.resize(qsizetype(status.st_size) + 1);
            const ssize_t length
                = ::readlinkat(frame.fd.get(), name.constData(), bytes.data(), size_t(bytes.size()));
            if (length < 0 || length >= bytes.size())
                continue;
            bytes.resize(qsizetype(length));
        } else if (!readRegular(frame.fd.get(), name.constData(), &bytes)) {
            continue;
        }
        if (totals) {
            ++totals->filesRead;
            totals->bytesRead += bytes.size();
        }
        git_index_entry entry = entryFor(path, status, git_oid {});
        if (git_blob_create_from_buffer(&entry.id, repository, bytes.constData(), size_t(bytes.size()))
            != 0) {
            *error = GitHandles::lastError();
            return false;
        }
        // A name the store cannot hold (".git", say) is left out.
        if (git_index_add(index, &entry) == 0)
            seen.insert(path);
    }

    std::vector<QByteArray> gone;
    const size_t count = git_index_entrycount(index);
    for (size_t at = 0; at < count; ++at) {
        const git_index_entry *entry = git_index_get_byindex(index, at);
        if (entry && !seen.contains(QByteArray(entry->path)))
            gone.emplace_back(entry->path);
    }
    for (const QByteArray &path : gone)
        git_index_remove_bypath(index, path.constData());

    if (totals)
        std::sort(totals->emptyFolders.begin(), totals->emptyFolders.end());
    if (git_index_write_tree_to(tree, index, repository) != 0) {
        *error = GitHandles::lastError();
        return false;
    }
    return true;
}

} // namespace SnapshotIndex
