#include "history/FileUndo.h"

#include "history/ChangeRecorder.h"
#include "history/HistoryStore.h"
#include "history/PlaceFile.h"
#include "platform/rules/ItemNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QSet>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FileUndo", text);
}

bool exists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QByteArray inside(const QString &design, const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    return clean.startsWith(design + QLatin1Char('/')) ? QFile::encodeName(clean.mid(design.size() + 1))
                                                       : QByteArray();
}

// One side of a step: the design at where, holding version (nothing at all
// when version is empty).
struct State {
    QString where;
    QByteArray version;
};

// The files of a whole design: those its version holds and those on disk.
QList<QByteArray> wholeDesign(const HistoryStore &store, const State &state)
{
    QSet<QByteArray> paths;
    for (const QByteArray &file : store.files(state.where, state.version))
        paths.insert(file);
    for (const QByteArray &file : HistoryStore::filesOnDisk(state.where))
        paths.insert(file);
    QList<QByteArray> list(paths.begin(), paths.end());
    std::sort(list.begin(), list.end());
    return list;
}

// Files of the step changed since, less those the user let go.
QList<QByteArray> changedLater(const HistoryStore &store, const State &now, const QList<QByteArray> &paths,
    const FileUndo::Consent &consent)
{
    QList<QByteArray> changed = store.changedOnDisk(now.where, now.version, paths);
    changed.removeIf([&consent](const QByteArray &path) { return consent.anyway.contains(path); });
    return changed;
}

// Writes every file of version of the design known as source into target
// (where nothing stands), as a design that comes back whole.
bool bringBack(const HistoryStore &store, const QString &source, const QByteArray &version,
    const QString &target, QString *error)
{
    const QByteArray root = QFile::encodeName(target);
    for (const QByteArray &file : store.files(source, version)) {
        const std::optional<HistoryStore::Content> kept = store.content(source, version, file);
        if (!kept) {
            *error = tr("that version is no longer kept");
            return false;
        }
        if (!PlaceFile::place(root + '/' + file, kept->bytes, kept->isLink, kept->isExecutable, error))
            return false;
    }
    for (const QByteArray &folder : store.emptyFolders(source, version))
        QDir().mkpath(QFile::decodeName(root + '/' + folder));
    if (!QFileInfo(target).isDir() && !QDir().mkpath(target)) {
        *error = tr("its folder cannot be made");
        return false;
    }
    return true;
}

