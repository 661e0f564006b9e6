/*
 * Launches a bundle on macOS through the system's open command, and finds a bundle's program under
 * Contents/MacOS by its base name.
 */
#include "platform/AppLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace AppLauncher {

QString bundleExecutable(const QString &bundle)
{
    const QString name = QFileInfo(bundle).completeBaseName();
    // For "Viewer.app" this looks for "Contents/MacOS/Viewer".
    const QFileInfo program(QDir(bundle).filePath(QStringLiteral("Contents/MacOS/") + name));
    return program.isFile() && program.isExecutable() ? program.absoluteFilePath() : QString();
}

Result launch(const QString &bundle)
{
    // "open" launches the bundle as the Finder does and brings it forward.
    QProcess process;
    process.setProgram(QStringLiteral("/usr/bin/open"));
    process.setArguments({ QStringLiteral("-a"), bundle });
    if (!process.startDetached())
        return { false, process.errorString() };
    return { true, {} };
}

} // namespace AppLauncher
