#include "operations/rules/TreeCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TreeCopy", text);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes a descriptor when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    { }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Entry names of an open folder, "." and ".." left out. The descriptor stays
// open and owned by the caller.
bool readEntries(int folderFd, std::vector<QByteArray> &names)
{
    const int copy = ::dup(folderFd);
    if (copy < 0)
        return false;
    DIR *dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            names.emplace_back(name);
        errno = 0;
    }
    const bool ok = errno == 0;
    ::closedir(dir);
    return ok;
}

int openFolder(int parentFd, const char *name)
{
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

void measureEntry(int parentFd, const char *name, TreeCopy::Totals &totals)
{
    struct stat info {
    };
    if (::fstatat(parentFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISDIR(info.st_mode)) {
        ++totals.files;
        if (S_ISREG(info.st_mode))
            totals.bytes += info.st_size;
        return;
    }
    const Fd folder(openFolder(parentFd, name));
    std::vector<QByteArray> names;
    if (!folder.isValid() || !readEntries(folder.get(), names))
        return;
    for (const QByteArray &child : names)
        measureEntry(folder.get(), child.constData(), totals);
}

bool removeEntry(int parentFd, const char *name)
{
    struct stat info {
    };
    if (::fstatat(parentFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parentFd, name, 0) == 0;
    // A folder copied read-only must be opened up before it can be emptied.
    ::fchmodat(parentFd, name, 0700, 0);
    bool ok = true;
    {
        const Fd folder(openFolder(parentFd, name));
        std::vector<QByteArray> names;
        if (!folder.isValid() || !readEntries(folder.get(), names))
            return false;
        for (const QByteArray &child : names)
            ok = removeEntry(folder.get(), child.constData()) && ok;
    }
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 && ok;
}

#ifdef Q_OS_DARWIN
struct timespec accessTime(const struct stat &info)
{
    return info.st_atimespec;
}
struct timespec modificationTime(const struct stat &info)
{
    return info.st_mtimespec;
}
#else
struct timespec accessTime(const struct stat &info)
{
    return info.st_atim;
}
struct timespec modificationTime(const struct stat &info)
{
    return info.st_mtim;
}
#endif

class Copier
{
public:
    Copier(const TreeCopy::ProgressCallback &callback, const TreeCopy::Totals &total)
        : m_callback(callback)
    {
        m_progress.total = total;
    }

    bool report()
    {
        if (m_callback && !m_callback(m_progress)) {
            m_cancelled = true;
            return false;
        }
        return true;
    }

    // Copies the entry name of sourceParent to targetName in targetParent;
    // shown is the entry's path as the user knows it, for messages.
    bool copyEntry(
        int sourceParent, const char *name, int targetParent, const char *targetName, const QString &shown)
    {
        struct stat info {
        };
        if (::fstatat(sourceParent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return fail(tr("“%1” could not be read: %2"), shown, errno);
        if (S_ISLNK(info.st_mode))
            return copyLink(sourceParent, name, targetParent, targetName, info, shown);
        if (S_ISDIR(info.st_mode))
            return copyFolder(sourceParent, name, targetParent, targetName, info, shown);
        if (S_ISREG(info.st_mode))
            return copyFile(sourceParent, name, targetParent, targetName, info, shown);
        if (S_ISFIFO(info.st_mode)) {
            if (::mkfifoat(targetParent, targetName, info.st_mode & 0777) != 0)
                return fail(tr("“%1” could not be made: %2"), shown, errno);
            made(targetParent);
            return fileDone();
        }
        m_skipped.append(shown);
        return fileDone();
    }

    QString error() const { return m_error; }
    bool cancelled() const { return m_cancelled; }
    QStringList skipped() const { return m_skipped; }
    bool madeTop() const { return m_madeTop; }

private:
    bool fail(const QString &format, const QString &shown, int error)
    {
        m_error = format.arg(shown, systemError(error));
        return false;
    }

    bool fileDone()
    {
        ++m_progress.done.files;
        return report();
    }

    static void keepTimes(int fd, const struct stat &info)
    {
        const struct timespec times[2] = { accessTime(info), modificationTime(info) };
        ::futimens(fd, times);
    }

    // The top-level entry is removed after a failure only when this copy made it.
    void made(int targetParent)
    {
        if (targetParent == AT_FDCWD)
            m_madeTop = true;
    }

    bool copyLink(int sourceParent, const char *name, int targetParent, const char *targetName,
        const struct stat &info, const QString &shown)
    {
        QByteArray target(qMax<qint64>(info.st_size, 255) + 1, Qt::Uninitialized);
        const ssize_t length = ::readlinkat(sourceParent, name, target.data(), size_t(target.size()));
        if (length < 0 || length >= target.size())
            return fail(tr("The link “%1” could not be read: %2"), shown, length < 0 ? errno : ENAMETOOLONG);
        target.truncate(length);
        if (::symlinkat(target.constData(), targetParent, targetName) != 0)
            return fail(tr("The link “%1” could not be copied: %2"), shown, errno);
        made(targetParent);
        const struct timespec times[2] = { accessTime(info), modificationTime(info) };
        ::utimensat(targetParent, targetName, times, AT_SYMLINK_NOFOLLOW);
        return fileDone();
    }

    bool copyFolder(int sourceParent, const char *name, int targetParent, const char *targetName,
        const struct stat &info, const QString &shown)
    {
        const Fd source(openFolder(sourceParent, name));
        if (!source.isValid())
            return fail(tr("The folder “%1” could not be opened: %2"), shown, errno);
        struct stat opened {
        };
        if (::fstat(source.get(), &opened) != 0 || opened.st_ino != info.st_ino
            || opened.st_dev != info.st_dev)
            return fail(tr("The folder “%1” changed while it was being copied: %2"), shown, EAGAIN);
        std::vector<QByteArray> names;
        if (!readEntries(source.get(), names))
            return fail(tr("The folder “%1” could not be read: %2"), shown, errno);
        // Owner-only until filled; the source's permissions come last, so a
        // read-only folder can still be filled.
        if (::mkdirat(targetParent, targetName, 0700) != 0)
            return fail(tr("The folder “%1” could not be made: %2"), shown, errno);
        made(targetParent);
        const Fd target(openFolder(targetParent, targetName));
        if (!target.isValid())
            return fail(tr("The folder “%1” could not be made: %2"), shown, errno);
        for (const QByteArray &child : names) {
            const QString childShown = shown + QLatin1Char('/') + QFile::decodeName(child);
            if (!copyEntry(source.get(), child.constData(), target.get(), child.constData(), childShown))
                return false;
        }
        ::fchmod(target.get(), info.st_mode & 07777);
        keepTimes(target.get(), info);
        return true;
    }

    bool copyFile(int sourceParent, const char *name, int targetParent, const char *targetName,
        const struct stat &info, const QString &shown)
    {
        // O_NONBLOCK: should the entry have become a FIFO since it was looked
        // at, opening it does not wait for a writer.
        const Fd source(::openat(sourceParent, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!source.isValid())
            return fail(tr("“%1” could not be read: %2"), shown, errno);
        struct stat opened {
        };
        if (::fstat(source.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            return fail(tr("“%1” changed while it was being copied: %2"), shown, EAGAIN);
        const Fd target(
            ::openat(targetParent, targetName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!target.isValid())
            return fail(tr("“%1” could not be made: %2"), shown, errno);
        made(targetParent);
        if (!copyBytes(source.get(), target.get(), shown))
            return false;
        ::fchmod(target.get(), info.st_mode & 0777);
        keepTimes(target.get(), info);
        return fileDone();
    }

    bool copyBytes(int source, int target, const QString &shown)
    {
        constexpr size_t chunk = 8 * 1024 * 1024;
#ifdef Q_OS_LINUX
        // The kernel copies (or shares extents) without passing the bytes
        // through this process; other systems, and file systems that refuse,
        // take the loop below.
        bool kernelCopy = true;
        while (kernelCopy) {
            const ssize_t copied = ::copy_file_range(source, nullptr, target, nullptr, chunk, 0);
            if (copied == 0)
                return true;
            if (copied < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP
                    || errno == EPERM) {
                    kernelCopy = false;
                    break;
                }
                return fail(tr("“%1” could not be copied: %2"), shown, errno);
            }
            m_progress.done.bytes += copied;
            if (!report())
                return false;
        }
#endif
        std::vector<char> buffer(1024 * 1024);
        qint64 sinceReport = 0;
        while (true) {
            const ssize_t got = ::read(source, buffer.data(), buffer.size());
            if (got == 0)
                return true;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return fail(tr("“%1” could not be read: %2"), shown, errno);
            }
            for (ssize_t written = 0; written < got;) {
                const ssize_t put = ::write(target, buffer.data() + written, size_t(got - written));
                if (put < 0) {
                    if (errno == EINTR)
                        continue;
                    return fail(tr("“%1” could not be written: %2"), shown, errno);
                }
                written += put;
            }
            m_progress.done.bytes += got;
            sinceReport += got;
            if (sinceReport >= qint64(chunk)) {
                sinceReport = 0;
                if (!report())
                    return false;
            }
        }
    }

    const TreeCopy::ProgressCallback &m_callback;
    TreeCopy::Progress m_progress;
    QString m_error;
    QStringList m_skipped;
    bool m_cancelled = false;
    bool m_madeTop = false;
};

bool isSameOrInside(const QString &path, const QString &folder)
{
    return path == folder
        || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace

namespace TreeCopy {

Totals measure(const QString &source)
{
    Totals totals;
    measureEntry(AT_FDCWD, QFile::encodeName(source).constData(), totals);
    return totals;
}

Result copyItem(const QString &source, const QString &destination, const ProgressCallback &progress)
{
    Result result;
    const QFileInfo sourceInfo(source);
    const QFileInfo destinationInfo(destination);
    const QByteArray sourcePath = QFile::encodeName(sourceInfo.absoluteFilePath());
    const QByteArray destinationPath = QFile::encodeName(destinationInfo.absoluteFilePath());

    struct stat info {
    };
    if (::lstat(sourcePath.constData(), &info) != 0) {
        result.error
            = tr("“%1” could not be read: %2").arg(QDir::toNativeSeparators(source), systemError(errno));
        return result;
    }
    if (::lstat(destinationPath.constData(), &info) == 0 || errno != ENOENT) {
        result.error
            = tr("“%1” already exists.").arg(QDir::toNativeSeparators(destinationInfo.absoluteFilePath()));
        return result;
    }
    const QString destinationFolder = destinationInfo.absoluteDir().canonicalPath();
    if (destinationFolder.isEmpty()) {
        result.error = tr("The folder “%1” does not exist.")
                           .arg(QDir::toNativeSeparators(destinationInfo.absolutePath()));
        return result;
    }
    if (!sourceInfo.isSymLink() && sourceInfo.isDir()
        && isSameOrInside(destinationFolder, sourceInfo.canonicalFilePath())) {
        result.error = tr("A folder cannot be copied into itself.");
        return result;
    }

    Copier copier(progress, measure(source));
    if (!copier.report()) {
        result.cancelled = true;
        return result;
    }
    const bool ok = copier.copyEntry(
        AT_FDCWD, sourcePath.constData(), AT_FDCWD, destinationPath.constData(), sourceInfo.fileName());
    if (!ok) {
        // Only what this copy made is removed.
        if (copier.madeTop())
            removeEntry(AT_FDCWD, destinationPath.constData());
        result.cancelled = copier.cancelled();
        if (!result.cancelled)
            result.error = copier.error();
        return result;
    }
    result.ok = true;
    result.skipped = copier.skipped();
    return result;
}

Result copyFileOrFolder(
    const QString &source, const QString &destinationFolder, const ProgressCallback &progress)
{
    const QString name = QFileInfo(source).fileName();
    return copyItem(source, QDir(destinationFolder).filePath(name), progress);
}

bool removeTree(const QString &path)
{
    return removeEntry(AT_FDCWD, QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData());
}

} // namespace TreeCopy
