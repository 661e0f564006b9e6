#include "archives/ArchiveInstall.h"

#include "archives/ArchiveLocale.h"
#include "archives/FolderCursor.h"
#include "operations/rules/PartialCopies.h"
#include "platform/rules/FolderWalk.h"
#include "platform/rules/ItemNames.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace ArchiveInstall {

namespace {

using ArchiveEntries::Refusal;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct ArchiveCloser {
    void operator()(archive *a) const { archive_read_free(a); }
};

ArchiveEntries::Kind kindOf(mode_t type)
{
    switch (type) {
    case AE_IFREG:
        return ArchiveEntries::Kind::File;
    case AE_IFDIR:
        return ArchiveEntries::Kind::Folder;
    case AE_IFLNK:
        return ArchiveEntries::Kind::Link;
    case AE_IFCHR:
        return ArchiveEntries::Kind::CharDevice;
    case AE_IFBLK:
        return ArchiveEntries::Kind::BlockDevice;
    case AE_IFIFO:
        return ArchiveEntries::Kind::Fifo;
    case AE_IFSOCK:
        return ArchiveEntries::Kind::Socket;
    default:
        return ArchiveEntries::Kind::Unknown;
    }
}

timespec modificationTime(archive_entry *entry)
{
    timespec time {};
    if (archive_entry_mtime_is_set(entry)) {
        time.tv_sec = archive_entry_mtime(entry);
        time.tv_nsec = archive_entry_mtime_nsec(entry);
    } else {
        time.tv_nsec = UTIME_NOW;
    }
    return time;
}

bool writeAll(int fd, const char *data, size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size, offset);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= size_t(written);
        offset += written;
    }
    return true;
}

// A folder named by an entry gets its permissions and time once everything
// in it is written.
struct FolderFinish {
    QList<QByteArray> components;
    mode_t mode;
    timespec time;
};

// One unpacking into the hidden folder.
class Unpacking
{
public:
    Unpacking(int destinationFd, const QByteArray &hiddenName, const ArchiveEntries::Caps &caps, int maxName)
        : m_destinationFd(destinationFd)
        , m_hiddenName(hiddenName)
        , m_checker(caps, maxName)
    { }

    ~Unpacking()
    {
        if (m_hiddenFd.isValid()) {
            m_hiddenFd.reset();
            FolderWalk::removeEntry(m_destinationFd, m_hiddenName.constData());
        }
    }

    Result run(const QByteArray &archivePath, qint64 archiveBytes, const Progress &progress,
        const QString &destination);

private:
    bool fail(const QString &error)
    {
        m_result.error = error;
        return false;
    }
    bool failEntry(Refusal refusal, const QByteArray &path)
    {
        return fail(ArchiveEntries::describe(refusal, QFile::decodeName(path)));
    }
    bool unpackAll(archive *a, qint64 archiveBytes, const Progress &progress);
    bool writeEntry(archive *a, archive_entry *entry, const ArchiveEntries::EntryChecker::Verdict &verdict,
        qint64 archiveBytes, const Progress &progress);
    bool writeFile(archive *a, archive_entry *entry, int folderFd, const QByteArray &name,
        qint64 archiveBytes, const Progress &progress);
    void finishFolders();
    bool moveIntoPlace(const QString &destination);

    int m_destinationFd;
    QByteArray m_hiddenName;
    FolderWalk::Fd m_hiddenFd;
    ArchiveEntries::EntryChecker m_checker;
    std::unique_ptr<FolderCursor> m_cursor;
    QList<FolderFinish> m_folders;
    QByteArray m_entryPath;
    Result m_result;
};

