// Designs installed from archives, from the uninstalled list or from drops,
// and exported to archives: the window's side of ArchiveCommands.
#include "mainwindow/Window1.h"

#include "archives/ArchiveCommands.h"
#include "archives/ArchiveDrops.h"
#include "designs/FileLister.h"
#include "designs/rules/PathTarget.h"
#include "mainwindow/MenuBar1.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QAction>

void Window1::connectArchives()
{
    ArchiveCommands::Host host;
    host.showInstalled = [this](const QString &path) {
        showInstalledDesign(path);
    };
    host.settleEditsFor = [this](const QString &path) {
        const QString edited = currentTextFile();
        if (!textEdited() || !(edited == path || edited.startsWith(path + QLatin1Char('/'))))
            return true;
        return writeBackText(false);
    };
    m_archives = std::make_unique<ArchiveCommands>(host);
    connect(m_menuBar->FileInstallDesign, &QAction::triggered, this,
        [this] { runLater([this](const Selection &) { m_archives->chooseAndInstall(); }); });
    connect(m_menuBar->FileInstall, &QAction::triggered, this, [this] {
        runLater([this](const Selection &given) {
            if (ArchiveCommands::canInstall(given))
                m_archives->installDesignFolder(ArchiveCommands::designOf(given));
        });
    });
    connect(m_menuBar->FileExportDesign, &QAction::triggered, this,
        [this] { runLater([this](const Selection &given) { m_archives->exportDesign(given); }); });
    for (FileLister *list : { ListBox1, ListBox2, uninstalledList })
        new ArchiveDrops(
            list->viewport(), [this](const QList<QUrl> &urls) { m_archives->installDropped(urls); });
}

void Window1::enableArchiveItems()
{
    const Selection given = selection();
    m_menuBar->FileInstall->setEnabled(ArchiveCommands::canInstall(given));
    m_menuBar->FileExportDesign->setEnabled(!ArchiveCommands::designOf(given).isEmpty());
}

void Window1::showInstalledDesign(const QString &path)
{
    // The user list shows the new design: the uninstalled list lying over it
    // is closed first, as the Designs command closes it.
    if (isUninstalledListShown()) {
        if (!writeBackText(true))
            return;
        closeUninstalledList();
    }
    getDesigns();
    PathTarget target;
    target.given = path;
    target.list = DesignList::User;
    target.folder = Paths::userDesignsFolder();
    target.rows = { path };
    if (const QString missing = showTarget(target); !missing.isEmpty())
        dialogs().message(missing);
}
