#include "textview/rules/EditPermission.h"
#include "platform/rules/ItemNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t anyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// Mode bits are read as well as access(): the superuser passes access() for
// any file, yet a file or folder without write bits was made read-only on
// purpose and is treated so.
bool writable(const QString &path, int how)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {
    };
    return ::stat(name.constData(), &status) == 0 && (status.st_mode & anyWriteBit) != 0
        && ::access(name.constData(), how) == 0;
}

} // namespace

QString EditPermission::designFolderOf(const QString &path)
{
    // A design folder is not its own design: the search starts above path.
    return ItemNames::designHolding(QFileInfo(path).absolutePath());
}

bool EditPermission::staysInDesign(const QString &path)
{
    const QString design = designFolderOf(path);
    if (design.isEmpty())
        return true;
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return !QFileInfo(path).isSymLink(); // a link to nothing leads nowhere safe
    const QString root = QFileInfo(design).canonicalFilePath();
    return !root.isEmpty() && target.startsWith(root + QLatin1Char('/'));
}

QString EditPermission::linkTarget(const QString &path)
{
    const QFileInfo item(path);
    const QString target = item.canonicalFilePath();
    if (!target.isEmpty())
        return target;
    return item.isSymLink() ? item.symLinkTarget() : item.absoluteFilePath();
}

QString EditPermission::whyReadOnly(const QString &path)
{
    if (!staysInDesign(path)) {
        return tr(
            "This file is a link to “%1”, outside the design, so it is shown read-only and never saved.")
            .arg(QDir::toNativeSeparators(linkTarget(path)));
    }
    const QString target = linkTarget(path);
    if (!writable(target, W_OK))
        return tr("This file is read-only (its permissions allow no changes), so it is shown read-only.");
    const QString folder = QFileInfo(target).absolutePath();
    if (!writable(folder, W_OK | X_OK)) {
        return tr("The folder “%1” is read-only, so this file could not be saved there; it is shown "
                  "read-only.")
            .arg(QDir::toNativeSeparators(folder));
    }
    return {};
}
