#include "designs/rules/PathTarget.h"

#include "designs/rules/Classification.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>

namespace PathTargets {

namespace {

// A path as its names, from the root down.
using Names = QList<QByteArray>;

QString tr(const char *text)
{
    return QCoreApplication::translate("PathTargets", text);
}

QString shown(const QByteArray &path)
{
    return QDir::toNativeSeparators(QFile::decodeName(path));
}

// The names of an absolute path; "." is dropped and ".." drops the name
// before it.
Names namesOf(const QByteArray &path)
{
    Names names;
    for (const QByteArray &name : path.split('/')) {
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            if (!names.isEmpty())
                names.removeLast();
            continue;
        }
        names << name;
    }
    return names;
}

QByteArray pathOf(const Names &names, qsizetype count)
{
    QByteArray path;
    for (qsizetype i = 0; i < count; ++i)
        path += '/' + names.at(i);
    return path.isEmpty() ? QByteArray("/") : path;
}

QByteArray pathOf(const Names &names)
{
    return pathOf(names, names.size());
}

bool isFolder(const QByteArray &path)
{
    struct stat info {
    };
    return ::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Where path leads once every link on the way is followed; empty when it
// leads nowhere.
std::optional<Names> resolved(const QByteArray &path)
{
    char *real = ::realpath(path.constData(), nullptr);
    if (!real)
        return std::nullopt;
    const Names names = namesOf(QByteArray(real));
    std::free(real);
    return names;
}

bool decodes(const QByteArray &name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

bool isDesign(const QByteArray &path, const QByteArray &name)
{
    return Classification::hasDesignName(QFile::decodeName(name)) && isFolder(path);
}

// Whether the folder lists a design, as the uninstalled list would.
bool holdsDesigns(const QByteArray &folder)
{
    DIR *listing = ::opendir(folder.constData());
    if (!listing)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith('.') && isDesign(folder + '/' + name, name)) {
            found = true;
            break;
        }
    }
    ::closedir(listing);
    return found;
}

// The names below folder of a path that lies inside it (none for the folder
// itself), or nothing.
std::optional<Names> below(const Names &path, const Names &folder)
{
    if (path.size() < folder.size())
        return std::nullopt;
    for (qsizetype i = 0; i < folder.size(); ++i) {
        if (path.at(i) != folder.at(i))
            return std::nullopt;
    }
    return path.mid(folder.size());
}

// A list's folder spelled as the list spells the paths of its rows.
QString listSpelling(const QString &folder)
{
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

PathTarget shownIn(PathTarget target, DesignList list, const QString &folder, const Names &inside)
{
    target.list = list;
    target.folder = folder;
    for (const QByteArray &name : inside) {
        if (name.startsWith('.')) {
            target.problem
                = tr("“%1” is hidden, and the design lists do not show hidden items.").arg(target.given);
            target.rows.clear();
            return target;
        }
    }
    QString row = folder;
    for (const QByteArray &name : inside) {
        if (!row.endsWith(QLatin1Char('/')))
            row += QLatin1Char('/');
        row += QFile::decodeName(name);
        target.rows << row;
        if (!decodes(name))
            break;
    }
    return target;
}

// The target in the installed or the user list, when the path lies inside
// one of their designs or is their folder.
std::optional<PathTarget> inListFolder(
    const PathTarget &target, const Names &path, const ListFolders &folders)
{
    const std::pair<DesignList, QString> lists[]
        = { { DesignList::Installed, folders.installed }, { DesignList::User, folders.user } };
    for (const auto &[list, folder] : lists) {
        if (folder.isEmpty())
            continue;
        const QString spelled = listSpelling(folder);
        const QByteArray bytes = QFile::encodeName(spelled);
        QList<Names> forms { namesOf(bytes) };
        if (const std::optional<Names> real = resolved(bytes))
            forms << *real;
        for (const Names &form : forms) {
            const std::optional<Names> inside = below(path, form);
            if (!inside)
                continue;
            if (inside->isEmpty())
                return shownIn(target, list, spelled, {});
            if (isDesign(pathOf(form) + '/' + inside->constFirst(), inside->constFirst()))
                return shownIn(target, list, spelled, *inside);
        }
    }
    return std::nullopt;
}

PathTarget uninstalledFolder(PathTarget target, const QByteArray &folder, const Names &inside)
{
    if (!decodes(folder)) {
        target.problem = tr("The name of the folder “%1” is not valid text in the file system's encoding, "
                            "so Kestrelbox can't list it. Rename it in a file manager to open it here.")
                             .arg(shown(folder));
        return target;
    }
    return shownIn(target, DesignList::Uninstalled, listSpelling(QFile::decodeName(folder)), inside);
}

// The target in the uninstalled list: the folder around the outermost
// design on the path, or a folder holding designs.
std::optional<PathTarget> inUninstalled(const PathTarget &target, const Names &path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isDesign(pathOf(path, i + 1), path.at(i)))
            return uninstalledFolder(target, pathOf(path, i), path.mid(i));
    }
    if (holdsDesigns(pathOf(path)))
        return uninstalledFolder(target, pathOf(path), {});
    return std::nullopt;
}

} // namespace

PathTarget locate(const QByteArray &path, const ListFolders &folders)
{
    PathTarget target;
    target.given = shown(path);
    if (path.isEmpty()) {
        target.problem = tr("An empty path names nothing to show.");
        return target;
    }
    struct stat info {
    };
    if (::lstat(path.constData(), &info) != 0) {
        const int error = errno;
        target.problem = error == ENOENT || error == ENOTDIR
            ? tr("“%1” does not exist.").arg(target.given)
            : tr("“%1” cannot be reached: %2.")
                  .arg(target.given, QString::fromLocal8Bit(std::strerror(error)));
        return target;
    }

    // As named first, so that a link inside a design is its own row; then
    // with the folders on the way resolved; then where the path leads.
    const Names named = namesOf(path);
    QList<Names> forms { named };
    if (!named.isEmpty()) {
        if (std::optional<Names> parent = resolved(pathOf(named, named.size() - 1))) {
            *parent << named.constLast();
            forms << *parent;
        }
    }
    if (const std::optional<Names> real = resolved(path))
        forms << *real;

    for (const Names &form : forms) {
        if (std::optional<PathTarget> inList = inListFolder(target, form, folders))
            return *inList;
    }
    for (const Names &form : forms) {
        if (std::optional<PathTarget> uninstalled = inUninstalled(target, form))
            return *uninstalled;
    }
    target.problem = tr("“%1” is neither a design nor a folder holding designs, and it does not lie "
                        "inside a design.")
                         .arg(target.given);
    return target;
}

qsizetype lastShown(const QList<PathTarget> &targets)
{
    for (qsizetype i = targets.size() - 1; i >= 0; --i) {
        if (targets.at(i).canBeShown())
            return i;
    }
    return -1;
}

QString problems(const QList<PathTarget> &targets)
{
    QStringList reasons;
    for (const PathTarget &target : targets) {
        if (!target.canBeShown())
            reasons << target.problem;
    }
    return reasons.join(QStringLiteral("\n\n"));
}

} // namespace PathTargets
