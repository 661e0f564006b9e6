/*
 * Keeps a QFileSystemWatcher on the asked-for folders and files and on each file's folder, gathers
 * events on asked-for paths into two sets, and emits them as one changed signal when the
 * single-shot timer set from ChangeQuieting fires. watch replaces the wanted set and calls sync;
 * handOn calls sync again first, because a replaced file loses its watch.
 */
#include "designs/FolderWatch.h"

#include <QFileInfo>
#include <QTimer>

namespace {

// Shared by every FolderWatch; -1 leaves the count to the system, and it is checked only when a
// path is added.
int watchLimit = -1;

QString folderOf(const QString &file)
{
    return QFileInfo(file).path();
}

} // namespace

FolderWatch::FolderWatch(QObject *parent)
    : QObject(parent)
{
    m_clock.start();
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &FolderWatch::handOn);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatch::folderEvent);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FolderWatch::fileEvent);
}

FolderWatch::~FolderWatch() = default;

void FolderWatch::limitWatches(int count)
{
    watchLimit = count;
}

QStringList FolderWatch::unwatched() const
{
    QStringList folders;
    for (const QString &folder : m_folders) {
        if (m_unwatched.contains(folder))
            folders.append(folder);
    }
    return folders;
}

void FolderWatch::watch(const QStringList &folders, const QStringList &files)
{
    m_folders = folders;
    m_folders.removeDuplicates();
    m_files = files;
    m_files.removeDuplicates();
    m_files.removeAll(QString());
    m_wanted.clear();
    for (const QString &folder : std::as_const(m_folders))
        m_wanted.insert(folder);
    for (const QString &file : std::as_const(m_files)) {
        m_wanted.insert(file);
        m_wanted.insert(folderOf(file));
    }
    m_wanted.remove(QString());
    sync();
}

void FolderWatch::sync()
{
    QStringList letGo;
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    for (const QString &path : watched) {
        if (!m_wanted.contains(path))
            letGo.append(path);
    }
    if (!letGo.isEmpty())
        m_watcher.removePaths(letGo);
    const QSet<QString> still(watched.begin(), watched.end());
    m_unwatched.clear();
    for (const QString &path : std::as_const(m_wanted)) {
        // A wanted path that cannot be added is counted as unwatched only while it still exists;
        // one that has vanished needs no watch.
        if (!still.contains(path) && !add(path) && QFileInfo::exists(path))
            m_unwatched.insert(path);
    }
    // m_ranOut is never cleared, so watchesRanOut is emitted at most once per object.
    if (!m_unwatched.isEmpty() && !m_ranOut) {
        m_ranOut = true;
        Q_EMIT watchesRanOut();
    }
}

bool FolderWatch::add(const QString &path)
{
    // A path gone meanwhile is not watched, and needs no watch.
    if (!QFileInfo::exists(path))
        return false;
    // Files and folders count together: with a limit of 2 and two paths already watched, a third
    // is refused.
    if (watchLimit >= 0 && m_watcher.files().size() + m_watcher.directories().size() >= watchLimit)
        return false;
    return m_watcher.addPath(path);
}

void FolderWatch::folderEvent(const QString &path)
{
    // Only an asked-for folder is reported; a folder watched only as a file's parent just marks
    // that file as changed.
    if (m_folders.contains(path))
        m_changedFolders.insert(path);
    // An editor that saves by replacing the file changes its folder.
    for (const QString &file : std::as_const(m_files)) {
        if (folderOf(file) == path)
            m_changedFiles.insert(file);
    }
    noteChange();
}

void FolderWatch::fileEvent(const QString &path)
{
    if (m_files.contains(path))
        m_changedFiles.insert(path);
    noteChange();
}

void FolderWatch::noteChange()
{
    const qint64 now = m_clock.elapsed();
    m_quieting.note(now);
    // Each event restarts the timer with the time left until dueAt, so one burst gives one handOn.
    m_timer->start(int(m_quieting.waitFrom(now)));
}

void FolderWatch::handOn()
{
    m_quieting.handled();
    // A file replaced or a folder moved away and back took its watch along.
    sync();
    const QStringList folders(m_changedFolders.begin(), m_changedFolders.end());
    const QStringList files(m_changedFiles.begin(), m_changedFiles.end());
    m_changedFolders.clear();
    m_changedFiles.clear();
    if (!folders.isEmpty() || !files.isEmpty())
        Q_EMIT changed(folders, files);
}
