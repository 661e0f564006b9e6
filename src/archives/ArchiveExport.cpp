#include "archives/ArchiveExport.h"

#include "archives/ArchiveLocale.h"
#include "archives/FolderCursor.h"
#include "archives/rules/ArchiveEntries.h"
#include "archives/rules/ExportEntries.h"
#include "operations/rules/PartialCopies.h"
#include "platform/rules/FolderWalk.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ArchiveExport {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ArchiveExport", text);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct WriterCloser {
    void operator()(archive *a) const { archive_write_free(a); }
};
struct EntryCloser {
    void operator()(archive_entry *entry) const { archive_entry_free(entry); }
};

struct Item {
    struct stat info;
    QByteArray linkTarget;
};

// Every item of the design, by its path relative to the design's folder
// ("" for the folder itself), links not followed.
bool collect(int designFd, QHash<QByteArray, Item> &items, QList<QByteArray> &paths, QString *error)
{
    struct Pending {
        QByteArray path;
        FolderWalk::Fd fd;
    };
    std::vector<Pending> pending;
    pending.push_back({ QByteArray(), FolderWalk::Fd(::dup(designFd)) });
    while (!pending.empty()) {
        Pending folder = std::move(pending.back());
        pending.pop_back();
        std::vector<QByteArray> names;
        if (!folder.fd.isValid() || !FolderWalk::readEntries(folder.fd.get(), names)) {
            *error = tr("“%1” cannot be read: %2").arg(QFile::decodeName(folder.path), systemError(errno));
            return false;
        }
        for (const QByteArray &name : names) {
            if (ExportEntries::isProgramFile(name))
                continue;
            const QByteArray path = folder.path.isEmpty() ? name : folder.path + '/' + name;
            Item item {};
            if (::fstatat(folder.fd.get(), name.constData(), &item.info, AT_SYMLINK_NOFOLLOW) != 0) {
                *error = tr("“%1” cannot be read: %2").arg(QFile::decodeName(path), systemError(errno));
                return false;
            }
            if (S_ISLNK(item.info.st_mode)) {
                QByteArray target(4096, '\0');
                const ssize_t length
                    = ::readlinkat(folder.fd.get(), name.constData(), target.data(), size_t(target.size()));
                if (length < 0) {
                    *error = tr("“%1” cannot be read: %2").arg(QFile::decodeName(path), systemError(errno));
                    return false;
                }
                target.truncate(length);
                item.linkTarget = target;
                if (!ArchiveEntries::linkStaysInside(path.split('/'), 0, target)) {
                    *error = tr("The link “%1” leads outside the design; links of a shared design must "
                                "stay inside it.")
                                 .arg(QFile::decodeName(path));
                    return false;
                }
            } else if (S_ISDIR(item.info.st_mode)) {
                if (pending.size() + 1 > size_t(FolderCursor::maximumDepth) * 64) {
                    *error = tr("The design holds too many folders.");
                    return false;
                }
                pending.push_back(
                    { path, FolderWalk::Fd(FolderWalk::openFolder(folder.fd.get(), name.constData())) });
            } else if (!S_ISREG(item.info.st_mode)) {
                *error = tr("“%1” is a device, pipe or socket, which cannot be shared.")
                             .arg(QFile::decodeName(path));
                return false;
            }
            items.insert(path, item);
            paths << path;
        }
    }
    return true;
}

// The hidden file the archive is written to, removed unless it was renamed.
class HiddenFile
{
public:
    HiddenFile(int folderFd, const QByteArray &name)
        : m_folderFd(folderFd)
        , m_name(name)
        , m_fd(::openat(
              folderFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644))
    { }
    ~HiddenFile()
    {
        m_fd.reset();
        if (!m_renamed)
            ::unlinkat(m_folderFd, m_name.constData(), 0);
    }
    int fd() const { return m_fd.get(); }
    bool isValid() const { return m_fd.isValid(); }
    bool commit(const QByteArray &finalName)
    {
        if (::fsync(m_fd.get()) != 0)
            return false;
        m_fd.reset();
        m_renamed = ::renameat(m_folderFd, m_name.constData(), m_folderFd, finalName.constData()) == 0;
        return m_renamed;
    }

private:
    int m_folderFd;
    QByteArray m_name;
    FolderWalk::Fd m_fd;
    bool m_renamed = false;
};

bool copyData(archive *a, int fd, qint64 &done, qint64 total, const Progress &progress, bool &cancelled)
{
    static constexpr size_t chunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[chunk]);
    for (;;) {
        const ssize_t read = ::read(fd, buffer.get(), chunk);
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return false;
        if (read == 0)
            return true;
        if (archive_write_data(a, buffer.get(), size_t(read)) != read)
            return false;
        done += read;
        if (progress && !progress(done, total)) {
            cancelled = true;
            return false;
        }
    }
}

} // namespace