FileUndo::Outcome carryOut(
    ChangeRecorder &recorder, FileUndo::Step &step, bool redo, const FileUndo::Consent &consent)
{
    FileUndo::Outcome outcome;
    const auto store = recorder.store();
    if (!step.resolved) {
        const ChangeRecorder::Recorded found = recorder.recorded(step.ticket);
        if (!found.ok) {
            outcome.error = tr("the state before it could not be kept in the design's history");
            return outcome;
        }
        step.versionBefore = found.before;
        step.versionAfter = found.after;
        step.resolved = true;
    }
    // The step from the state it left to the state it replaced (Undo), or
    // the other way round (Redo).
    State before { step.before, step.versionBefore };
    State after { step.after, step.versionAfter };
    if (step.duplicate)
        before = { step.after, {} };
    if (step.designGone)
        after = { step.before, {} };
    const State from = redo ? before : after;
    State to = redo ? after : before;
    const QString command = (redo ? tr("Redo %1") : tr("Undo %1")).arg(step.command);
    outcome.recordAs = command;

    if (from.version.isEmpty()) {
        // The design comes back whole, never over what stands there now.
        if (to.version.isEmpty())
            return outcome;
        if (exists(to.where)) {
            const QString folder = QFileInfo(to.where).absolutePath();
            const QString free = QDir(folder).filePath(
                ItemNames::freeCopyName(QFileInfo(to.where).fileName(), ItemNames::entryNames(folder)));
            if (!consent.freeName) {
                outcome.takenPath = to.where;
                outcome.freePath = free;
                return outcome;
            }
            recorder.waitForRecordings();
            if (!bringBack(*store, to.where, to.version, free, &outcome.error))
                return outcome;
            recorder.moved(to.where, free);
            // The step goes on with the design where it now is: Redo (or
            // Undo) never reaches for the item that stands at the old name.
            for (QString *path : { &step.item, &step.itemAfter, &step.before, &step.after }) {
                if (*path == to.where)
                    *path = free;
            }
            to.where = free;
        } else if (!bringBack(*store, to.where, to.version, to.where, &outcome.error)) {
            return outcome;
        }
        outcome.done = true;
        outcome.design = to.where;
        outcome.select = to.where;
        return outcome;
    }

    if (to.version.isEmpty()) {
        // The design goes whole (a copy undone, a deleted design deleted
        // again): only when nothing in it changed since, or the user says so.
        const QList<QByteArray> changed = changedLater(*store, from, wholeDesign(*store, from), consent);
        if (!changed.isEmpty()) {
            outcome.changedLater = changed;
            return outcome;
        }
        if (!consent.anyway.isEmpty() && recorder.recordNow(from.where, &outcome.error).isEmpty()
            && !outcome.error.isEmpty())
            return outcome;
        outcome.done = true;
        outcome.toTrash.append(from.where);
        outcome.recordAs.clear();
        return outcome;
    }

    const QList<QByteArray> paths = store->changedBetween(from.where, from.version, to.version);
    const QList<QByteArray> changed = changedLater(*store, from, paths, consent);
    if (!changed.isEmpty()) {
        outcome.changedLater = changed;
        return outcome;
    }
    if (from.where != to.where && exists(to.where)) {
        outcome.error = tr("“%1” is taken by another item").arg(QDir::toNativeSeparators(to.where));
        return outcome;
    }
    // What stands there now is kept first: a later change the user let go
    // stays in the history, and the undo is recorded as just what it did.
    if (recorder.recordNow(from.where, &outcome.error).isEmpty() && !outcome.error.isEmpty())
        return outcome;
    if (from.where != to.where) {
        if (!ItemNames::renameWithoutReplacing(from.where, to.where, &outcome.error))
            return outcome;
        recorder.moved(from.where, to.where);
        // What is put back next is found under the new name.
        recorder.waitForRecordings();
    }
    // A deleted item comes back, or goes again, whole: a folder is trashed
    // as one item, not file by file.
    const QString gone = redo ? step.item : QString();
    const QByteArray goneInside
        = gone.isEmpty() || !step.itemAfter.isEmpty() ? QByteArray() : inside(to.where, gone);
    if (!goneInside.isEmpty())
        outcome.toTrash.append(to.where + QLatin1Char('/') + QFile::decodeName(goneInside));
    // A file or folder renamed inside the design takes its name back (or
    // the new one again), its content as it is.
    if (step.before == step.after && !step.itemAfter.isEmpty() && step.item != step.itemAfter) {
        const QString source = redo ? step.item : step.itemAfter;
        const QString target = redo ? step.itemAfter : step.item;
        if (exists(source) && !exists(target)
            && !ItemNames::renameWithoutReplacing(source, target, &outcome.error))
            return outcome;
    }
    const QString root = to.where + QLatin1Char('/');
    for (const QByteArray &path : store->changedOnDisk(to.where, to.version, paths)) {
        if (!goneInside.isEmpty() && (path == goneInside || path.startsWith(goneInside + '/')))
            continue;
        if (store->content(to.where, to.version, path)) {
            const HistoryStore::Result placed = store->restoreFile(to.where, to.version, path);
            if (!placed.ok) {
                outcome.error = placed.error;
                return outcome;
            }
        } else if (exists(root + QFile::decodeName(path))) {
            outcome.toTrash.append(root + QFile::decodeName(path));
        }
    }
    const QList<QByteArray> foldersBefore = store->emptyFolders(to.where, from.version);
    for (const QByteArray &folder : store->emptyFolders(to.where, to.version)) {
        if (!foldersBefore.contains(folder))
            QDir().mkpath(root + QFile::decodeName(folder));
    }
    outcome.done = true;
    outcome.design = to.where;
    const QString shown = redo ? step.itemAfter : step.item;
    outcome.select = exists(shown) ? shown : to.where;
    return outcome;
}

} // namespace

FileUndo::FileUndo(ChangeRecorder &recorder)
    : m_recorder(recorder)
{ }

FileUndo::Outcome FileUndo::takeStep(bool redo, const Consent &consent)
{
    Step step;
    {
        const QMutexLocker guard(&m_mutex);
        const QList<Step> &from = redo ? m_redo : m_undo;
        if (from.isEmpty())
            return {};
        step = from.last();
    }
    m_recorder.waitForRecordings();
    const Outcome outcome = carryOut(m_recorder, step, redo, consent);
    const QMutexLocker guard(&m_mutex);
    QList<Step> &from = redo ? m_redo : m_undo;
    QList<Step> &to = redo ? m_undo : m_redo;
    if (from.isEmpty())
        return outcome;
    // What was learnt of the step is kept, whether or not it was done.
    from.last() = step;
    if (outcome.done)
        to.append(from.takeLast());
    return outcome;
}

void FileUndo::push(const Step &step)
{
    const QMutexLocker guard(&m_mutex);
    m_undo.append(step);
    m_redo.clear();
}

QString FileUndo::undoName() const
{
    const QMutexLocker guard(&m_mutex);
    return m_undo.isEmpty() ? QString() : m_undo.last().command;
}

QString FileUndo::redoName() const
{
    const QMutexLocker guard(&m_mutex);
    return m_redo.isEmpty() ? QString() : m_redo.last().command;
}

FileUndo::Outcome FileUndo::undo(const Consent &consent)
{
    return takeStep(false, consent);
}

FileUndo::Outcome FileUndo::redo(const Consent &consent)
{
    return takeStep(true, consent);
}
