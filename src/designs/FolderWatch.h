#pragma once

#include "designs/rules/ChangeQuieting.h"

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QTimer;

// Watches what the window shows for changes other programs make: folders for
// items added, removed or renamed, files for being written, moved or deleted
// (a file's folder is watched too, so that a file saved by replacing it is
// followed). Changes are handed on in one pass a short while after a burst
// ends (ChangeQuieting). Only what is asked for is watched; whatever is no
// longer asked for is let go.
//
// The system gives each user only so many watches. A folder that cannot be
// watched for that is kept in unwatched(), for the caller to read again when
// the program is activated; watchesRanOut() is said the first time only.
class FolderWatch : public QObject
{
    Q_OBJECT

public:
    explicit FolderWatch(QObject *parent = nullptr);
    ~FolderWatch() override;

    // Watches exactly these folders and files from now on.
    void watch(const QStringList &folders, const QStringList &files);
    QStringList watchedFolders() const { return m_folders; }
    // Asked-for folders that could not be watched as the watches ran out.
    QStringList unwatched() const;
    bool hasRunOut() const { return m_ranOut; }

    // Lets no more than count watches be added (a negative count: as many as
    // the system gives), as if the system's limit were reached there: the
    // limit itself can be lowered only by the system's administrator.
    static void limitWatches(int count);

Q_SIGNALS:
    // After a burst: the asked-for folders whose items changed, and the
    // asked-for files that may have been written, moved or deleted.
    void changed(const QStringList &folders, const QStringList &files);
    void watchesRanOut();

private:
    void folderEvent(const QString &path);
    void fileEvent(const QString &path);
    void noteChange();
    void handOn();
    // Adds or lets go of watches so that exactly the wanted paths are watched.
    void sync();
    bool add(const QString &path);

    QFileSystemWatcher m_watcher;
    QStringList m_folders;
    QStringList m_files;
    QSet<QString> m_wanted;
    QSet<QString> m_unwatched;
    QSet<QString> m_changedFolders;
    QSet<QString> m_changedFiles;
    ChangeQuieting m_quieting;
    QElapsedTimer m_clock;
    QTimer *m_timer = nullptr;
    bool m_ranOut = false;
};
