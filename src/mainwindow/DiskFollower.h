#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class DesignLists;
class FileLister;
class FolderWatch;
class ItemView;

// Keeps the window in step with changes other programs make on disk: the
// folders the lists show (each list's folder and its open folder rows) and
// the files the right side shows are watched, and what changed is shown
// afresh. A list whose folder is not there yet (no Sandvox, no user design
// made yet) is filled once the folder appears. Where the system's watches run
// out, the folders left unwatched are read again when the program is
// activated, and the user is told once.
class DiskFollower : public QObject
{
    Q_OBJECT

public:
    DiskFollower(DesignLists &lists, ItemView &items, QObject *parent = nullptr);

    // Reads again what could not be watched: for the program's activation.
    void readUnwatchedAgain();
    const FolderWatch &watch() const { return *m_watch; }

Q_SIGNALS:
    // A list's selected row went with its item; nothing is selected there now.
    void selectedItemGone(FileLister *list);

private:
    QList<FileLister *> lists() const;
    // The folder a list's rows come from, whether or not it is there.
    QString wantedSource(const FileLister *list) const;
    bool isShown(const FileLister *list) const;
    void rewatch();
    void changed(const QStringList &folders, const QStringList &files);
    void fillAppeared();
    void sayWatchesRanOut();

    DesignLists &m_lists;
    ItemView &m_items;
    FolderWatch *m_watch = nullptr;
    // The lists whose folder is not there, waiting for it.
    QList<QPointer<FileLister>> m_waiting;
};
