#include "history/PlaceFile.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString reason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QByteArray folderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

bool makeFolders(const QByteArray &folder)
{
    struct stat status {
    };
    if (::lstat(folder.constData(), &status) == 0)
        return S_ISDIR(status.st_mode);
    if (folder == "/" || !makeFolders(folderOf(folder)))
        return false;
    return ::mkdir(folder.constData(), 0777) == 0 || errno == EEXIST;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

namespace PlaceFile {

bool place(const QByteArray &path, const QByteArray &bytes, bool isLink, bool isExecutable, QString *error)
{
    const QByteArray folder = folderOf(path);
    if (!makeFolders(folder)) {
        *error = QCoreApplication::translate("PlaceFile", "its folder cannot be made (%1)").arg(reason());
        return false;
    }
    QByteArray temporary = folder + "/.kestrelbox-restore-XXXXXX";
    if (isLink) {
        // A free name for the link: the one mkstemp finds, freed again.
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0) {
            *error = reason();
            return false;
        }
        ::close(fd);
        ::unlink(temporary.constData());
        if (::symlink(bytes.constData(), temporary.constData()) != 0) {
            *error = reason();
            return false;
        }
    } else {
        const int fd = ::mkstemp(temporary.data());
        if (fd < 0) {
            *error = reason();
            return false;
        }
        struct stat old {
        };
        mode_t mode = 0666 & ~currentUmask();
        if (::lstat(path.constData(), &old) == 0 && S_ISREG(old.st_mode))
            mode = old.st_mode & 07777;
        mode = isExecutable ? mode | ((mode & 0444) >> 2) : mode & ~mode_t(0111);
        const bool written = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
        const int savedErrno = errno;
        ::close(fd);
        if (!written) {
            ::unlink(temporary.constData());
            errno = savedErrno;
            *error = reason();
            return false;
        }
    }
    struct stat existing {
    };
    if (::lstat(path.constData(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        ::unlink(temporary.constData());
        *error = QCoreApplication::translate("PlaceFile", "a folder now has its name");
        return false;
    }
    if (::rename(temporary.constData(), path.constData()) != 0) {
        const int savedErrno = errno;
        ::unlink(temporary.constData());
        errno = savedErrno;
        *error = reason();
        return false;
    }
    return true;
}

} // namespace PlaceFile
