// The paths the program was started with: the rules say which list shows a
// path and which rows lead to it; the window opens that list and selects the
// rows as the user would.
#include "mainwindow/Window1.h"

#include "designs/DesignDiscovery.h"
#include "designs/FileLister.h"
#include "designs/rules/PathTarget.h"
#include "mainwindow/DesignLists.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"

#include <QDir>
#include <QFile>

namespace {

PathTargets::ListFolders listFolders()
{
    PathTargets::ListFolders folders;
    const QString svLocation = prefsDict().text(PrefKey::gSVLocation);
    if (QDir::isAbsolutePath(svLocation))
        folders.installed = installedDesignsFolder(svLocation);
    folders.user = Paths::userDesignsFolder();
    return folders;
}

} // namespace

void Window1::selectPath(const QString &path)
{
    // Shown as a click would show it, or left as it is when it cannot be.
    const PathTarget target = PathTargets::locate(QFile::encodeName(path), listFolders());
    if (target.canBeShown())
        showTarget(target);
}

void Window1::showStartPaths(const QList<QByteArray> &paths)
{
    const PathTargets::ListFolders folders = listFolders();

    QList<PathTarget> targets;
    for (const QByteArray &path : paths)
        targets << PathTargets::locate(path, folders);
    QStringList problems;
    if (const QString unshown = PathTargets::problems(targets); !unshown.isEmpty())
        problems << unshown;
    const qsizetype chosen = PathTargets::lastShown(targets);
    if (chosen >= 0) {
        if (const QString missing = showTarget(targets.at(chosen)); !missing.isEmpty())
            problems << missing;
    }
    if (!problems.isEmpty())
        dialogs().message(problems.join(QStringLiteral("\n\n")));
}

QString Window1::showTarget(const PathTarget &target)
{
    FileLister *list = uninstalledList;
    if (target.list == DesignList::Uninstalled)
        showUninstalledList(target.folder);
    else
        list = target.list == DesignList::Installed ? ListBox1 : ListBox2;
    // As a click: the list takes the focus, then its row is selected. The
    // focus reaches the list only once the window is active, so the list is
    // made current here as its focus would make it.
    list->setFocus(Qt::MouseFocusReason);
    listGotFocus(list);
    if (target.rows.isEmpty())
        return {};
    int row = -1;
    for (const QString &path : target.rows) {
        const int found = DesignLists::rowOfPath(list, path);
        if (found < 0)
            break;
        row = found;
        if (path != target.rows.constLast() && list->isFolderRow(row) && !list->isExpanded(row)) {
            list->setExpanded(row, true);
            // The next row on the way is wanted now, however big the folder.
            list->finishListing(row);
        }
    }
    if (row >= 0)
        list->setSelectedRow(row);
    if (row >= 0 && DesignLists::selectedPath(list) == target.rows.constLast())
        return {};
    return tr("“%1” is not listed: it may be hidden, or a folder on the way cannot be read.")
        .arg(target.given);
}
