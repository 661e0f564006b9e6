#include "platform/DesktopApps.h"

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const QString bundleSuffix = QStringLiteral(".app");

} // namespace

namespace DesktopApps {

DefaultApplication defaultImageEditor()
{
    return { Paths::applicationsFolder() + QStringLiteral("/Preview.app"),
        QCoreApplication::translate("DesktopApps", "Preview was not found in the Applications folder.") };
}

DefaultApplication defaultTextEditor()
{
    return { Paths::applicationsFolder() + QStringLiteral("/TextEdit.app"),
        QCoreApplication::translate("DesktopApps", "TextEdit was not found in the Applications folder.") };
}

QString noApplicationName(EditorRole role)
{
    switch (role) {
    case EditorRole::ImageEditor:
        return QCoreApplication::translate("DesktopApps", "Preview");
    case EditorRole::DefaultTextEditor:
        return QCoreApplication::translate("DesktopApps", "Default Text Editor");
    case EditorRole::TextEditorOfAKind:
        break;
    }
    return QCoreApplication::translate("DesktopApps", "TextEdit");
}

QString defaultApplicationFor(const QString &)
{
    return {};
}

QString displayName(const QString &applicationPath)
{
    QString name = QFileInfo(applicationPath).fileName();
    if (name.endsWith(bundleSuffix, Qt::CaseInsensitive))
        name.chop(bundleSuffix.size());
    return name;
}

// The system icon provider draws bundle icons; there is no theme name here.
QString iconName(const QString &)
{
    return {};
}

bool isApplication(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.fileName().endsWith(bundleSuffix, Qt::CaseInsensitive);
}

QList<InstalledApplication> installedApplications()
{
    QList<InstalledApplication> applications;
    const QFileInfoList bundles = QDir(Paths::applicationsFolder())
                                      .entryInfoList({ QStringLiteral("*.app") }, QDir::Dirs, QDir::Name);
    for (const QFileInfo &bundle : bundles)
        applications.append({ bundle.absoluteFilePath(), displayName(bundle.absoluteFilePath()), {} });
    return applications;
}

QStringList applicationNameFilters()
{
    return { QCoreApplication::translate("DesktopApps", "Applications (*.app)") };
}

} // namespace DesktopApps
