#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class HistoryStore;
class PinnedFile;
class QObject;

// How the history of the designs learns what the program's commands change.
// Commands do not call it themselves: they open a ChangeScope, which keeps
// the state a command replaces and records what it made, under the command's
// name, on the recorder's worker thread. A failure to record never stops the
// command: it is said once per recorder, in plain words. Ending a recorder
// waits for the commands and recordings it was given.
class ChangeRecorder
{
public:
    // The state a command is about to replace, kept until it has been recorded.
    struct Kept {
        QString design; // empty: path was outside every design, or history is off
        // A file about to be replaced, kept open (see PinnedFile).
        QList<std::shared_ptr<const PinnedFile>> pinned;
        // Otherwise the version the design had just before, recorded at once.
        QByteArray before;
    };

    // What a recording found: the version before the command and the one it
    // made (the same when it changed nothing; after is empty when the design
    // is gone).
    struct Recorded {
        bool ok = false;
        QByteArray before;
        QByteArray after;
    };

    // Records into the store in storeFolder.
    explicit ChangeRecorder(const QString &storeFolder);
    ~ChangeRecorder();
    ChangeRecorder(const ChangeRecorder &) = delete;
    ChangeRecorder &operator=(const ChangeRecorder &) = delete;

    // The name under which changes nobody in this program made are recorded.
    static QString anotherProgram();

    // Keeps what path holds now: a file is kept open, so that the state it
    // replaces is recorded with the change, away from the window; for
    // anything else the design is recorded as it is now. Nothing for a path
    // outside every design.
    Kept keep(const QString &path);
    // The same, for a command that can wait: then runs on the window's
    // thread once the state is kept (at once for a file; a folder or a whole
    // design is recorded in the background first). then never runs when
    // context is gone.
    void keepThen(const QString &path, QObject *context, const std::function<void(const Kept &)> &then);
    // Records, in the background, the design holding path after command
    // changed it, kept being what it replaced; alsoMade are other files of
    // the design the command made (a backup). The ticket names the recording
    // (see recorded).
    quint64 recordAfter(
        const QString &path, const Kept &kept, const QString &command, const QStringList &alsoMade = {});
    // copy was made from source: its history starts, in the background.
    quint64 recordCopy(const QString &source, const QString &copy, const QString &command);
    // What the recording of ticket found, once it is done.
    Recorded recorded(quint64 ticket);
    // Records the design holding path as it is now, in the background, as
    // made by command (the undo of a command, once it is complete).
    void recordAs(const QString &path, const QString &command);
    // Records the design holding path as it is now, at once, as another
    // program's when it changed since its last version; its newest version,
    // or empty when it cannot be recorded (with error) or history is off.
    QByteArray recordNow(const QString &path, QString *error);
    // A design was renamed or moved from from to to: its history goes with it.
    void moved(const QString &from, const QString &to);
    // The design holding path may have been changed by another program since
    // its last version: recorded as such, in the background.
    void noticeOutsideChanges(const QString &path);

    // Waits for the recordings under way.
    void waitForRecordings();
    // Runs work on the recordings' worker once those asked for so far are
    // done (to read a history that is up to date without waiting for it).
    void afterRecordings(const std::function<void()> &work);

    // Runs work, a command that reads and writes histories and designs (a
    // restore, an undo), away from the window, one at a time; then done on
    // the window's thread, unless context has gone by then. work may wait for
    // the recordings.
    void runCommand(QObject *context, const std::function<void()> &work, const std::function<void()> &done);
    // Whether a command given to runCommand has not finished yet (done
    // included).
    bool commandRunning() const;
    // Waits for the commands under way, then for the recordings. Of the
    // window's thread, where done is not run meanwhile.
    void waitForCommands();

    // The store in use.
    std::shared_ptr<const HistoryStore> store() const;
    void setSizeLimit(qint64 bytes);
    // With history off nothing is recorded.
    void setEnabled(bool enabled);
    bool isEnabled() const;

    // What a failure to record says; by default a message of the window's
    // thread.
    void setFailureNotice(const std::function<void(const QString &)> &notice);

private:
    struct State;
    std::unique_ptr<State> d;
};
