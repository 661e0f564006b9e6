#include "history/HistoryRestore.h"

#include "history/DesignHistory.h"
#include "history/HistoryStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>

namespace HistoryRestore {

QString command()
{
    return QCoreApplication::translate("HistoryRestore", "Restore");
}

bool restoreFile(DesignHistory &history, const QString &design, const QByteArray &version,
    const QByteArray &file, QString *error)
{
    const QString path = design + QLatin1Char('/') + QFile::decodeName(file);
    ChangeScope scope(history, command());
    scope.keep(path);
    const HistoryStore::Result result = history.recorder().store()->restoreFile(design, version, file);
    if (!result.ok) {
        *error = result.error;
        return false;
    }
    scope.commit(path, path);
    return true;
}

QList<QByteArray> filesChanged(DesignHistory &history, const QString &design, const QByteArray &version)
{
    history.recorder().waitForRecordings();
    const auto store = history.recorder().store();
    QSet<QByteArray> paths;
    for (const QByteArray &file : store->files(design, version))
        paths.insert(file);
    for (const QByteArray &file : HistoryStore::filesOnDisk(design))
        paths.insert(file);
    return store->changedOnDisk(design, version, QList<QByteArray>(paths.begin(), paths.end()));
}

bool restoreDesign(DesignHistory &history, const QString &design, const QByteArray &version,
    QStringList *added, ChangeScope *scope, QString *error)
{
    // The design's last version must be what it holds now.
    history.recorder().waitForRecordings();
    if (history.recorder().recordNow(design, error).isEmpty() && !error->isEmpty())
        return false;
    scope->keep(design);
    QList<QByteArray> addedFiles;
    const HistoryStore::Result result
        = history.recorder().store()->restoreDesign(design, version, &addedFiles);
    if (!result.ok) {
        *error = result.error;
        return false;
    }
    for (const QByteArray &file : addedFiles)
        added->append(design + QLatin1Char('/') + QFile::decodeName(file));
    return true;
}

} // namespace HistoryRestore
