#include "platform/RescueFile.h"

#include "platform/rules/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString candidate(const QString &folder, const QString &name, int number)
{
    if (number == 1)
        return folder + QLatin1Char('/') + name;
    const QFileInfo info(name);
    const QString base = info.completeBaseName().isEmpty() ? name : info.completeBaseName();
    const QString suffix = info.completeBaseName().isEmpty() || info.suffix().isEmpty()
        ? QString()
        : QLatin1Char('.') + info.suffix();
    return folder + QLatin1Char('/') + base + QLatin1Char(' ') + QString::number(number) + suffix;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

namespace RescueFile {

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/kestrelbox/rescued");
}

QString keep(const QString &originalName, const QByteArray &bytes, QString *error)
{
    const QString target = folder();
    const QString name = originalName.isEmpty() ? QStringLiteral("Untitled.txt") : originalName;
    if (!QDir().mkpath(target)) {
        if (error)
            *error = QDir::toNativeSeparators(target) + QStringLiteral(": ") + systemReason(errno);
        return {};
    }
    for (int number = 1; number < 10000; ++number) {
        const QString path = candidate(target, name, number);
        // Creating the name exclusively reserves it: another file of that
        // name is never replaced, even one made a moment ago.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            if (error)
                *error = systemReason(errno);
            return {};
        }
        ::close(fd);
        QString reason;
        if (writeFileAtomically(path, bytes, &reason, 0600))
            return path;
        QFile::remove(path);
        if (error)
            *error = reason;
        return {};
    }
    if (error)
        *error = systemReason(EEXIST);
    return {};
}

} // namespace RescueFile
