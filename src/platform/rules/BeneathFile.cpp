#include "platform/rules/BeneathFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

namespace BeneathFile {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BeneathFile", text);
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A descriptor closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int descriptor = -1)
        : m_descriptor(descriptor)
    { }
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }
    void reset(int descriptor)
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = descriptor;
    }

private:
    int m_descriptor;
};

bool isPlain(const QByteArray &relative)
{
    if (relative.isEmpty() || relative.startsWith('/'))
        return false;
    for (const QByteArray &part : relative.split('/')) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
    }
    return true;
}

// Opens relative beneath the folder folder with flags; -1 (errno set) when
// that would leave the folder.
int openBeneath(int folder, const QByteArray &relative, int flags)
{
#ifdef __linux__
    open_how how {};
    how.flags = quint64(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long opened = ::syscall(SYS_openat2, folder, relative.constData(), &how, sizeof how);
    if (opened >= 0 || (errno != ENOSYS && errno != EPERM))
        return int(opened);
#endif
    // Without openat2, no link is followed: each folder on the way is opened
    // from the one before it, refusing links.
    const QList<QByteArray> parts = relative.split('/');
    Descriptor at(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    for (qsizetype index = 0; index + 1 < parts.size(); ++index) {
        const int next
            = ::openat(at.get(), parts[index].constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0)
            return -1;
        at.reset(next);
    }
    return ::openat(at.get(), parts.last().constData(), flags | O_NOFOLLOW);
}

int openRoot(const QByteArray &root)
{
    return ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

} // namespace

std::unique_ptr<QFile> openRegular(const QByteArray &root, const QByteArray &relative, QString *error)
{
    const auto fail = [error](const QString &why) -> std::unique_ptr<QFile> {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!isPlain(relative))
        return fail(tr("outside the design"));
    const Descriptor folder(openRoot(root));
    if (folder.get() < 0)
        return fail(systemError(errno));
    Descriptor file(openBeneath(folder.get(), relative, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return fail(errno == EXDEV || errno == ELOOP ? tr("outside the design") : systemError(errno));
    struct stat info {
    };
    if (::fstat(file.get(), &info) != 0)
        return fail(systemError(errno));
    if (!S_ISREG(info.st_mode))
        return fail(tr("not a regular file"));
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    auto opened = std::make_unique<QFile>();
    if (!opened->open(file.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return fail(opened->errorString());
    file.release();
    return opened;
}

bool replace(const QByteArray &root, const QByteArray &relative, const QByteArray &bytes, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!isPlain(relative))
        return fail(tr("it is not inside the design"));
    const qsizetype slash = relative.lastIndexOf('/');
    const QByteArray name = relative.mid(slash + 1);
    const Descriptor top(openRoot(root));
    if (top.get() < 0)
        return fail(systemError(errno));
    const Descriptor folder(slash < 0
            ? ::fcntl(top.get(), F_DUPFD_CLOEXEC, 0)
            : openBeneath(top.get(), relative.left(slash), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return fail(
            errno == EXDEV || errno == ELOOP ? tr("its folder leads out of the design") : systemError(errno));
    // The name itself, never followed: a link put there since the file was
    // opened is refused, not written through.
    struct stat old {
    };
    if (::fstatat(folder.get(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(systemError(errno));
    if (!S_ISREG(old.st_mode)) {
        return fail(S_ISLNK(old.st_mode) ? tr("it has been replaced by a link since it was opened")
                                         : tr("it is no longer a regular file"));
    }
    QByteArray temporary;
    Descriptor file;
    for (int attempt = 0; attempt < 16 && file.get() < 0; ++attempt) {
        temporary = '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        file.reset(::openat(
            folder.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.get() < 0 && errno != EEXIST)
            break;
    }
    if (file.get() < 0)
        return fail(systemError(errno));
    const auto abandon = [&](int reason) {
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return fail(systemError(reason));
    };
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(file.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return abandon(wrote < 0 ? errno : EIO);
        done += wrote;
    }
    if (::fchmod(file.get(), old.st_mode & 07777) != 0 || ::fsync(file.get()) != 0)
        return abandon(errno);
    if (::close(file.release()) != 0)
        return abandon(errno);
    if (::renameat(folder.get(), temporary.constData(), folder.get(), name.constData()) != 0)
        return abandon(errno);
    return true;
}

} // namespace BeneathFile
