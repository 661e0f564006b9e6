#include "platform/FinderScripts.h"

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

using namespace std::chrono_literals;

namespace {

// Generous, so that a slow desktop is not reported as a failure. Revealing may
// wait 10 seconds for a file manager to answer before it opens the folder.
constexpr auto quickTimeout = 15s;
constexpr auto revealTimeout = 30s;
constexpr auto duplicateTimeout = 60s;

QString tr(const char *text)
{
    return QCoreApplication::translate("FinderScripts", text);
}

// The script's messages as one line, for a sentence shown to the user.
QString oneLine(const QByteArray &bytes)
{
    QStringList lines;
    for (const QString &line : QString::fromLocal8Bit(bytes).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines.join(QLatin1Char(' '));
}

// Stops a script that hangs and everything it started: it leads a process
// group of its own (see runScript), so a copy in progress stops with it, and
// the script's own clean-up runs on SIGTERM.
void stopScript(QProcess &process)
{
#ifdef Q_OS_UNIX
    const auto group = static_cast<pid_t>(process.processId());
    if (group > 0) {
        ::kill(-group, SIGTERM);
        process.waitForFinished(5000);
        ::kill(-group, SIGKILL);
    }
#endif
    process.kill();
    process.waitForFinished(-1);
}

QString scriptPath(const char *name)
{
    return Paths::scriptsFolder() + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

namespace FinderScripts {

ScriptResult runScript(
    const QString &scriptPath, const QStringList &arguments, std::chrono::milliseconds timeout)
{
    ScriptResult result;
    const QFileInfo script(scriptPath);
    const QString name = script.fileName();
    if (!script.exists()) {
        result.error = tr("the helper script %1 is missing").arg(name);
        return result;
    }
    if (!script.isFile() || !script.isExecutable()) {
        result.error = tr("the helper script %1 is not executable").arg(name);
        return result;
    }

    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // A process group of its own, for stopScript; an application the script
    // starts is detached from the program's terminal as well.
    process.setChildProcessModifier([] { ::setsid(); });
#endif
    process.start(scriptPath, arguments);
    if (!process.waitForStarted()) {
        result.error = tr("the helper script %1 could not start: %2").arg(name, process.errorString());
        return result;
    }
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        stopScript(process);
        const int seconds = static_cast<int>(std::chrono::ceil<std::chrono::seconds>(timeout).count());
        result.error = tr("the helper script %1 timed out after %2 seconds").arg(name).arg(seconds);
        return result;
    }

    if (process.exitStatus() != QProcess::NormalExit) {
        result.error = tr("the helper script %1 stopped unexpectedly").arg(name);
        return result;
    }
    if (process.exitCode() != 0) {
        result.error = oneLine(process.readAllStandardError());
        if (result.error.isEmpty())
            result.error
                = tr("the helper script %1 failed with exit status %2").arg(name).arg(process.exitCode());
        return result;
    }
    result.ok = true;
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (result.output.endsWith(QLatin1Char('\n')))
        result.output.chop(1);
    return result;
}

ScriptResult revealInFinder2(const QString &path)
{
    return runScript(scriptPath("revealInFinder2"), { path }, revealTimeout);
}

ScriptResult trashItem(const QString &path)
{
    return runScript(scriptPath("trashItem"), { path }, quickTimeout);
}

ScriptResult DuplicateItem(const QString &path)
{
    ScriptResult result = runScript(scriptPath("DuplicateItem"), { path }, duplicateTimeout);
    if (result.ok && result.output.isEmpty()) {
        result.ok = false;
        result.error = tr("the helper script DuplicateItem did not name the copy");
    }
    return result;
}

ScriptResult openFileWith(const QString &file, const QString &application)
{
    return runScript(scriptPath("openFileWith"), { file, application }, quickTimeout);
}

} // namespace FinderScripts