Result exportDesign(const QString &design, const QString &zipFile, const Progress &progress)
{
    Result result;
    const QByteArray designPath = QFile::encodeName(design);
    FolderWalk::Fd designFd(::open(designPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!designFd.isValid()) {
        result.error = tr("“%1” cannot be read: %2").arg(design, systemError(errno));
        return result;
    }
    QHash<QByteArray, Item> items;
    QList<QByteArray> paths;
    Item root {};
    if (::fstat(designFd.get(), &root.info) != 0 || !collect(designFd.get(), items, paths, &result.error)) {
        if (result.error.isEmpty())
            result.error = tr("“%1” cannot be read: %2").arg(design, systemError(errno));
        return result;
    }
    ExportEntries::sortForArchive(paths);
    qint64 total = 0;
    for (const Item &item : std::as_const(items)) {
        if (S_ISREG(item.info.st_mode))
            total += item.info.st_size;
    }

    const QFileInfo target(zipFile);
    FolderWalk::Fd folderFd(
        ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folderFd.isValid()) {
        result.error
            = tr("The folder “%1” cannot be opened: %2").arg(target.absolutePath(), systemError(errno));
        return result;
    }
    HiddenFile hidden(folderFd.get(), QFile::encodeName(PartialCopies::newPartialName(target.fileName())));
    if (!hidden.isValid()) {
        result.error
            = tr("The folder “%1” cannot be written: %2").arg(target.absolutePath(), systemError(errno));
        return result;
    }

    ArchiveLocale locale;
    std::unique_ptr<archive, WriterCloser> a(archive_write_new());
    archive_write_set_format_zip(a.get());
    archive_write_zip_set_compression_deflate(a.get());
    archive_write_set_bytes_in_last_block(a.get(), 1);
    if (archive_write_open_fd(a.get(), hidden.fd()) != ARCHIVE_OK) {
        result.error = tr("The archive cannot be written: %1")
                           .arg(QString::fromLocal8Bit(archive_error_string(a.get())));
        return result;
    }
    QByteArray designName = designPath;
    while (designName.endsWith('/'))
        designName.chop(1);
    designName = designName.mid(designName.lastIndexOf('/') + 1);
    FolderCursor cursor(designFd.get());
    std::unique_ptr<archive_entry, EntryCloser> entry(archive_entry_new());
    qint64 done = 0;
    paths.prepend(QByteArray());
    items.insert(QByteArray(), root);
    for (const QByteArray &path : std::as_const(paths)) {
        const Item &item = items[path];
        const QByteArray name = path.isEmpty() ? designName : designName + '/' + path;
        archive_entry_clear(entry.get());
        locale.useUtf8(isUtf8(name) && (item.linkTarget.isEmpty() || isUtf8(item.linkTarget)));
        archive_entry_copy_pathname(entry.get(), name.constData());
        archive_entry_set_mode(entry.get(), item.info.st_mode);
        archive_entry_set_mtime(entry.get(), item.info.st_mtim.tv_sec, item.info.st_mtim.tv_nsec);
        if (S_ISLNK(item.info.st_mode))
            archive_entry_copy_symlink(entry.get(), item.linkTarget.constData());
        archive_entry_set_size(entry.get(), S_ISREG(item.info.st_mode) ? item.info.st_size : 0);
        if (archive_write_header(a.get(), entry.get()) < ARCHIVE_WARN) {
            result.error
                = tr("“%1” cannot be written to the archive: %2")
                      .arg(QFile::decodeName(path), QString::fromLocal8Bit(archive_error_string(a.get())));
            return result;
        }
        if (!S_ISREG(item.info.st_mode))
            continue;
        const QList<QByteArray> components = path.split('/');
        const int parent = cursor.open(components, components.size() - 1, false);
        FolderWalk::Fd file(parent < 0
                ? -1
                : ::openat(parent, components.constLast().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!file.isValid()) {
            result.error = tr("“%1” cannot be read: %2").arg(QFile::decodeName(path), systemError(errno));
            return result;
        }
        if (!copyData(a.get(), file.get(), done, total, progress, result.cancelled)) {
            if (!result.cancelled)
                result.error = tr("“%1” cannot be written to the archive: %2")
                                   .arg(QFile::decodeName(path), systemError(errno));
            return result;
        }
    }
    if (archive_write_close(a.get()) != ARCHIVE_OK) {
        result.error = tr("The archive cannot be written: %1")
                           .arg(QString::fromLocal8Bit(archive_error_string(a.get())));
        return result;
    }
    if (!hidden.commit(QFile::encodeName(target.fileName()))) {
        result.error = tr("“%1” cannot be written: %2").arg(zipFile, systemError(errno));
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace ArchiveExport
