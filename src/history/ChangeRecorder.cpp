#include "history/ChangeRecorder.h"

#include "history/HistoryStore.h"
#include "history/PinnedFile.h"
#include "history/SerialWorker.h"
#include "history/SnapshotIndex.h"
#include "history/rules/StoreLocation.h"
#include "platform/Dialogs.h"
#include "platform/rules/ItemNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>

#include <atomic>
#include <memory>

namespace {

struct Recorder {
    QMutex mutex; // guards store and notice
    std::shared_ptr<HistoryStore> store = std::make_shared<HistoryStore>(StoreLocation::historyFolder());
    std::function<void(const QString &)> notice;
    std::atomic<bool> enabled { true };
    std::atomic<bool> failureSaid { false };
    // What each command's recording found, once it is done.
    QHash<quint64, ChangeRecorder::Recorded> recorded;
    quint64 nextTicket = 0;
    // One worker: recordings happen in the order they were asked for.
    SerialWorker pool;
    // Another for commands, which wait for the recordings.
    SerialWorker commands;
    std::atomic<int> commandsRunning { 0 };
};

Recorder &recorder()
{
    // Never destroyed: recordings may end while the program ends.
    static Recorder *instance = [] {
        auto *made = new Recorder;
        if (QCoreApplication::instance())
            QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                [] { ChangeRecorder::waitForRecordings(); });
        // A program that never runs its event loop to the end (a test, a
        // command-line run) still lets its recordings finish before the
        // application and what they use go away.
        qAddPostRoutine([] { ChangeRecorder::waitForCommands(); });
        return made;
    }();
    return *instance;
}

std::shared_ptr<HistoryStore> currentStore()
{
    Recorder &state = recorder();
    const QMutexLocker guard(&state.mutex);
    return state.store;
}

void sayFailure(const QString &design, const QString &error)
{
    // A design that went while it was being recorded has nothing left to
    // keep: its history holds it as it was last recorded.
    if (!QFileInfo(design).isDir())
        return;
    Recorder &state = recorder();
    if (state.failureSaid.exchange(true))
        return;
    const QString text = QCoreApplication::translate("ChangeRecorder",
        "Kestrelbox could not keep the history of “%1”, so earlier versions of its files may be missing: %2. "
        "Your change was made as usual. This is not said again until Kestrelbox starts again.")
                             .arg(QFileInfo(design).fileName(), error);
    std::function<void(const QString &)> notice;
    {
        const QMutexLocker guard(&state.mutex);
        notice = state.notice;
    }
    if (notice) {
        notice(text);
        return;
    }
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [text] { dialogs().message(text); }, Qt::QueuedConnection);
}

HistoryStore::Result recordDesign(const QString &design, const QString &who)
{
    const HistoryStore::Result result = currentStore()->record(design, who);
    if (!result.ok)
        sayFailure(design, result.error);
    return result;
}

quint64 newTicket()
{
    Recorder &state = recorder();
    const QMutexLocker guard(&state.mutex);
    return ++state.nextTicket;
}

void setRecorded(quint64 ticket, const ChangeRecorder::Recorded &found)
{
    Recorder &state = recorder();
    const QMutexLocker guard(&state.mutex);
    state.recorded.insert(ticket, found);
}

void inBackground(std::function<void()> work)
{
    recorder().pool.start(std::move(work));
}

} // namespace

namespace ChangeRecorder {

QString anotherProgram()
{
    return QCoreApplication::translate("ChangeRecorder", "another program");
}

QString designHolding(const QString &path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return {};
    for (QString at = QDir::cleanPath(path); !at.isEmpty() && at != QLatin1String("/");
         at = QFileInfo(at).path()) {
        if (ItemNames::isDesignName(QFileInfo(at).fileName()))
            return at;
    }
    return {};
}

Kept keep(const QString &path)
{
    Kept kept;
    const QString design = designHolding(path);
    if (design.isEmpty() || !recorder().enabled || !QFileInfo(design).isDir())
        return kept;
    kept.design = design;
    // A file about to be replaced is kept open, and recorded as it was with
    // the change, away from the window.
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (file != design && file.startsWith(design + QLatin1Char('/'))) {
        const QFileInfo info(file);
        if (info.isFile() && !info.isSymLink()) {
            const QByteArray inside = QFile::encodeName(file.mid(design.size() + 1));
            if (auto pinned = PinnedFile::pin(QFile::encodeName(file), inside, SnapshotIndex::largestFile)) {
                kept.pinned.append(pinned);
                return kept;
            }
        }
    }
    // What is there now was made by whoever changed it last; this program
    // records its own changes as it makes them, so anything new is another
    // program's.
    const HistoryStore::Result result = recordDesign(design, anotherProgram());
    kept.before = result.ok ? currentStore()->newestVersion(design) : QByteArray();
    return kept;
}

void keepThen(const QString &path, QObject *context, const std::function<void(const Kept &)> &then)
{
    const QString design = designHolding(path);
    const QFileInfo item(path);
    if (design.isEmpty() || !recorder().enabled || !QFileInfo(design).isDir()
        || (item.isFile() && !item.isSymLink())) {
        then(keep(path));
        return;
    }
    // Reading a whole design may take a while: the window goes on meanwhile.
    const QPointer<QObject> guard(context);
    inBackground([design, guard, then] {
        Kept kept;
        kept.design = design;
        if (recordDesign(design, anotherProgram()).ok)
            kept.before = currentStore()->newestVersion(design);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, then, kept] {
                if (guard)
                    then(kept);
            },
            Qt::QueuedConnection);
    });
}

