#include "operations/rules/TreeCopy.h"

#include "operations/rules/PartialCopies.h"
#include "platform/rules/FolderWalk.h"
#include "platform/rules/ItemNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using FolderWalk::Fd;
using FolderWalk::openFolder;
using FolderWalk::readEntries;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TreeCopy", text);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Counts what a copy would copy, one level's names at a time; stops going
// deeper past the depth limit, which is all a refusal needs to know.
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
    struct Level {
        Fd folder;
        std::vector<QByteArray> entries;
        size_t next = 0;
    };
    std::vector<Level> stack;
    stack.push_back({ Fd(openFolder(parentFd, name)), {}, 0 });
    if (!stack.back().folder.isValid() || !readEntries(stack.back().folder.get(), stack.back().entries))
        return;
    while (!stack.empty()) {
        Level &level = stack.back();
        if (level.next == level.entries.size()) {
            stack.pop_back();
            continue;
        }
        const QByteArray child = std::move(level.entries[level.next++]);
        if (::fstatat(level.folder.get(), child.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(info.st_mode)) {
            ++totals.files;
            if (S_ISREG(info.st_mode))
                totals.bytes += info.st_size;
            continue;
        }
        const int depth = int(stack.size());
        totals.depth = qMax(totals.depth, depth);
        if (depth > TreeCopy::maximumDepth)
            continue;
        Level inner { Fd(openFolder(level.folder.get(), child.constData())), {}, 0 };
        if (inner.folder.isValid() && readEntries(inner.folder.get(), inner.entries))
            stack.push_back(std::move(inner));
    }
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
    // shownTop is the entry's name as the user knows it, for messages.
    bool copyTree(
        int sourceParent, const char *name, int targetParent, const char *targetName, const QString &shownTop)
    {
        m_shownTop = shownTop;
        if (!copyEntry(sourceParent, name, targetParent, targetName, {}))
            return false;
        // Each folder on the way down is a level; its entries are copied in
        // turn, and a folder among them becomes the next level.
        while (!m_levels.empty()) {
            Level &level = m_levels.back();
            if (level.next == level.entries.size()) {
                ::fchmod(level.target.get(), level.info.st_mode & 07777);
                keepTimes(level.target.get(), level.info);
                m_levels.pop_back();
                continue;
            }
            const QByteArray child = std::move(level.entries[level.next++]);
            if (!copyEntry(
                    level.source.get(), child.constData(), level.target.get(), child.constData(), child))
                return false;
        }
        return true;
    }

    QString error() const { return m_error; }
    bool cancelled() const { return m_cancelled; }
    QStringList skipped() const { return m_skipped; }
    bool madeTop() const { return m_madeTop; }
    // Closes the folders still open after a failure.
    void close() { m_levels.clear(); }

private:
    struct Level {
        Fd source;
        Fd target;
        struct stat info {
        };
        QByteArray name; // as in its parent, for messages
        std::vector<QByteArray> entries;
        size_t next = 0;
    };

    // The path of an entry of the current level as the user knows it,
    // assembled only when a message needs it.
    QString shown(const QByteArray &name) const
    {
        QString path = m_shownTop;
        for (size_t i = 1; i < m_levels.size(); ++i)
            path += QLatin1Char('/') + QFile::decodeName(m_levels[i].name);
        if (!m_levels.empty())
            path += QLatin1Char('/') + QFile::decodeName(name);
        return path;
    }

    bool copyEntry(int sourceParent, const char *name, int targetParent, const char *targetName,
        const QByteArray &entryName)
    {
        struct stat info {
        };
        if (::fstatat(sourceParent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return fail(tr("“%1” could not be read: %2"), entryName, errno);
        if (S_ISLNK(info.st_mode))
            return copyLink(sourceParent, name, targetParent, targetName, info, entryName);
        if (S_ISDIR(info.st_mode))
            return enterFolder(sourceParent, name, targetParent, targetName, info, entryName);
        if (S_ISREG(info.st_mode))
            return copyFile(sourceParent, name, targetParent, targetName, info, entryName);
        if (S_ISFIFO(info.st_mode)) {
            if (::mkfifoat(targetParent, targetName, info.st_mode & 0777) != 0)
                return fail(tr("“%1” could not be made: %2"), entryName, errno);
            made(targetParent);
            return fileDone();
        }
        m_skipped.append(shown(entryName));
        return fileDone();
    }

    bool fail(const QString &format, const QByteArray &entryName, int error)
    {
        m_error = format.arg(shown(entryName), systemError(error));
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
        const struct stat &info, const QByteArray &entryName)
    {
        QByteArray target(qMax<qint64>(info.st_size, 255) + 1, Qt::Uninitialized);
        const ssize_t length = ::readlinkat(sourceParent, name, target.data(), size_t(target.size()));
        if (length < 0 || length >= target.size())
            return fail(
                tr("The link “%1” could not be read: %2"), entryName, length < 0 ? errno : ENAMETOOLONG);
        target.truncate(length);
        if (::symlinkat(target.constData(), targetParent, targetName) != 0)
            return fail(tr("The link “%1” could not be copied: %2"), entryName, errno);
        made(targetParent);
        const struct timespec times[2] = { accessTime(info), modificationTime(info) };
        ::utimensat(targetParent, targetName, times, AT_SYMLINK_NOFOLLOW);
        return fileDone();
    }

    // Makes the folder's copy and puts it on the stack of levels to fill.
    bool enterFolder(int sourceParent, const char *name, int targetParent, const char *targetName,
        const struct stat &info, const QByteArray &entryName)
    {
        // The tree may have grown deeper since it was measured.
        if (int(m_levels.size()) > TreeCopy::maximumDepth) {
            m_error = tr("The folder “%1” is nested more than %2 levels deep, too deep to copy.")
                          .arg(shown(entryName))
                          .arg(TreeCopy::maximumDepth);
            return false;
        }
        Level level;
        level.source.reset(openFolder(sourceParent, name));
        if (!level.source.isValid())
            return fail(tr("The folder “%1” could not be opened: %2"), entryName, errno);
        struct stat opened {
        };
        if (::fstat(level.source.get(), &opened) != 0 || opened.st_ino != info.st_ino
            || opened.st_dev != info.st_dev)
            return fail(tr("The folder “%1” changed while it was being copied: %2"), entryName, EAGAIN);
        if (!readEntries(level.source.get(), level.entries))
            return fail(tr("The folder “%1” could not be read: %2"), entryName, errno);
        // Owner-only until filled; the source's permissions come last, so a
        // read-only folder can still be filled.
        if (::mkdirat(targetParent, targetName, 0700) != 0)
            return fail(tr("The folder “%1” could not be made: %2"), entryName, errno);
        made(targetParent);
        level.target.reset(openFolder(targetParent, targetName));
        if (!level.target.isValid())
            return fail(tr("The folder “%1” could not be made: %2"), entryName, errno);
        level.info = info;
        level.name = entryName;
        m_levels.push_back(std::move(level));
        return true;
    }

    bool copyFile(int sourceParent, const char *name, int targetParent, const char *targetName,
        const struct stat &info, const QByteArray &entryName)
    {
        // O_NONBLOCK: should the entry have become a FIFO since it was looked
        // at, opening it does not wait for a writer.
        const Fd source(::openat(sourceParent, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!source.isValid())
            return fail(tr("“%1” could not be read: %2"), entryName, errno);
        struct stat opened {
        };
        if (::fstat(source.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            return fail(tr("“%1” changed while it was being copied: %2"), entryName, EAGAIN);
        const Fd target(
            ::openat(targetParent, targetName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!target.isValid())
            return fail(tr("“%1” could not be made: %2"), entryName, errno);
        made(targetParent);
        if (!copyBytes(source.get(), target.get(), entryName))
            return false;
        ::fchmod(target.get(), info.st_mode & 0777);
        keepTimes(target.get(), info);
        return fileDone();
    }

    bool copyBytes(int source, int target, const QByteArray &entryName)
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
                return fail(tr("“%1” could not be copied: %2"), entryName, errno);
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
                return fail(tr("“%1” could not be read: %2"), entryName, errno);
            }
            for (ssize_t written = 0; written < got;) {
                const ssize_t put = ::write(target, buffer.data() + written, size_t(got - written));
                if (put < 0) {
                    if (errno == EINTR)
                        continue;
                    return fail(tr("“%1” could not be written: %2"), entryName, errno);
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
    QString m_shownTop;
    std::vector<Level> m_levels;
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

bool exists(const QByteArray &path)
{
    struct stat info {
    };
    return ::lstat(path.constData(), &info) == 0 || errno != ENOENT;
}

// Gives the finished copy its name unless something has that name by now.
// Returns 0 or the reason (an errno value).
int placeWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    QString error;
    if (ItemNames::renameWithoutReplacing(QFile::decodeName(from), QFile::decodeName(to), &error))
        return 0;
    if (exists(to))
        return EEXIST;
    // Some file systems (older network ones among them) refuse a rename that
    // must not replace. A file then goes through a link, which never
    // replaces; a folder is renamed right after the check above, which
    // leaves only a moment for another program to take the name, and a
    // rename never replaces a folder that holds anything.
    struct stat info {
    };
    if (::lstat(from.constData(), &info) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode)) {
        if (::link(from.constData(), to.constData()) != 0)
            return errno;
        ::unlink(from.constData());
        return 0;
    }
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

} // namespace

namespace TreeCopy {

Totals measure(const QString &source)
{
    Totals totals;
    measureEntry(AT_FDCWD, QFile::encodeName(source).constData(), totals);
    return totals;
}

Result copyItem(const QString &source, const QString &destination, const ProgressCallback &progress,
    const BeforeRename &beforeRename)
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
    const QString taken
        = tr("“%1” already exists.").arg(QDir::toNativeSeparators(destinationInfo.absoluteFilePath()));
    if (exists(destinationPath)) {
        result.error = taken;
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
    const Totals totals = measure(source);
    if (totals.depth > maximumDepth) {
        result.error = tr("“%1” holds folders nested more than %2 levels deep, too deep to copy.")
                           .arg(sourceInfo.fileName())
                           .arg(maximumDepth);
        return result;
    }

    Copier copier(progress, totals);
    if (!copier.report()) {
        result.cancelled = true;
        return result;
    }
    const int maxNameBytes = ItemNames::maximumNameBytes(destinationFolder);
    QByteArray partialPath;
    do {
        partialPath = QFile::encodeName(
            QDir(destinationFolder)
                .filePath(PartialCopies::newPartialName(destinationInfo.fileName(), maxNameBytes)));
    } while (exists(partialPath));

    bool ok = copier.copyTree(
        AT_FDCWD, sourcePath.constData(), AT_FDCWD, partialPath.constData(), sourceInfo.fileName());
    if (ok && beforeRename)
        beforeRename(QFile::decodeName(partialPath));
    if (ok) {
        if (const int error = placeWithoutReplacing(partialPath, destinationPath)) {
            ok = false;
            result.error = error == EEXIST ? taken
                                           : tr("The copy could not be named “%1”: %2")
                                                 .arg(destinationInfo.fileName(), systemError(error));
        }
    }
    if (!ok) {
        // Only what this copy made is removed.
        copier.close();
        if (copier.madeTop())
            FolderWalk::removeEntry(AT_FDCWD, partialPath.constData());
        result.cancelled = copier.cancelled();
        if (!result.cancelled && result.error.isEmpty())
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
    return FolderWalk::removeEntry(
        AT_FDCWD, QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData());
}

} // namespace TreeCopy
