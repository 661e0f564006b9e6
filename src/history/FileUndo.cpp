#include "history/FileUndo.h"

#include "history/ChangeRecorder.h"
#include "history/HistoryStore.h"
#include "operations/rules/ItemNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>

namespace {

struct Stacks {
    QMutex mutex;
    QList<FileUndo::Step> undo;
    QList<FileUndo::Step> redo;
};

Stacks &stacks()
{
    static Stacks instance;
    return instance;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("FileUndo", text);
}

// The version of the design at path as it is now, recorded first; empty
// when there is no design there.
QByteArray stateNow(const QString &design, const QString &command)
{
    if (!QFileInfo(design).isDir())
        return {};
    ChangeRecorder::beforeChange(design, command);
    return ChangeRecorder::store()->newestVersion(design);
}

bool moveDesign(const QString &from, const QString &to, QString *error)
{
    if (from == to || !QFileInfo::exists(from))
        return true;
    if (!ItemNames::renameWithoutReplacing(from, to, error))
        return false;
    ChangeRecorder::moved(from, to);
    // What is put back next is found under the new name.
    ChangeRecorder::waitForRecordings();
    return true;
}

// Puts the design at path back to version: no version means no design, which
// then goes to the trash; a design that is gone comes back whole.
bool putBack(const QString &design, const QByteArray &version, const QString &command, QStringList *toTrash,
    QString *error)
{
    if (version.isEmpty()) {
        if (QFileInfo::exists(design) || QFileInfo(design).isSymLink())
            toTrash->append(design);
        return true;
    }
    if (QFileInfo(design).isDir())
        return ChangeRecorder::restoreDesign(design, version, toTrash, error, false);
    const auto store = ChangeRecorder::store();
    for (const QByteArray &file : store->files(design, version)) {
        const HistoryStore::Result placed = store->restoreFile(design, version, file);
        if (!placed.ok) {
            *error = placed.error;
            return false;
        }
    }
    for (const QByteArray &folder : store->emptyFolders(design, version))
        QDir().mkpath(design + QLatin1Char('/') + QFile::decodeName(folder));
    ChangeRecorder::afterChange(design, command);
    return true;
}

} // namespace

namespace FileUndo {

void push(const Step &step)
{
    Stacks &state = stacks();
    const QMutexLocker guard(&state.mutex);
    state.undo.append(step);
    state.redo.clear();
}

QString undoName()
{
    Stacks &state = stacks();
    const QMutexLocker guard(&state.mutex);
    return state.undo.isEmpty() ? QString() : state.undo.last().command;
}

QString redoName()
{
    Stacks &state = stacks();
    const QMutexLocker guard(&state.mutex);
    return state.redo.isEmpty() ? QString() : state.redo.last().command;
}

bool undo(QStringList *toTrash, QString *error)
{
    Stacks &state = stacks();
    Step step;
    {
        const QMutexLocker guard(&state.mutex);
        if (state.undo.isEmpty())
            return false;
        step = state.undo.last();
    }
    ChangeRecorder::waitForRecordings();
    if (step.ticket != 0) {
        step.version = ChangeRecorder::versionBefore(step.ticket);
        step.ticket = 0;
        if (step.version.isEmpty()) {
            *error = tr("the state before it could not be kept in the design's history");
            return false;
        }
    }
    const QString command = tr("Undo %1").arg(step.command);
    Step again = step;
    if (step.duplicate) {
        again.version = ChangeRecorder::store()->newestVersion(step.after);
        if (QFileInfo::exists(step.after))
            toTrash->append(step.after);
    } else {
        again.version = stateNow(step.after, command);
        if (!moveDesign(step.after, step.before, error)
            || !putBack(step.before, step.version, command, toTrash, error))
            return false;
    }
    const QMutexLocker guard(&state.mutex);
    state.undo.removeLast();
    state.redo.append(again);
    return true;
}

bool redo(QStringList *toTrash, QString *error)
{
    Stacks &state = stacks();
    Step step;
    {
        const QMutexLocker guard(&state.mutex);
        if (state.redo.isEmpty())
            return false;
        step = state.redo.last();
    }
    ChangeRecorder::waitForRecordings();
    const QString command = tr("Redo %1").arg(step.command);
    Step back = step;
    if (step.duplicate) {
        back.version.clear();
        if (!putBack(step.after, step.version, command, toTrash, error))
            return false;
    } else {
        back.version = stateNow(step.before, command);
        if (!moveDesign(step.before, step.after, error)
            || !putBack(step.after, step.version, command, toTrash, error))
            return false;
    }
    const QMutexLocker guard(&state.mutex);
    state.redo.removeLast();
    state.undo.append(back);
    return true;
}

void clear()
{
    Stacks &state = stacks();
    const QMutexLocker guard(&state.mutex);
    state.undo.clear();
    state.redo.clear();
}

} // namespace FileUndo