bool Unpacking::unpackAll(archive *a, qint64 archiveBytes, const Progress &progress)
{
    for (;;) {
        archive_entry *entry = nullptr;
        const int status = archive_read_next_header(a, &entry);
        if (status == ARCHIVE_EOF)
            return true;
        if (status < ARCHIVE_WARN)
            return fail(QCoreApplication::translate("ArchiveInstall", "The archive cannot be read: %1")
                            .arg(QString::fromLocal8Bit(archive_error_string(a))));
        const char *path = archive_entry_pathname(entry);
        m_entryPath = path ? QByteArray(path) : QByteArray();
        ArchiveEntries::Entry described;
        described.path = m_entryPath;
        described.kind = kindOf(archive_entry_filetype(entry));
        described.hardLink = archive_entry_hardlink(entry) != nullptr;
        if (const char *target = archive_entry_symlink(entry))
            described.linkTarget = target;
        if (archive_entry_size_is_set(entry) && described.kind == ArchiveEntries::Kind::File)
            described.declaredSize = archive_entry_size(entry);
        const auto verdict = m_checker.admit(described);
        if (verdict.refusal != Refusal::None)
            return failEntry(verdict.refusal, m_entryPath);
        // A sparse file declares a size it does not hold; copied later (a
        // Duplicate), its holes would become data.
        if (archive_entry_sparse_count(entry) > 0)
            return failEntry(Refusal::Sparse, m_entryPath);
        if (verdict.skipped)
            continue;
        if (!writeEntry(a, entry, verdict, archiveBytes, progress))
            return false;
        if (progress && !progress(archive_filter_bytes(a, -1), archiveBytes)) {
            m_result.cancelled = true;
            return false;
        }
    }
}

bool Unpacking::writeEntry(archive *a, archive_entry *entry,
    const ArchiveEntries::EntryChecker::Verdict &verdict, qint64 archiveBytes, const Progress &progress)
{
    const QList<QByteArray> &components = verdict.components;
    const int folderFd = m_cursor->open(components, components.size() - 1, true);
    const QString shownPath = QFile::decodeName(m_entryPath);
    if (folderFd < 0)
        return fail(QCoreApplication::translate("ArchiveInstall", "“%1” cannot be made: %2")
                        .arg(shownPath, systemError(errno)));
    const QByteArray &name = components.constLast();
    const mode_t permissions = archive_entry_perm(entry) & 0777;
    switch (archive_entry_filetype(entry)) {
    case AE_IFDIR: {
        if (m_cursor->open(components, components.size(), true) < 0)
            return fail(QCoreApplication::translate("ArchiveInstall", "“%1” cannot be made: %2")
                            .arg(shownPath, systemError(errno)));
        m_folders << FolderFinish { components, permissions, modificationTime(entry) };
        return true;
    }
    case AE_IFLNK: {
        if (::symlinkat(archive_entry_symlink(entry), folderFd, name.constData()) != 0)
            return fail(QCoreApplication::translate("ArchiveInstall", "“%1” cannot be made: %2")
                            .arg(shownPath, systemError(errno)));
        const timespec times[2] = { { 0, UTIME_OMIT }, modificationTime(entry) };
        ::utimensat(folderFd, name.constData(), times, AT_SYMLINK_NOFOLLOW);
        return true;
    }
    default:
        return writeFile(a, entry, folderFd, name, archiveBytes, progress);
    }
}

