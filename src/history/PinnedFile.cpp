#include "history/PinnedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::shared_ptr<const PinnedFile> PinnedFile::pin(
    const QByteArray &file, const QByteArray &path, qint64 largest)
{
    // O_NONBLOCK: a FIFO in the file's place is never waited on; it is
    // refused just after.
    FolderWalk::Fd fd(::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {
    };
    if (!fd.isValid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_size > largest)
        return {};
    std::shared_ptr<PinnedFile> pinned(new PinnedFile);
    pinned->m_fd = std::move(fd);
    pinned->m_path = path;
    pinned->m_size = qint64(status.st_size);
    pinned->m_executable = (status.st_mode & 0111) != 0;
    return pinned;
}

bool PinnedFile::read(QByteArray *bytes) const
{
    // The size it had when pinned: the file is only ever replaced, not
    // written in place, so the content stays as it was.
    bytes->resize(qsizetype(m_size));
    qint64 done = 0;
    while (done < m_size) {
        const ssize_t got = ::pread(m_fd.get(), bytes->data() + done, size_t(m_size - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}
