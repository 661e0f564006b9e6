#pragma once

#include "history/ChangeScope.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class DesignHistory;

// The restores File ▸ History… offers: each is one command, recorded into
// history as "Restore" and taken back as one step by Edit ▸ Undo.
namespace HistoryRestore {

QString command();

// Puts file (a path inside the design, as the file system's bytes) of
// design back as it was in version.
bool restoreFile(DesignHistory &history, const QString &design, const QByteArray &version,
    const QByteArray &file, QString *error);
// The files a restore of design to version would change (inside the design).
QList<QByteArray> filesChanged(DesignHistory &history, const QString &design, const QByteArray &version);
// Puts every file of design back as it was in version; the files added since
// then are given (their full paths) in added, for the caller to move to the
// trash, and the restore is complete once scope is committed then.
bool restoreDesign(DesignHistory &history, const QString &design, const QByteArray &version,
    QStringList *added, ChangeScope *scope, QString *error);

} // namespace HistoryRestore
