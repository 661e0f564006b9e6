#include "history/ChangeRecorder.h"

#include "history/HistoryStore.h"
#include "history/PinnedFile.h"
#include "history/SerialWorker.h"
#include "history/SnapshotIndex.h"
#include "history/StoreMap.h"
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

struct ChangeRecorder::State {
    mutable QMutex mutex; // guards store, notice, recorded and nextTicket
    std::shared_ptr<HistoryStore> store;
    std::function<void(const QString &)> notice;
    std::atomic<bool> enabled { true };
    std::atomic<bool> failureSaid { false };
    std::atomic<bool> rebuiltSaid { false };
    // What each command's recording found, once it is done.
    QHash<quint64, Recorded> recorded;
    quint64 nextTicket = 0;
    // The commands given and not finished: shared with what finishes them on
    // the window's thread, which may come after the recorder has gone.
    std::shared_ptr<std::atomic<int>> commandsRunning = std::make_shared<std::atomic<int>>(0);
    // One worker: recordings happen in the order they were asked for.
    SerialWorker pool;
    // Another for commands, which wait for the recordings.
    SerialWorker commands;

    std::shared_ptr<HistoryStore> currentStore() const
    {
        const QMutexLocker guard(&mutex);
        return store;
    }

    void sayFailure(const QString &design, const QString &error)
    {
        // A design that went while it was being recorded has nothing left to
        // keep: its history holds it as it was last recorded.
        if (!QFileInfo(design).isDir())
            return;
        if (failureSaid.exchange(true))
            return;
        say(QCoreApplication::translate("ChangeRecorder",
            "Kestrelbox could not keep the history of “%1”, so earlier versions of its files may be missing: "
            "%2. "
            "Your change was made as usual. This is not said again until Kestrelbox starts again.")
                .arg(QFileInfo(design).fileName(), error));
    }

    // Said once: the store found its list of designs damaged and rebuilt it.
    void noticeRebuilt(const HistoryStore::Result &result)
    {
        if (!result.mapRebuilt || rebuiltSaid.exchange(true))
            return;
        const QString kept
            = QDir::toNativeSeparators(currentStore()->folder() + QStringLiteral("/designs.damaged"));
        say(QCoreApplication::translate("ChangeRecorder",
            "The list that ties your designs to their histories was damaged. Kestrelbox rebuilt it from the "
            "histories themselves; the damaged list is kept as “%1”.")
                .arg(kept));
    }

    void say(const QString &text)
    {
        std::function<void(const QString &)> said;
        {
            const QMutexLocker guard(&mutex);
            said = notice;
        }
        if (said) {
            said(text);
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
        noticeRebuilt(result);
        return result;
    }

    quint64 newTicket()
    {
        const QMutexLocker guard(&mutex);
        return ++nextTicket;
    }

    void setRecorded(quint64 ticket, const Recorded &found)
    {
        const QMutexLocker guard(&mutex);
        recorded.insert(ticket, found);
    }
};

ChangeRecorder::ChangeRecorder(const QString &storeFolder)
    : d(std::make_unique<State>())
{
    d->store = std::make_shared<HistoryStore>(storeFolder);
}

ChangeRecorder::~ChangeRecorder()
{
    // The jobs use the state: none may outlive it.
    waitForCommands();
}

QString ChangeRecorder::anotherProgram()
{
    return QCoreApplication::translate("ChangeRecorder", "another program");
}

ChangeRecorder::Kept ChangeRecorder::keep(const QString &path)
{
    Kept kept;
    const QString design = ItemNames::designHolding(path);
    if (design.isEmpty() || !d->enabled || !QFileInfo(design).isDir())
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
    const HistoryStore::Result result = d->recordDesign(design, anotherProgram());
    kept.before = result.ok ? d->currentStore()->newestVersion(design) : QByteArray();
    return kept;
}

void ChangeRecorder::keepThen(
    const QString &path, QObject *context, const std::function<void(const Kept &)> &then)
{
    const QString design = ItemNames::designHolding(path);
    const QFileInfo item(path);
    if (design.isEmpty() || !d->enabled || !QFileInfo(design).isDir()
        || (item.isFile() && !item.isSymLink())) {
        then(keep(path));
        return;
    }
    // Reading a whole design may take a while: the window goes on meanwhile.
    const QPointer<QObject> guard(context);
    State *state = d.get();
    d->pool.start([state, design, guard, then] {
        Kept kept;
        kept.design = design;
        if (state->recordDesign(design, anotherProgram()).ok)
            kept.before = state->currentStore()->newestVersion(design);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, then, kept] {
                if (guard)
                    then(kept);
            },
            Qt::QueuedConnection);
    });
}

ChangeRecorder::Recorded ChangeRecorder::recorded(quint64 ticket)
{
    waitForRecordings();
    const QMutexLocker guard(&d->mutex);
    return d->recorded.value(ticket);
}

