#include "mainwindow/DiskFollower.h"

#include "designs/DesignDiscovery.h"
#include "designs/FileLister.h"
#include "designs/FolderWatch.h"
#include "designs/rules/WatchedPlace.h"
#include "mainwindow/DesignLists.h"
#include "mainwindow/ItemView.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"

#include <QDir>
#include <QFileInfo>

DiskFollower::DiskFollower(DesignLists &lists, ItemView &items, QObject *parent)
    : QObject(parent)
    , m_lists(lists)
    , m_items(items)
    , m_watch(new FolderWatch(this))
{
    for (FileLister *list : this->lists()) {
        // Only designs are listed at the top of a list, as when it is filled.
        list->setTopLevelFilter(isDesignName);
        connect(list, &FileLister::shownFoldersChanged, this, &DiskFollower::rewatch);
        connect(list, &FileLister::selectedItemGone, this, [this, list] { Q_EMIT selectedItemGone(list); });
    }
    // Watched as soon as shown: a change right after would otherwise be missed.
    connect(&m_items, &ItemView::shownFilesChanged, this, &DiskFollower::rewatch);
    connect(m_watch, &FolderWatch::changed, this, &DiskFollower::changed);
    connect(
        m_watch, &FolderWatch::watchesRanOut, this, &DiskFollower::sayWatchesRanOut, Qt::QueuedConnection);
    rewatch();
}

QList<FileLister *> DiskFollower::lists() const
{
    return { m_lists.installed(), m_lists.user(), m_lists.uninstalled() };
}

QString DiskFollower::wantedSource(const FileLister *list) const
{
    if (list == m_lists.uninstalled())
        return list->sourceFolder();
    if (list == m_lists.user())
        return Paths::userDesignsFolder();
    const QString svLocation = prefsDict().text(PrefKey::gSVLocation);
    return QDir::isAbsolutePath(svLocation) ? installedDesignsFolder(svLocation) : QString();
}

bool DiskFollower::isShown(const FileLister *list) const
{
    // The uninstalled list is let go when it closes, and filled afresh when
    // it opens; the other two are only covered by it meanwhile.
    return list != m_lists.uninstalled() || m_lists.isUninstalledShown();
}

void DiskFollower::rewatch()
{
    QStringList folders;
    m_waiting.clear();
    for (FileLister *list : lists()) {
        if (!isShown(list))
            continue;
        folders += list->shownFolders();
        // A list whose folder is not there waits for it to appear.
        const QString source = wantedSource(list);
        if (!source.isEmpty() && !QFileInfo(source).isDir()) {
            folders += nearestExistingFolder(source);
            m_waiting.append(list);
        }
    }
    folders.removeAll(QString());
    m_watch->watch(folders, m_items.shownFiles());
}

void DiskFollower::changed(const QStringList &folders, const QStringList &files)
{
    for (FileLister *list : lists()) {
        if (!isShown(list))
            continue;
        const QStringList shown = list->shownFolders();
        for (const QString &folder : folders) {
            if (shown.contains(folder))
                list->refreshFolder(folder);
        }
    }
    fillAppeared();
    m_items.followDisk(files);
    rewatch();
}

void DiskFollower::fillAppeared()
{
    const QList<QPointer<FileLister>> waiting = m_waiting;
    for (FileLister *list : waiting) {
        const QString source = list ? wantedSource(list) : QString();
        if (source.isEmpty() || !QFileInfo(source).isDir())
            continue;
        m_waiting.removeAll(list);
        // Filled with the designs in the folder, as at start-up; a list that
        // showed the folder before it went is brought in line with it.
        if (list->sourceFolder() == QDir::cleanPath(source))
            list->refreshFolder(source);
        else
            fillUninstalledList(list, source);
    }
}

void DiskFollower::readUnwatchedAgain()
{
    const QStringList unwatched = m_watch->unwatched();
    if (!unwatched.isEmpty())
        changed(unwatched, m_items.shownFiles());
    else
        fillAppeared();
}

void DiskFollower::sayWatchesRanOut()
{
    dialogs().message(tr("Kestrelbox can't follow every folder on show as other programs change it: the "
                         "system's limit of watched folders has been reached. Those folders are read again "
                         "whenever you come back to Kestrelbox."));
}
