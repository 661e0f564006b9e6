#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QObject;

#include <functional>
#include <memory>

class HistoryStore;

// The one way the program's commands tell the history of the designs what
// they change. Before a command changes a file of a user's design (or of an
// uninstalled one), the design is recorded as it is, so the state the
// command replaces is kept (as made by "another program" when it changed
// since the last version); after it, the new state is recorded under the
// command's name, on a worker thread. A failure to record never stops the
// command: it is said once per run, in plain words.
namespace ChangeRecorder {

// The design folder that holds path (path itself when it is one), or empty.
QString designHolding(const QString &path);

// The design holding path is about to be changed by command. A file is kept
// open, so that the state it replaces is recorded with the change, away from
// the window; for anything else the design is recorded as it is now. Does
// nothing for a path outside every design.
void beforeChange(const QString &path, const QString &command);
// The same, for a command that can wait: then runs on the window's thread
// once the state before it is kept (at once for a file; a folder or a whole
// design is recorded in the background first). then never runs when context
// is gone by then.
void beforeChangeThen(
    const QString &path, const QString &command, QObject *context, const std::function<void()> &then);
// Records, in the background, the design holding path after command changed
// it; alsoMade are other files of the design the command made (a backup).
void afterChange(const QString &path, const QString &command, const QStringList &alsoMade = {});
// A file command that Edit ▸ Undo can take back has ended: it acted on
// before (recorded by beforeChange), and its item is now at after (empty
// when it is gone).
void commandDone(const QString &before, const QString &after, const QString &command);
// The version a change recorded in the background replaced (see
// FileUndo::Step::ticket), once its recording is done; empty when it failed.
QByteArray versionBefore(quint64 ticket);
// A design was renamed or moved from from to to: its history goes with it.
void moved(const QString &from, const QString &to);
// copy was made from source: its history starts, in the background.
void duplicated(const QString &source, const QString &copy, const QString &command);
// The design holding path may have been changed by another program since
// its last version: recorded as such, in the background.
void noticeOutsideChanges(const QString &path);

// Waits for the recordings under way.
void waitForRecordings();
// Runs work on the recordings' worker once those asked for so far are done
// (to read a history that is up to date without waiting for it).
void afterRecordings(const std::function<void()> &work);

// Runs work, a command that reads and writes histories and designs (a
// restore, an undo), away from the window, one at a time; then done on the
// window's thread, unless context has gone by then. work may wait for the
// recordings.
void runCommand(QObject *context, const std::function<void()> &work, const std::function<void()> &done);
// Whether a command given to runCommand has not finished yet (done included).
bool commandRunning();
// Waits for the commands under way, then for the recordings. Of the window's
// thread, where done is not run meanwhile.
void waitForCommands();

// Puts file (a path inside the design, as the file system's bytes) of
// design back as it was in version; the state it replaces and the restored
// one are recorded.
bool restoreFile(const QString &design, const QByteArray &version, const QByteArray &file, QString *error);
// Puts every file of design back as it was in version, the same way; the
// files added since then are given (their full paths) in added, for the
// caller to move to the trash.
// asCommand: the restore is one of the commands Undo takes back.
bool restoreDesign(const QString &design, const QByteArray &version, QStringList *added, QString *error,
    bool asCommand = true);

// The store in use (by default the one in the user's state folder).
std::shared_ptr<const HistoryStore> store();
// Uses the store in folder from now on (the tests' own store, say).
void useStoreFolder(const QString &folder);
void setSizeLimit(qint64 bytes);
// With history off nothing is recorded.
void setEnabled(bool enabled);
bool isEnabled();

// What a failure to record says; by default a message of the window's
// thread. Said once per run.
void setFailureNotice(const std::function<void(const QString &)> &notice);

// The name under which changes nobody in this program made are recorded.
QString anotherProgram();

} // namespace ChangeRecorder
