#include "historyview/Comparison.h"

#include "comparison/rules/BlockCopy.h"

#include <QBuffer>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<QImage> picture(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    QByteArray copy = *bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return std::nullopt;
    // A picture of a huge declared size is not decoded for a glance.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > qint64(64) << 20)
        return QImage();
    return reader.read();
}

} // namespace

std::optional<QByteArray> Comparison::readCurrent(const QByteArray &path)
{
    struct stat status {
    };
    if (::lstat(path.constData(), &status) != 0)
        return std::nullopt;
    if (S_ISLNK(status.st_mode)) {
        QByteArray target(qsizetype(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        return length < 0 ? std::nullopt : std::optional<QByteArray>(target.left(length));
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        char buffer[1 << 16];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, got);
    } else {
        ::close(fd);
        return std::nullopt;
    }
    ::close(fd);
    return bytes;
}

QStringList Comparison::lines(const QByteArray &bytes)
{
    // Counted as a block copied across counts them.
    return BlockCopy::lines(bytes);
}

Comparison Comparison::make(const std::optional<QByteArray> &old, const std::optional<QByteArray> &current)
{
    Comparison comparison;
    const std::optional<QImage> oldPicture = picture(old);
    const std::optional<QImage> currentPicture = picture(current);
    if (oldPicture || currentPicture) {
        comparison.pictures = true;
        comparison.oldPicture = oldPicture.value_or(QImage());
        comparison.currentPicture = currentPicture.value_or(QImage());
        return comparison;
    }
    comparison.oldLines = old ? lines(*old) : QStringList();
    comparison.currentLines = current ? lines(*current) : QStringList();
    comparison.blocks = LineDiff::compare(comparison.oldLines, comparison.currentLines);
    return comparison;
}
