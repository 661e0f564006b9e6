#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class QObject;

// What a helper script did. output is the script's standard output without its
// final newline; error is a one-line reason, for the user, when ok is false.
struct ScriptResult {
    bool ok = false;
    QString output;
    QString error;
};

// The four file-manager operations, each carried out by a script stored beside
// the program (Paths::scriptsFolder()). Every call waits for its script and
// reports a script that is missing, fails, crashes or hangs; the caller decides
// what to tell the user.
namespace FinderScripts {

// The file manager shows the item, selected, in a window (or, when no file
// manager answers, the item's folder is opened).
ScriptResult revealInFinder2(const QString &path);

// The item goes to the user's trash.
ScriptResult trashItem(const QString &path);

// Copies the item beside itself as "<name> copy<.extension>", numbering the
// copy ("copy 2", "copy 3", ...) when that name is taken. output is the
// absolute path of the copy.
ScriptResult DuplicateItem(const QString &path);

// Opens the file in the application: a desktop entry or an executable on
// Linux, an application bundle on macOS. Returns once the application has
// been started, not when it quits.
ScriptResult openFileWith(const QString &file, const QString &application);

// Runs one script with an argument list (never through a shell command line)
// and waits at most timeout for it; a script still running then is stopped
// together with everything it started. The four calls above use it.
ScriptResult runScript(
    const QString &scriptPath, const QStringList &arguments, std::chrono::milliseconds timeout);

// The same without waiting: the script starts and the call returns at once;
// done receives the result on context's thread when the script has ended
// (or has been stopped at the timeout). Nothing is delivered once context is
// gone. For the user interface, which must never wait on another program.
using ScriptDone = std::function<void(const ScriptResult &)>;
void startScript(const QString &scriptPath, const QStringList &arguments, std::chrono::milliseconds timeout,
    QObject *context, const ScriptDone &done);
void startReveal(const QString &path, QObject *context, const ScriptDone &done);
void startTrash(const QString &path, QObject *context, const ScriptDone &done);
// Moves each of paths to the trash (saying why of any that cannot go), then
// runs done on context's thread, later even when there is nothing to trash.
void startTrashAll(const QStringList &paths, QObject *context, const std::function<void()> &done);
void startOpenFileWith(
    const QString &file, const QString &application, QObject *context, const ScriptDone &done);

} // namespace FinderScripts
