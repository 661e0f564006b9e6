#include "designs/rules/WatchedPlace.h"

#include <QDir>
#include <QFileInfo>

QString nearestExistingFolder(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    QString folder = QDir::cleanPath(path);
    for (;;) {
        if (QFileInfo(folder).isDir())
            return folder;
        const QString up = QFileInfo(folder).path();
        if (up == folder)
            return {};
        folder = up;
    }
}
