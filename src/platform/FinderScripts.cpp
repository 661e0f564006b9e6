#include "platform/FinderScripts.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <memory>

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

// Why the script cannot be run at all, or empty.
QString scriptProblem(const QString &scriptPath)
{
    const QFileInfo script(scriptPath);
    const QString name = script.fileName();
    if (!script.exists())
        return QCoreApplication::translate("FinderScripts", "the helper script %1 is missing").arg(name);
    if (!script.isFile() || !script.isExecutable())
        return QCoreApplication::translate("FinderScripts", "the helper script %1 is not executable")
            .arg(name);
    return {};
}

void prepare(QProcess &process)
{
    process.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_UNIX
    // A process group of its own, for stopping it; an application the script
    // starts is detached from the program's terminal as well.
    process.setChildProcessModifier([] { ::setsid(); });
#endif
}

QString timedOut(const QString &name, std::chrono::milliseconds timeout)
{
    const int seconds = static_cast<int>(std::chrono::ceil<std::chrono::seconds>(timeout).count());
    return QCoreApplication::translate("FinderScripts", "the helper script %1 timed out after %2 seconds")
        .arg(name)
        .arg(seconds);
}

// The outcome of a script that has finished.
ScriptResult finishedResult(QProcess &process, const QString &name)
{
    ScriptResult result;
    if (process.exitStatus() != QProcess::NormalExit) {
        result.error
            = QCoreApplication::translate("FinderScripts", "the helper script %1 stopped unexpectedly")
                  .arg(name);
        return result;
    }
    if (process.exitCode() != 0) {
        result.error = oneLine(process.readAllStandardError());
        if (result.error.isEmpty())
            result.error = QCoreApplication::translate(
                "FinderScripts", "the helper script %1 failed with exit status %2")
                               .arg(name)
                               .arg(process.exitCode());
        return result;
    }
    result.ok = true;
    result.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (result.output.endsWith(QLatin1Char('\n')))
        result.output.chop(1);
    return result;
}

} // namespace

namespace FinderScripts {

ScriptResult runScript(
    const QString &scriptPath, const QStringList &arguments, std::chrono::milliseconds timeout)
{
    ScriptResult result;
    const QString name = QFileInfo(scriptPath).fileName();
    result.error = scriptProblem(scriptPath);
    if (!result.error.isEmpty())
        return result;

    QProcess process;
    prepare(process);
    process.start(scriptPath, arguments);
    if (!process.waitForStarted()) {
        result.error = tr("the helper script %1 could not start: %2").arg(name, process.errorString());
        return result;
    }
    if (!process.waitForFinished(static_cast<int>(timeout.count()))) {
        stopScript(process);
        result.error = timedOut(name, timeout);
        return result;
    }
    return finishedResult(process, name);
}

void startScript(const QString &scriptPath, const QStringList &arguments, std::chrono::milliseconds timeout,
    QObject *context, const ScriptDone &done)
{
    const QString name = QFileInfo(scriptPath).fileName();
    const QPointer<QObject> receiver(context);
    // Delivered once, later, on the context's thread, whatever happens.
    const auto deliver = [receiver, done](const ScriptResult &result) {
        if (!receiver)
            return;
        QMetaObject::invokeMethod(
            receiver.data(),
            [receiver, done, result] {
                if (receiver)
                    done(result);
            },
            Qt::QueuedConnection);
    };
    if (const QString problem = scriptProblem(scriptPath); !problem.isEmpty()) {
        deliver({ false, QString(), problem });
        return;
    }
    // Owned by the application, so a script still running at the end is
    // stopped with it rather than left behind.
    auto *process = new QProcess(QCoreApplication::instance());
    prepare(*process);
    auto *timer = new QTimer(process);
    timer->setSingleShot(true);
    auto stopped = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, process, [process, stopped] {
        // Stopped without waiting: SIGTERM now, SIGKILL a little later.
        *stopped = true;
#ifdef Q_OS_UNIX
        const auto group = static_cast<pid_t>(process->processId());
        if (group > 0) {
            ::kill(-group, SIGTERM);
            QTimer::singleShot(5000, process, [group, process] {
                ::kill(-group, SIGKILL);
                process->kill();
            });
            return;
        }
#endif
        process->kill();
    });
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, name, deliver](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            deliver({ false, QString(),
                tr("the helper script %1 could not start: %2").arg(name, process->errorString()) });
            process->deleteLater();
        });
    QObject::connect(process, &QProcess::finished, process, [process, name, deliver, stopped, timeout] {
        deliver(*stopped ? ScriptResult { false, QString(), timedOut(name, timeout) }
                         : finishedResult(*process, name));
        process->deleteLater();
    });
    process->start(scriptPath, arguments);
    timer->start(timeout);
}

void startReveal(const QString &path, QObject *context, const ScriptDone &done)
{
    startScript(scriptPath("revealInFinder2"), { path }, revealTimeout, context, done);
}

void startTrash(const QString &path, QObject *context, const ScriptDone &done)
{
    startScript(scriptPath("trashItem"), { path }, quickTimeout, context, done);
}

void startTrashAll(const QStringList &paths, QObject *context, const std::function<void()> &done)
{
    if (paths.isEmpty()) {
        QMetaObject::invokeMethod(context, done, Qt::QueuedConnection);
        return;
    }
    auto left = std::make_shared<qsizetype>(paths.size());
    for (const QString &path : paths) {
        startTrash(path, context, [path, left, done](const ScriptResult &result) {
            if (!result.ok)
                dialogs().message(
                    QCoreApplication::translate("FinderScripts", "“%1” could not be moved to the trash: %2")
                        .arg(QDir::toNativeSeparators(path), result.error));
            if (--*left == 0)
                done();
        });
    }
}

void startOpenFileWith(
    const QString &file, const QString &application, QObject *context, const ScriptDone &done)
{
    startScript(scriptPath("openFileWith"), { file, application }, quickTimeout, context, done);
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