quint64 ChangeRecorder::recordAfter(
    const QString &path, const Kept &kept, const QString &command, const QStringList &alsoMade)
{
    const QString design = ItemNames::designHolding(path);
    if (design.isEmpty() || !d->enabled)
        return 0;
    const quint64 ticket = d->newTicket();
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
    State *state = d.get();
    d->pool.start([state, design, command, pinned, keptBefore, ticket, made, others] {
        Recorded found;
        found.before = keptBefore;
        if (!QFileInfo(design).isDir()) {
            // Gone with the command (a design deleted whole).
            found.ok = !keptBefore.isEmpty();
            state->setRecorded(ticket, found);
            return;
        }
        QByteArray before;
        const HistoryStore::Result result = state->currentStore()->recordChange(
            design, pinned, anotherProgram(), command, made, others, &before);
        state->noticeRebuilt(result);
        if (!result.ok) {
            state->sayFailure(design, result.error);
        } else {
            found.ok = true;
            if (found.before.isEmpty())
                found.before = before;
            found.after = result.version;
        }
        state->setRecorded(ticket, found);
    });
    return ticket;
}

QByteArray ChangeRecorder::recordNow(const QString &path, QString *error)
{
    const QString design = ItemNames::designHolding(path);
    if (design.isEmpty() || !d->enabled)
        return {};
    const auto store = d->currentStore();
    const HistoryStore::Result result = store->record(design, anotherProgram());
    if (!result.ok) {
        *error = result.error;
        return {};
    }
    return store->newestVersion(design);
}

void ChangeRecorder::recordAs(const QString &path, const QString &command)
{
    const QString design = ItemNames::designHolding(path);
    if (design.isEmpty() || !d->enabled)
        return;
    State *state = d.get();
    d->pool.start([state, design, command] {
        if (QFileInfo(design).isDir())
            state->recordDesign(design, command);
    });
}

void ChangeRecorder::moved(const QString &from, const QString &to)
{
    if (!d->enabled)
        return;
    // The store follows after the recordings asked for before the move.
    State *state = d.get();
    d->pool.start([state, from, to] {
        const HistoryStore::Result result = state->currentStore()->moved(from, to);
        state->noticeRebuilt(result);
        if (!result.ok)
            state->sayFailure(to, result.error);
    });
}

quint64 ChangeRecorder::recordCopy(const QString &source, const QString &copy, const QString &command)
{
    if (!d->enabled)
        return 0;
    const quint64 ticket = d->newTicket();
    // The copy is finished now; what changes it later is read afresh.
    const timespec copiedBy = HistoryStore::now();
    State *state = d.get();
    d->pool.start([state, source, copy, command, copiedBy, ticket] {
        Recorded found;
        if (QFileInfo(copy).isDir()) {
            const HistoryStore::Result result
                = state->currentStore()->recordCopy(source, copy, command, copiedBy);
            state->noticeRebuilt(result);
            if (!result.ok)
                state->sayFailure(copy, result.error);
            found.ok = result.ok;
            found.after = result.version;
        }
        state->setRecorded(ticket, found);
    });
    return ticket;
}

void ChangeRecorder::noticeOutsideChanges(const QString &path)
{
    const QString design = ItemNames::designHolding(path);
    if (design.isEmpty() || !d->enabled)
        return;
    State *state = d.get();
    d->pool.start([state, design] {
        if (QFileInfo(design).isDir())
            state->recordDesign(design, anotherProgram());
    });
}

void ChangeRecorder::afterRecordings(const std::function<void()> &work)
{
    d->pool.start(work);
}

void ChangeRecorder::waitForRecordings()
{
    d->pool.waitForDone();
}

void ChangeRecorder::runCommand(
    QObject *context, const std::function<void()> &work, const std::function<void()> &done)
{
    const std::shared_ptr<std::atomic<int>> running = d->commandsRunning;
    ++*running;
    const QPointer<QObject> guard(context);
    d->commands.start([running, guard, work, done] {
        work();
        const auto finish = [running, guard, done] {
            if (guard)
                done();
            --*running;
        };
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), finish, Qt::QueuedConnection);
        else
            --*running;
    });
}

bool ChangeRecorder::commandRunning() const
{
    return *d->commandsRunning > 0;
}

void ChangeRecorder::waitForCommands()
{
    d->commands.waitForDone();
    waitForRecordings();
}

std::shared_ptr<const HistoryStore> ChangeRecorder::store() const
{
    return d->currentStore();
}

void ChangeRecorder::setSizeLimit(qint64 bytes)
{
    // The recordings under way keep the limit they started with.
    const QMutexLocker guard(&d->mutex);
    auto changed = std::make_shared<HistoryStore>(d->store->folder());
    changed->setSizeLimit(bytes);
    d->store = changed;
}

void ChangeRecorder::setEnabled(bool enabled)
{
    d->enabled = enabled;
}

bool ChangeRecorder::isEnabled() const
{
    return d->enabled;
}

void ChangeRecorder::setFailureNotice(const std::function<void(const QString &)> &notice)
{
    const QMutexLocker guard(&d->mutex);
    d->notice = notice;
}