bool Unpacking::writeFile(archive *a, archive_entry *entry, int folderFd, const QByteArray &name,
    qint64 archiveBytes, const Progress &progress)
{
    const QString shownPath = QFile::decodeName(m_entryPath);
    FolderWalk::Fd file(
        ::openat(folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.isValid())
        return fail(QCoreApplication::translate("ArchiveInstall", "“%1” cannot be made: %2")
                        .arg(shownPath, systemError(errno)));
    off_t end = 0;
    int blocks = 0;
    for (;;) {
        const void *buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(a, &buffer, &size, &offset);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN)
            return fail(
                QCoreApplication::translate("ArchiveInstall", "“%1” cannot be read from the archive: %2")
                    .arg(shownPath, QString::fromLocal8Bit(archive_error_string(a))));
        const Refusal refusal = m_checker.addBytes(qint64(size));
        if (refusal != Refusal::None)
            return failEntry(refusal, m_entryPath);
        if (offset != end)
            return failEntry(Refusal::Sparse, m_entryPath);
        if (!writeAll(file.get(), static_cast<const char *>(buffer), size, offset))
            return fail(QCoreApplication::translate("ArchiveInstall", "“%1” cannot be written: %2")
                            .arg(shownPath, systemError(errno)));
        end = std::max<off_t>(end, offset + off_t(size));
        // Long entries hear about cancelling while they are written.
        if (progress && ++blocks % 64 == 0 && !progress(archive_filter_bytes(a, -1), archiveBytes)) {
            m_result.cancelled = true;
            return false;
        }
    }
    // A file is never longer than the bytes read for it, and an entry that
    // held other than it declared is refused.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) != end)
        return failEntry(Refusal::SizeMismatch, m_entryPath);
    ::fchmod(file.get(), archive_entry_perm(entry) & 0777);
    const timespec times[2] = { { 0, UTIME_OMIT }, modificationTime(entry) };
    ::futimens(file.get(), times);
    return true;
}

void Unpacking::finishFolders()
{
    // Deepest first, so that a folder's time is set after everything in it.
    // Only folders inside a design: a design's own folder is finished once it
    // has moved, and the others go with the hidden folder.
    std::stable_sort(m_folders.begin(), m_folders.end(), [](const FolderFinish &a, const FolderFinish &b) {
        return a.components.size() > b.components.size();
    });
    for (const FolderFinish &folder : std::as_const(m_folders)) {
        const int depth = ArchiveEntries::designDepth(folder.components);
        if (depth == 0 || folder.components.size() == depth)
            continue;
        const int fd = m_cursor->open(folder.components, folder.components.size(), false);
        if (fd < 0)
            continue;
        ::fchmod(fd, folder.mode);
        const timespec times[2] = { { 0, UTIME_OMIT }, folder.time };
        ::futimens(fd, times);
    }
}

