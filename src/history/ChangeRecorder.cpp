#include "history/ChangeRecorder.h"

#include "history/FileUndo.h"
#include "history/HistoryStore.h"
#include "history/PinnedFile.h"
#include "history/SnapshotIndex.h"
#include "history/rules/StoreLocation.h"
#include "operations/rules/ItemNames.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace {

struct Recorder {
    QMutex mutex; // guards store and notice
    std::shared_ptr<HistoryStore> store = std::make_shared<HistoryStore>(StoreLocation::historyFolder());
    std::function<void(const QString &)> notice;
    std::atomic<bool> enabled { true };
    std::atomic<bool> failureSaid { false };
    // The version each design had before the command under way changed it,
    // when it was recorded at once.
    QHash<QString, QByteArray> before;
    // Otherwise the files the command is about to replace, kept open, by design.
    QHash<QString, QList<std::shared_ptr<const PinnedFile>>> pinned;
    // The recording of each design's last change, and the version before
    // each recorded change once known.
    QHash<QString, quint64> lastTicket;
    QHash<quint64, QByteArray> versionsBefore;
    quint64 nextTicket = 0;
    // One worker: recordings happen in the order they were asked for.
    QThreadPool *pool = nullptr;
    // Another for commands, which wait for the recordings.
    QThreadPool *commands = nullptr;
    std::atomic<int> commandsRunning { 0 };
};

