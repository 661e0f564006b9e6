#include "platform/DesktopApps.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <algorithm>
#include <memory>

namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using DesktopAppInfo = std::unique_ptr<GDesktopAppInfo, ObjectUnref>;

bool isDesktopEntryName(const QString &path)
{
    return path.endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive);
}

// Null when the file is missing, unreadable or not an application entry
// (GIO also refuses Type=Link entries and a TryExec that is not installed).
DesktopAppInfo loadEntry(const QString &path)
{
    if (path.isEmpty() || !isDesktopEntryName(path))
        return {};
    return DesktopAppInfo(g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData()));
}

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString fromFileName(const char *fileName)
{
    return fileName ? QFile::decodeName(fileName) : QString();
}

// A theme icon name or an icon file path; empty when the entry has none.
QString iconNameOf(GAppInfo *info)
{
    GIcon *icon = g_app_info_get_icon(info);
    if (!icon)
        return {};
    if (G_IS_THEMED_ICON(icon)) {
        const gchar *const *names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        return names && names[0] ? QString::fromUtf8(names[0]) : QString();
    }
    if (G_IS_FILE_ICON(icon)) {
        char *path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)));
        const QString result = fromFileName(path);
        g_free(path);
        return result;
    }
    return {};
}

} // namespace

namespace DesktopApps {

DefaultApplication defaultImageEditor()
{
    return { defaultApplicationFor(QStringLiteral("image/png")), {} };
}

DefaultApplication defaultTextEditor()
{
    return { defaultApplicationFor(QStringLiteral("text/plain")), {} };
}

// Neither fixed default exists here, whatever the row.
QString noApplicationName(EditorRole)
{
    return QCoreApplication::translate("DesktopApps", "None — choose one");
}

QString defaultApplicationFor(const QString &mimeType)
{
    GAppInfo *info = g_app_info_get_default_for_type(mimeType.toUtf8().constData(), FALSE);
    if (!info)
        return {};
    QString path;
    if (G_IS_DESKTOP_APP_INFO(info))
        path = fromFileName(g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)));
    g_object_unref(info);
    return path;
}

QString displayName(const QString &applicationPath)
{
    if (const DesktopAppInfo entry = loadEntry(applicationPath)) {
        if (const char *name = g_app_info_get_display_name(G_APP_INFO(entry.get())))
            return QString::fromUtf8(name);
    }
    return QFileInfo(applicationPath).fileName();
}

QString iconName(const QString &applicationPath)
{
    const DesktopAppInfo entry = loadEntry(applicationPath);
    return entry ? iconNameOf(G_APP_INFO(entry.get())) : QString();
}

bool isApplication(const QString &path)
{
    if (isDesktopEntryName(path))
        return loadEntry(path) != nullptr;
    return isExecutableFile(path);
}

QList<InstalledApplication> installedApplications()
{
    QList<InstalledApplication> applications;
    GList *all = g_app_info_get_all();
    for (GList *node = all; node; node = node->next) {
        GAppInfo *info = G_APP_INFO(node->data);
        if (G_IS_DESKTOP_APP_INFO(info) && g_app_info_should_show(info)) {
            const QString path = fromFileName(g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info)));
            const char *name = g_app_info_get_display_name(info);
            if (!path.isEmpty())
                applications.append(
                    { path, name ? QString::fromUtf8(name) : QFileInfo(path).fileName(), iconNameOf(info) });
        }
    }
    g_list_free_full(all, g_object_unref);
    std::sort(applications.begin(), applications.end(),
        [](const InstalledApplication &a, const InstalledApplication &b) {
            return QString::localeAwareCompare(a.name, b.name) < 0;
        });
    return applications;
}

QStringList applicationNameFilters()
{
    return { QCoreApplication::translate("DesktopApps", "Applications (*.desktop)"),
        QCoreApplication::translate("DesktopApps", "All Files (*)") };
}

} // namespace DesktopApps
