/*
 * Finds and starts an application's program on Linux. A plain executable file is run as given, and
 * a folder is searched in a few fixed places. The program starts detached, in its own folder, with
 * no standard input or output, and the caller gets a message when it cannot start.
 */
#include "platform/AppLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AppLauncher", text);
}

} // namespace

namespace AppLauncher {

QString bundleExecutable(const QString &bundle)
{
    const QFileInfo info(bundle);
    if (info.isFile())
        return info.isExecutable() ? info.absoluteFilePath() : QString();
    // A bundle made for Linux carries its program where a Mac bundle does,
    // or as an AppDir's AppRun.
    const QString name = info.completeBaseName();
    // The candidates are tried in order: for "Tool.app" the name is "Tool", so
    // "Contents/Linux/Tool" comes first, then "AppRun", then "Contents/MacOS/Tool".
    for (const QString &candidate : { QStringLiteral("Contents/Linux/") + name, QStringLiteral("AppRun"),
             QStringLiteral("Contents/MacOS/") + name }) {
        const QFileInfo program(QDir(bundle).filePath(candidate));
        if (program.isFile() && program.isExecutable())
            return program.absoluteFilePath();
    }
    return {};
}

Result launch(const QString &bundle)
{
    const QString program = bundleExecutable(bundle);
    if (program.isEmpty())
        return { false,
            tr("“%1” holds no program that runs on this system.").arg(QDir::toNativeSeparators(bundle)) };
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    // All three streams go to the null device, so the detached program neither waits on this
    // program's input nor writes to its terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    // A detached start leaves the program running after process is destroyed on return.
    if (!process.startDetached(&pid))
        return { false, process.errorString() };
    return { true, {} };
}

} // namespace AppLauncher
