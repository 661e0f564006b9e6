#include "platform/FolderAccess.h"

#include "platform/rules/RegularFile.h"
#include "platform/rules/Sentence.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderAccess {

namespace {

bool inGroup(gid_t group)
{
    if (group == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(size_t(count), 0);
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

} // namespace

QString readProblem(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const QByteArray native = RegularFile::nativePath(path);
    struct stat info {
    };
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return {};
    const mode_t mode = info.st_mode;
    const bool owner = info.st_uid == ::geteuid();
    const bool group = !owner && inGroup(info.st_gid);
    const mode_t needed = owner ? (S_IRUSR | S_IXUSR) : group ? (S_IRGRP | S_IXGRP) : (S_IROTH | S_IXOTH);
    QString reason;
    if ((mode & needed) != needed) {
        reason = QCoreApplication::translate(
            "FolderAccess", "You don't have permission to read it (its permissions are %1).")
                     .arg(QString::number(mode & 07777, 8).rightJustified(4, QLatin1Char('0')));
    } else if (DIR *folder = ::opendir(native.constData())) {
        ::closedir(folder);
    } else {
        reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (reason.isEmpty())
        return {};
    return QCoreApplication::translate("FolderAccess", "“%1” can't be read. %2")
        .arg(name, asSentence(reason));
}

} // namespace FolderAccess
