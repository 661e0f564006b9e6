#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The icon the desktop shows for an application: its theme icon or icon
// file, else the icon of the file itself.
QIcon applicationIcon(const QString &applicationPath);
// The same when the application's icon name (DesktopApps::iconName) is known.
QIcon applicationIcon(const QString &applicationPath, const QString &iconName);

// That icon drawn at (0, 0) into a 32 x 32 picture whose unpainted area is
// transparent.
QImage applicationIconPicture(const QString &applicationPath);