Recorded recorded(quint64 ticket)
{
    waitForRecordings();
    Recorder &state = recorder();
    const QMutexLocker guard(&state.mutex);
    return state.recorded.value(ticket);
}

quint64 recordAfter(
    const QString &path, const Kept &kept, const QString &command, const QStringList &alsoMade)
{
    const QString design = designHolding(path);
    if (design.isEmpty() || !recorder().enabled)
        return 0;
    const quint64 ticket = newTicket();
    // A file the command made under a new name (a renamed file) was not
    // part of the state before it.
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QByteArray made;
    if (file.startsWith(design + QLatin1Char('/'))) {
        made = QFile::encodeName(file.mid(design.size() + 1));
        for (const std::shared_ptr<const PinnedFile> &pinned : std::as_const(kept.pinned)) {
            if (pinned->path() == made)
                made.clear();
        }
    }
    QList<QByteArray> others;
    for (const QString &other : alsoMade) {
        const QString clean = QDir::cleanPath(QFileInfo(other).absoluteFilePath());
        if (clean.startsWith(design + QLatin1Char('/')))
            others.append(QFile::encodeName(clean.mid(design.size() + 1)));
    }
    const QList<std::shared_ptr<const PinnedFile>> pinned = kept.pinned;
    const QByteArray keptBefore = kept.before;
    inBackground([design, command, pinned, keptBefore, ticket, made, others] {
        Recorded found;
        found.before = keptBefore;
        if (!QFileInfo(design).isDir()) {
            // Gone with the command (a design deleted whole).
            found.ok = !keptBefore.isEmpty();
            setRecorded(ticket, found);
            return;
        }
        QByteArray before;
        const HistoryStore::Result result
            = currentStore()->recordChange(design, pinned, anotherProgram(), command, made, others, &before);
        if (!result.ok) {
            sayFailure(design, result.error);
        } else {
            found.ok = true;
            if (found.before.isEmpty())
                found.before = before;
            found.after = result.version;
        }
        setRecorded(ticket, found);
    });
    return ticket;
}

QByteArray recordNow(const QString &path, QString *error)
{
    const QString design = designHolding(path);
    if (design.isEmpty() || !recorder().enabled)
        return {};
    const HistoryStore::Result result = currentStore()->record(design, anotherProgram());
    if (!result.ok) {
        *error = result.error;
        return {};
    }
    return currentStore()->newestVersion(design);
}

void recordAs(const QString &path, const QString &command)
{
    const QString design = designHolding(path);
    if (design.isEmpty() || !recorder().enabled)
        return;
    inBackground([design, command] {
        if (QFileInfo(design).isDir())
            recordDesign(design, command);
    });
}

void moved(const QString &from, const QString &to)
{
    if (!recorder().enabled)
        return;
    // The store follows after the recordings asked for before the move.
    inBackground([from, to] {
        const HistoryStore::Result result = currentStore()->moved(from, to);
        if (!result.ok)
            sayFailure(to, result.error);
    });
}

quint64 recordCopy(const QString &source, const QString &copy, const QString &command)
{
    if (!recorder().enabled)
        return 0;
    const quint64 ticket = newTicket();
    // The copy is finished now; what changes it later is read afresh.
    const timespec copiedBy = HistoryStore::now();
    inBackground([source, copy, command, copiedBy, ticket] {
        Recorded found;
        if (QFileInfo(copy).isDir()) {
            const HistoryStore::Result result = currentStore()->recordCopy(source, copy, command, copiedBy);
            if (!result.ok)
                sayFailure(copy, result.error);
            found.ok = result.ok;
            found.after = result.version;
        }
        setRecorded(ticket, found);
    });
    return ticket;
}

void noticeOutsideChanges(const QString &path)
{
    const QString design = designHolding(path);
    if (design.isEmpty() || !recorder().enabled)
        return;
    inBackground([design] {
        if (QFileInfo(design).isDir())
            recordDesign(design, anotherProgram());
    });
}

void afterRecordings(const std::function<void()> &work)
{
    inBackground(work);
}

void waitForRecordings()
{
    recorder().pool.waitForDone();
}

void runCommand(QObject *context, const std::function<void()> &work, const std::function<void()> &done)
{
    Recorder &state = recorder();
    ++state.commandsRunning;
    const QPointer<QObject> guard(context);
    state.commands.start([guard, work, done] {
        work();
        const auto finish = [guard, done] {
            if (guard)
                done();
            --recorder().commandsRunning;
        };
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), finish, Qt::QueuedConnection);
        else
            --recorder().commandsRunning;
    });
}

bool commandRunning()
{
    return recorder().commandsRunning > 0;
}

void waitForCommands()
{
    recorder().commands.waitForDone();
    waitForRecordings();
}

std::shared_ptr<const HistoryStore> store()
{
    return currentStore();
}

void useStoreFolder(const QString &folder)
{
    waitForRecordings();
    Recorder &state = recorder();
    const QMutexLocker guard(&state.mutex);
    state.store = std::make_shared<HistoryStore>(folder);
}

void setSizeLimit(qint64 bytes)
{
    // The recordings under way keep the limit they started with.
    Recorder &state = recorder();
    const QMutexLocker guard(&state.mutex);
    auto changed = std::make_shared<HistoryStore>(state.store->folder());
    changed->setSizeLimit(bytes);
    state.store = changed;
}

void setEnabled(bool enabled)
{
    recorder().enabled = enabled;
}

bool isEnabled()
{
    return recorder().enabled;
}

void setFailureNotice(const std::function<void(const QString &)> &notice)
{
    Recorder &state = recorder();
    const QMutexLocker guard(&state.mutex);
    state.notice = notice;
}

} // namespace ChangeRecorder
