#include "platform/rules/RegularFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

Kind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return Kind::Regular;
    if (S_ISDIR(mode))
        return Kind::Folder;
    return Kind::Special;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("RegularFile", text);
}

QString describeMode(mode_t mode)
{
    if (S_ISFIFO(mode))
        return tr("a named pipe (FIFO)");
    if (S_ISSOCK(mode))
        return tr("a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return tr("a device");
    if (S_ISDIR(mode))
        return tr("a folder");
    return tr("not a regular file");
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

Kind kindOf(const QByteArray &nativePath)
{
    struct stat info {
    };
    if (::stat(nativePath.constData(), &info) != 0)
        return Kind::Missing;
    return kindOfMode(info.st_mode);
}

Kind kindOf(const QString &path)
{
    return kindOf(nativePath(path));
}

QString describeSpecial(const QString &path)
{
    struct stat info {
    };
    if (::stat(nativePath(path).constData(), &info) != 0)
        return systemError(errno);
    return describeMode(info.st_mode);
}

std::unique_ptr<QFile> open(const QByteArray &nativePath, QString *error)
{
    // Checked before opening too, so a socket is named as such rather than
    // as the open's own "No such device or address".
    struct stat before {
    };
    if (::stat(nativePath.constData(), &before) == 0 && !S_ISREG(before.st_mode)) {
        if (error)
            *error = tr("It is %1, not a regular file.").arg(describeMode(before.st_mode));
        return nullptr;
    }
    const int descriptor = ::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        if (error)
            *error = systemError(errno);
        return nullptr;
    }
    struct stat info {
    };
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int reason = errno;
        if (error)
            *error = S_ISREG(info.st_mode)
                ? systemError(reason)
                : tr("It is %1, not a regular file.").arg(describeMode(info.st_mode));
        ::close(descriptor);
        return nullptr;
    }
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);

    // The file has no name once opened from a descriptor: callers keep it.
    auto file = std::make_unique<QFile>();
    if (!file->open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (error)
            *error = file->errorString();
        ::close(descriptor);
        return nullptr;
    }
    return file;
}

std::unique_ptr<QFile> open(const QString &path, QString *error)
{
    return open(nativePath(path), error);
}

std::optional<QByteArray> readAll(const QString &path, QString *error, qint64 maxBytes)
{
    auto file = open(path, error);
    if (!file)
        return std::nullopt;
    if (maxBytes >= 0 && file->size() > maxBytes) {
        if (error)
            *error = tr("The file is too large to read (%1 bytes).").arg(file->size());
        return std::nullopt;
    }
    QByteArray bytes = file->readAll();
    if (file->error() != QFileDevice::NoError) {
        if (error)
            *error = file->errorString();
        return std::nullopt;
    }
    return bytes;
}

} // namespace RegularFile
