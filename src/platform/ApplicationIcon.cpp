#include "platform/ApplicationIcon.h"

#include "platform/DesktopApps.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>

QIcon applicationIcon(const QString &applicationPath)
{
    return applicationIcon(applicationPath, DesktopApps::iconName(applicationPath));
}

QIcon applicationIcon(const QString &applicationPath, const QString &name)
{
    QIcon icon;
    if (QDir::isAbsolutePath(name))
        icon = QIcon(name);
    else if (!name.isEmpty())
        icon = QIcon::fromTheme(name);
    if (icon.isNull())
        icon = QFileIconProvider().icon(QFileInfo(applicationPath));
    return icon;
}

QImage applicationIconPicture(const QString &applicationPath)
{
    QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    applicationIcon(applicationPath).paint(&painter, QRect(0, 0, 32, 32));
    return picture;
}