bool Unpacking::moveIntoPlace(const QString &destination)
{
    m_cursor = std::make_unique<FolderCursor>(m_hiddenFd.get());
    const QList<QByteArray> designs = m_checker.designs();
    for (const QByteArray &design : designs) {
        struct stat info {
        };
        if (::fstatat(m_hiddenFd.get(), design.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISDIR(info.st_mode))
            continue;
        const QString name = QFile::decodeName(design.mid(design.lastIndexOf('/') + 1));
        // Another program may take the name meanwhile: the next free one is tried.
        bool moved = false;
        for (int attempt = 0; attempt < 100 && !moved; ++attempt) {
            const QStringList taken = ItemNames::entryNames(destination);
            const QString finalName
                = taken.contains(name, Qt::CaseInsensitive) ? ItemNames::freeCopyName(name, taken) : name;
            const QByteArray encoded = QFile::encodeName(finalName);
            if (::renameat2(m_hiddenFd.get(), design.constData(), m_destinationFd, encoded.constData(),
                    RENAME_NOREPLACE)
                == 0) {
                moved = true;
                // The design's own permissions and time, now that it has moved.
                for (const FolderFinish &folder : std::as_const(m_folders)) {
                    if (folder.components.join('/') != design)
                        continue;
                    // A design whose mode cannot be set keeps the one it was made with.
                    if (::fchmodat(m_destinationFd, encoded.constData(), folder.mode, 0) != 0)
                        qWarning(
                            "could not set the permissions of an installed design: %s", std::strerror(errno));
                    const timespec times[2] = { { 0, UTIME_OMIT }, folder.time };
                    ::utimensat(m_destinationFd, encoded.constData(), times, AT_SYMLINK_NOFOLLOW);
                }
                m_result.installed
                    << QFileInfo(destination + QLatin1Char('/') + finalName).absoluteFilePath();
            } else if (errno != EEXIST) {
                return fail(
                    QCoreApplication::translate("ArchiveInstall", "“%1” could not be moved into place: %2")
                        .arg(name, systemError(errno)));
            }
        }
        if (!moved)
            return fail(
                QCoreApplication::translate("ArchiveInstall", "No free name was found for “%1”.").arg(name));
    }
    if (m_result.installed.isEmpty()) {
        m_result.noDesign = true;
        return fail(QCoreApplication::translate("ArchiveInstall", "The archive holds no design."));
    }
    return true;
}

Result Unpacking::run(
    const QByteArray &archivePath, qint64 archiveBytes, const Progress &progress, const QString &destination)
{
    if (::mkdirat(m_destinationFd, m_hiddenName.constData(), 0700) != 0) {
        fail(QCoreApplication::translate("ArchiveInstall", "The folder “%1” cannot be written: %2")
                 .arg(destination, systemError(errno)));
        return m_result;
    }
    m_hiddenFd.reset(FolderWalk::openFolder(m_destinationFd, m_hiddenName.constData()));
    if (!m_hiddenFd.isValid()) {
        fail(QCoreApplication::translate("ArchiveInstall", "The folder “%1” cannot be written: %2")
                 .arg(destination, systemError(errno)));
        return m_result;
    }
    m_cursor = std::make_unique<FolderCursor>(m_hiddenFd.get());

    ArchiveLocale locale;
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    archive_read_support_format_zip(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_format_gnutar(a.get());
    archive_read_support_filter_gzip(a.get());
    archive_read_support_filter_bzip2(a.get());
    archive_read_support_filter_xz(a.get());
    if (archive_read_open_filename(a.get(), archivePath.constData(), 1 << 20) != ARCHIVE_OK) {
        fail(QCoreApplication::translate("ArchiveInstall", "The archive cannot be read: %1")
                 .arg(QString::fromLocal8Bit(archive_error_string(a.get()))));
        return m_result;
    }
    const bool unpacked = unpackAll(a.get(), archiveBytes, progress);
    a.reset();
    if (!unpacked)
        return m_result;
    finishFolders();
    m_result.ok = moveIntoPlace(destination);
    return m_result;
}

} // namespace

bool isArchiveName(const QString &name)
{
    static const char *const endings[] = { ".zip", ".tar", ".tar.gz", ".tgz", ".tar.bz2", ".tar.xz" };
    for (const char *ending : endings) {
        if (name.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

Result install(const QString &archive, const QString &destination, const Progress &progress,
    const std::optional<ArchiveEntries::Caps> &caps)
{
    Result result;
    const QByteArray archivePath = QFile::encodeName(archive);
    struct stat archiveInfo {
    };
    if (::stat(archivePath.constData(), &archiveInfo) != 0 || !S_ISREG(archiveInfo.st_mode)) {
        result.error
            = QCoreApplication::translate("ArchiveInstall", "“%1” is not an archive that can be read.")
                  .arg(archive);
        return result;
    }
    FolderWalk::Fd destinationFd(
        ::open(QFile::encodeName(destination).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct statvfs volume {
    };
    if (!destinationFd.isValid() || ::fstatvfs(destinationFd.get(), &volume) != 0) {
        result.error = QCoreApplication::translate("ArchiveInstall", "The folder “%1” cannot be opened: %2")
                           .arg(destination, systemError(errno));
        return result;
    }
    const long nameMax = ::fpathconf(destinationFd.get(), _PC_NAME_MAX);
    const int maxName = nameMax > 0 ? int(nameMax) : 255;
    const ArchiveEntries::Caps limits = caps.value_or(
        ArchiveEntries::capsFor(qint64(volume.f_bavail) * qint64(volume.f_frsize), archiveInfo.st_size));
    const QByteArray hiddenName
        = QFile::encodeName(PartialCopies::newPartialName(QFileInfo(archive).fileName(), maxName));
    Unpacking unpacking(destinationFd.get(), hiddenName, limits, maxName);
    return unpacking.run(archivePath, archiveInfo.st_size, progress, destination);
}

} // namespace ArchiveInstall
