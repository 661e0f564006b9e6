#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Applications as the desktop knows them. On Linux an application is a
// desktop entry (read with GIO, never as an ini file) or an executable file;
// on macOS it is an ".app" bundle.
namespace DesktopApps {

// The application to fall back on when the user has chosen none, and what to
// tell the user at start-up when there is no such application.
struct DefaultApplication {
    QString path; // empty when the desktop offers none
    // Empty where a desktop without a default is no fault of the user's (Linux):
    // start-up then stays quiet, and opening a file of that kind says so.
    QString missingMessage;
};

DefaultApplication defaultImageEditor();
DefaultApplication defaultTextEditor();

// What the preferences window shows for a kind of file that no application
// opens: the Mac's fixed default bundles by name (the window was designed
// around them), elsewhere a prompt to choose one.
enum class EditorRole { ImageEditor, DefaultTextEditor, TextEditorOfAKind };
QString noApplicationName(EditorRole role);

// The desktop entry the desktop opens files of this MIME type with (honouring
// mimeapps.list), as an absolute path; empty when there is none. Always empty
// on macOS, where the defaults are fixed bundles.
QString defaultApplicationFor(const QString &mimeType);

// The name to show for an application: a desktop entry's (localised) Name,
// an executable's or bundle's file name.
QString displayName(const QString &applicationPath);

// A theme icon name or an icon file path; empty when the application has none.
QString iconName(const QString &applicationPath);

bool isApplication(const QString &path);

struct InstalledApplication {
    QString path; // absolute: a desktop entry on Linux, a bundle on macOS
    QString name;
    QString iconName; // as iconName() gives it
};

// The applications the desktop shows its user (on Linux, desktop entries that
// are not hidden), sorted by name.
QList<InstalledApplication> installedApplications();

// Qt file dialog filters that show the applications a chooser may pick.
QStringList applicationNameFilters();

} // namespace DesktopApps