Recorder &recorder()
{
    // Never destroyed: recordings may end while the program ends.
    static Recorder *instance = [] {
        auto *made = new Recorder;
        made->pool = new QThreadPool;
        made->pool->setMaxThreadCount(1);
        made->pool->setExpiryTimeout(-1);
        made->commands = new QThreadPool;
        made->commands->setMaxThreadCount(1);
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

void recordNow(const QString &design, const QString &who)
{
    const HistoryStore::Result result = currentStore()->record(design, who);
    if (!result.ok)
        sayFailure(design, result.error);
}

void inBackground(std::function<void()> work)
{
    recorder().pool->start(std::move(work));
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

void beforeChange(const QString &path, const QString &command)
{
    Q_UNUSED(command)
    const QString design = designHolding(path);
    if (design.isEmpty() || !recorder().enabled || !QFileInfo(design).isDir())
        return;
    // A file about to be replaced is kept open, and recorded as it was with
    // the change, away from the window.
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (file != design && file.startsWith(design + QLatin1Char('/'))) {
        const QFileInfo info(file);
        if (info.isFile() && !info.isSymLink()) {
            const QByteArray inside = QFile::encodeName(file.mid(design.size() + 1));
            if (auto kept = PinnedFile::pin(QFile::encodeName(file), inside, SnapshotIndex::largestFile)) {
                Recorder &state = recorder();
                const QMutexLocker guard(&state.mutex);
                QList<std::shared_ptr<const PinnedFile>> &files = state.pinned[design];
                files.removeIf([&inside](const auto &other) { return other->path() == inside; });
                files.append(kept);
                // The state before is found with the change.
                state.before.remove(design);
                return;
            }
        }
    }
    // What is there now was made by whoever changed it last; this program
    // records its own changes as it makes them, so anything new is another
    // program's.
    recordNow(design, anotherProgram());
    const QByteArray version = currentStore()->newestVersion(design);
    Recorder &state = recorder();
    const QMutexLocker guard(&state.mutex);
    state.before.insert(design, version);
}

void beforeChangeThen(
    const QString &path, const QString &command, QObject *context, const std::function<void()> &then)
{
    const QString design = designHolding(path);
    const QFileInfo item(path);
    if (design.isEmpty() || !recorder().enabled || !QFileInfo(design).isDir()
        || (item.isFile() && !item.isSymLink())) {
        beforeChange(path, command);
        then();
        return;
    }
    // Reading a whole design may take a while: the window goes on meanwhile.
    const QPointer<QObject> guard(context);
    inBackground([design, guard, then] {
        recordNow(design, anotherProgram());
        const QByteArray version = currentStore()->newestVersion(design);
        {
            Recorder &state = recorder();
            const QMutexLocker lock(&state.mutex);
            state.before.insert(design, version);
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, then] {
                if (guard)
                    then();
            },
            Qt::QueuedConnection);
    });
}

void commandDone(const QString &before, const QString &after, const QString &command)
{
    const QString design = designHolding(before);
    if (design.isEmpty())
        return;
    // A renamed design's state was moved to its new name.
    const QString designAfter
        = after.isEmpty() || designHolding(after).isEmpty() ? design : designHolding(after);
    QByteArray version;
    quint64 ticket = 0;
    {
        Recorder &state = recorder();
        const QMutexLocker guard(&state.mutex);
        version = state.before.take(designAfter);
        const quint64 last = state.lastTicket.take(designAfter);
        if (version.isEmpty())
            ticket = last;
    }
    if (version.isEmpty() && ticket == 0)
        return;
    FileUndo::push({ command, design, designAfter, version, false, ticket });
}

QByteArray versionBefore(quint64 ticket)
{
    waitForRecordings();
    Recorder &state = recorder();
    const QMutexLocker guard(&state.mutex);
    return state.versionsBefore.value(ticket);
}

void afterChange(const QString &path, const QString &command, const QStringList &alsoMade)
{
    const QString design = designHolding(path);
    if (design.isEmpty() || !recorder().enabled)
        return;
    Recorder &state = recorder();
    QList<std::shared_ptr<const PinnedFile>> pinned;
    quint64 ticket = 0;
    {
        const QMutexLocker guard(&state.mutex);
        pinned = state.pinned.take(design);
        ticket = ++state.nextTicket;
        state.lastTicket.insert(design, ticket);
    }
    // A file the command made under a new name (a renamed file) was not
    // part of the state before it.
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QByteArray made;
    if (file.startsWith(design + QLatin1Char('/'))) {
        made = QFile::encodeName(file.mid(design.size() + 1));
        for (const std::shared_ptr<const PinnedFile> &kept : std::as_const(pinned)) {
            if (kept->path() == made)
                made.clear();
        }
    }
    QList<QByteArray> others;
    for (const QString &other : alsoMade) {
        const QString clean = QDir::cleanPath(QFileInfo(other).absoluteFilePath());
        if (clean.startsWith(design + QLatin1Char('/')))
            others.append(QFile::encodeName(clean.mid(design.size() + 1)));
    }
    inBackground([design, command, pinned, ticket, made, others] {
        if (!QFileInfo(design).isDir())
            return;
        QByteArray before;
        const HistoryStore::Result result
            = currentStore()->recordChange(design, pinned, anotherProgram(), command, made, others, &before);
        if (!result.ok)
            sayFailure(design, result.error);
        Recorder &state = recorder();
        const QMutexLocker guard(&state.mutex);
        state.versionsBefore.insert(ticket, before);
    });
}

void moved(const QString &from, const QString &to)
{
    if (!recorder().enabled)
        return;
    // What the command under way kept for the design goes with it.
    {
        Recorder &state = recorder();
        const QMutexLocker guard(&state.mutex);
        if (state.pinned.contains(from))
            state.pinned[to].append(state.pinned.take(from));
        if (state.before.contains(from))
            state.before.insert(to, state.before.take(from));
        if (state.lastTicket.contains(from))
            state.lastTicket.insert(to, state.lastTicket.take(from));
    }
    // The store follows after the recordings asked for before the move.
    inBackground([from, to] {
        const HistoryStore::Result result = currentStore()->moved(from, to);
        if (!result.ok)
            sayFailure(to, result.error);
    });
}

void duplicated(const QString &source, const QString &copy, const QString &command)
{
    if (!recorder().enabled)
        return;
    FileUndo::push({ command, source, copy, {}, true });
    // The copy is finished now; what changes it later is read afresh.
    const timespec copiedBy = HistoryStore::now();
    inBackground([source, copy, command, copiedBy] {
        if (!QFileInfo(copy).isDir())
            return;
        const HistoryStore::Result result = currentStore()->recordCopy(source, copy, command, copiedBy);
        if (!result.ok)
            sayFailure(copy, result.error);
    });
}

void noticeOutsideChanges(const QString &path)
{
    const QString design = designHolding(path);
    if (design.isEmpty() || !recorder().enabled)
        return;
    inBackground([design] {
        if (QFileInfo(design).isDir())
            recordNow(design, anotherProgram());
    });
}

void afterRecordings(const std::function<void()> &work)
{
    inBackground(work);
}

static QString restoreCommand()
{
    return QCoreApplication::translate("ChangeRecorder", "Restore");
}

bool restoreFile(const QString &design, const QByteArray &version, const QByteArray &file, QString *error)
{
    beforeChange(design + QLatin1Char('/') + QFile::decodeName(file), restoreCommand());
    const HistoryStore::Result result = currentStore()->restoreFile(design, version, file);
    if (!result.ok) {
        *error = result.error;
        return false;
    }
    afterChange(design, restoreCommand());
    commandDone(design, design, restoreCommand());
    return true;
}

bool restoreDesign(
    const QString &design, const QByteArray &version, QStringList *added, QString *error, bool asCommand)
{
    // The design's last version must be what it holds now.
    waitForRecordings();
    const HistoryStore::Result recorded = currentStore()->record(design, anotherProgram());
    if (!recorded.ok) {
        *error = recorded.error;
        return false;
    }
    if (asCommand) {
        const QByteArray version = currentStore()->newestVersion(design);
        Recorder &state = recorder();
        const QMutexLocker guard(&state.mutex);
        state.before.insert(design, version);
    }
    QList<QByteArray> addedFiles;
    const HistoryStore::Result result = currentStore()->restoreDesign(design, version, &addedFiles);
    if (!result.ok) {
        *error = result.error;
        return false;
    }
    for (const QByteArray &file : addedFiles)
        added->append(design + QLatin1Char('/') + QFile::decodeName(file));
    afterChange(design, restoreCommand());
    if (asCommand)
        commandDone(design, design, restoreCommand());
    return true;
}

void waitForRecordings()
{
    recorder().pool->waitForDone();
}

void runCommand(QObject *context, const std::function<void()> &work, const std::function<void()> &done)
{
    Recorder &state = recorder();
    ++state.commandsRunning;
    const QPointer<QObject> guard(context);
    state.commands->start([guard, work, done] {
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
    recorder().commands->waitForDone();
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
