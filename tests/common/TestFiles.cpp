/*
 * Provides Qt helpers for fixtures named by text, and POSIX ones that take paths as raw bytes and
 * pass them to the system unchanged. writePicture and makeDesign rely on mkpath and write making
 * any missing parent folders, and snapshot relies on read.
 */
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cerrno>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestFiles {

bool write(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty array, as an empty file does.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool makeNativeFolder(const QByteArray &path)
{
    // The search starts at 1 so an absolute path's leading slash gives no empty prefix: "/t/a/b"
    // makes "/t", "/t/a", then "/t/a/b". Folders that already exist are accepted.
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1)) {
        if (::mkdir(path.left(slash).constData(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return ::mkdir(path.constData(), 0755) == 0 || errno == EEXIST;
}

bool removeNativeTree(const QByteArray &path)
{
    const auto remove = [](const char *item, const struct stat *, int, FTW *) {
        return ::remove(item);
    };
    // FTW_DEPTH visits a folder's contents before the folder, so each folder is empty when
    // removed. FTW_PHYS removes links without following them, and nftw holds at most 16
    // descriptors open. The first failed removal stops the walk.
    return ::nftw(path.constData(), remove, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

bool writeNative(const QByteArray &path, const QByteArray &bytes)
{
    const qsizetype slash = path.lastIndexOf('/');
    // A name without a folder part, or one directly under the root, needs no folders made.
    if (slash > 0 && !makeNativeFolder(path.left(slash)))
        return false;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

bool writePicture(const QString &path, QSize size, const char *format, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, format);
}

QString makeDesign(const QString &folder, const QString &name)
{
    const QString design = folder + QLatin1Char('/') + name;
    QString base = name;
    // 10 is the length of ".svxDesign": "Mine.SVXDESIGN" gives "Mine".
    if (base.endsWith(QStringLiteral(".svxDesign"), Qt::CaseInsensitive))
        base.chop(10);
    const QByteArray plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<plist version=\"1.0\">\n<dict>\n\t<key>CFBundleName</key>\n\t<string>"
        + base.toUtf8() + "</string>\n</dict>\n</plist>\n";
    // Write failures are not reported; the design's path is returned either way.
    write(design + QStringLiteral("/Info.plist"), plist);
    write(design + QStringLiteral("/main.css"), "body { color: #333; }\n");
    return design;
}

QStringList snapshot(const QString &root)
{
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Under root "/r", file "/r/a.css" holding "x" gives "/a.css 78", and folder "/r/img"
        // gives "/img/". Only a file's first 32 bytes enter, as 64 hex digits.
        lines << path.mid(root.size()) + (info.isFile() ? " " + read(path).toHex().left(64) : "/");
    }
    lines.sort();
    return lines;
}

QString trashFolder()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash");
}

QString samplesFolder()
{
    return QStringLiteral(KESTRELBOX_SOURCE_DIR "/samples");
}

} // namespace TestFiles
