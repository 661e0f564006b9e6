#include "comparison/rules/DesignDifferences.h"

#include "operations/rules/PlistRewrite.h"
#include "platform/rules/ItemNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <optional>

namespace {

// What one entry of a design is, found without following a link.
struct Entry {
    mode_t type = 0; // S_IFREG, S_IFLNK, S_IFIFO, ...
    qint64 size = 0;
};

using Entries = std::map<QByteArray, Entry>;

// Every entry under root/relative but the folders, by its path inside root.
void walk(const QByteArray &root, const QByteArray &relative, Entries &entries)
{
    const QByteArray folder = relative.isEmpty() ? root : root + '/' + relative;
    const std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.constData()), &::closedir);
    if (!dir)
        return;
    while (const dirent *item = ::readdir(dir.get())) {
        const QByteArray name(item->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = relative.isEmpty() ? name : relative + '/' + name;
        struct stat status {
        };
        if (::lstat((root + '/' + path).constData(), &status) != 0)
            continue;
        if (S_ISDIR(status.st_mode))
            walk(root, path, entries);
        else
            entries[path] = Entry { mode_t(status.st_mode & S_IFMT), qint64(status.st_size) };
    }
}

// A regular file's bytes, or a link's target; none for anything else.
// FIFOs and devices are never opened: the kind is checked first, and the
// file is opened so that it cannot block or follow a link.
std::optional<QByteArray> read(const QByteArray &path, mode_t type)
{
    if (type == S_IFLNK) {
        QByteArray target(4096, '\0');
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        return length < 0 ? std::nullopt : std::optional<QByteArray>(target.left(length));
    }
    if (type != S_IFREG)
        return std::nullopt;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status {
    };
    QByteArray bytes;
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (ok) {
        char buffer[1 << 16];
        ssize_t got = 0;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, got);
        ok = got == 0;
    }
    ::close(fd);
    return ok ? std::optional<QByteArray>(bytes) : std::nullopt;
}

QString baseName(const QString &design)
{
    return ItemNames::designBaseName(QFileInfo(design).fileName());
}

} // namespace

namespace DesignDifferences {

bool onlyNameDiffers(
    const QByteArray &mine, const QString &design, const QByteArray &theirs, const QString &other)
{
    const QString myFolder = QFileInfo(design).fileName();
    const QString theirFolder = QFileInfo(other).fileName();
    // A duplicate names itself by its base name or by its whole folder name.
    const QList<std::pair<QString, QString>> renames {
        { baseName(other), baseName(design) },
        { baseName(other), myFolder },
        { theirFolder, myFolder },
    };
    for (const auto &[from, to] : renames) {
        if (from.isEmpty() || from.compare(to, Qt::CaseInsensitive) == 0)
            continue;
        const PlistRewrite::Result result = PlistRewrite::replaceText(theirs, from, to);
        if (result.status == PlistRewrite::Status::Changed && result.bytes == mine)
            return true;
    }
    return false;
}

QList<Difference> list(const QString &design, const QString &other, const std::function<bool()> &keepGoing)
{
    const QByteArray mineRoot = QFile::encodeName(design);
    const QByteArray theirRoot = QFile::encodeName(other);
    Entries mine;
    Entries theirs;
    walk(mineRoot, {}, mine);
    walk(theirRoot, {}, theirs);

    QList<Difference> differences;
    auto mineAt = mine.begin();
    auto theirAt = theirs.begin();
    while (mineAt != mine.end() || theirAt != theirs.end()) {
        if (keepGoing && !keepGoing())
            break;
        if (theirAt == theirs.end() || (mineAt != mine.end() && mineAt->first < theirAt->first)) {
            differences << Difference { mineAt->first, Kind::Added, false };
            ++mineAt;
            continue;
        }
        if (mineAt == mine.end() || theirAt->first < mineAt->first) {
            differences << Difference { theirAt->first, Kind::Removed, false };
            ++theirAt;
            continue;
        }
        const QByteArray &path = mineAt->first;
        const Entry &mineEntry = mineAt->second;
        const Entry &theirEntry = theirAt->second;
        ++mineAt;
        ++theirAt;
        if (mineEntry.type != theirEntry.type) {
            differences << Difference { path, Kind::Changed, false };
            continue;
        }
        if (mineEntry.type != S_IFREG && mineEntry.type != S_IFLNK)
            continue; // the same kind of special file: nothing more to compare
        if (mineEntry.type == S_IFREG && mineEntry.size != theirEntry.size && path != "Info.plist") {
            differences << Difference { path, Kind::Changed, false };
            continue;
        }
        const std::optional<QByteArray> mineBytes = read(mineRoot + '/' + path, mineEntry.type);
        const std::optional<QByteArray> theirBytes = read(theirRoot + '/' + path, theirEntry.type);
        if (mineBytes == theirBytes)
            continue;
        const bool expected = path == "Info.plist" && mineBytes && theirBytes && mineEntry.type == S_IFREG
            && onlyNameDiffers(*mineBytes, design, *theirBytes, other);
        differences << Difference { path, Kind::Changed, expected };
    }
    return differences;
}

QString defaultOther(const QString &design, const QString &origin, const QString &installedFolder)
{
    const QString mine = QFileInfo(design).absoluteFilePath();
    if (!origin.isEmpty() && QFileInfo(origin).isDir() && QFileInfo(origin).absoluteFilePath() != mine)
        return origin;
    if (installedFolder.isEmpty())
        return {};
    const QString installed = QDir(installedFolder).filePath(QFileInfo(design).fileName());
    const QFileInfo found(installed);
    if (found.isDir() && found.absoluteFilePath() != mine)
        return installed;
    return {};
}

} // namespace DesignDifferences
