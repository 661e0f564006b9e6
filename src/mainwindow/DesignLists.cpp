#include "mainwindow/DesignLists.h"

#include "designs/DesignDiscovery.h"
#include "designs/FileLister.h"
#include "mainwindow/AnchoredLayout.h"
#include "mainwindow/BackdropCanvas.h"
#include "mainwindow/Captions.h"
#include "mainwindow/WindowSplitter.h"

#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>

DesignLists::DesignLists(QWidget *content, AnchoredLayout &layout, QObject *parent)
    : QObject(parent)
    , m_content(content)
    , m_layout(layout)
{ }

FileLister *DesignLists::makeList(const QString &name, const QString &heading, const QString &caption)
{
    auto *list = new FileLister(m_content);
    list->setObjectName(name);
    list->setHeading(heading);
    list->setAccessibleName(caption);
    connect(list, &FileLister::GotFocus, this, [this, list] { Q_EMIT gotFocus(list); });
    connect(list, &FileLister::Change, this, [this, list] { Q_EMIT changed(list); });
    connect(list, &FileLister::DoubleClick, this, [this, list] { Q_EMIT doubleClicked(list); });
    return list;
}

void DesignLists::addBrowseLists()
{
    using Edge = AnchoredLayout::Edge;
    m_installed = makeList(
        QStringLiteral("ListBox1"), tr("Installed designs (browse)"), tr("Installed designs (Browse)"));
    m_layout.add(m_installed, QRect(0, 0, 337, 275), 0);
    m_installedHeader = makeHeaderOverlay(m_content, QStringLiteral("Canvas3"));
    m_layout.add(m_installedHeader, QRect(0, 1, 337, 16), 0);
    m_installedCaption
        = makeCaption(m_content, QStringLiteral("StaticText1"), tr("Installed designs (Browse)"), 11);
    m_layout.add(m_installedCaption, QRect(134, -2, 186, 19), 0);

    m_user = makeList(
        QStringLiteral("ListBox2"), tr("User designs (browse/edit)"), tr("User designs (Browse/Edit)"));
    m_layout.add(m_user, QRect(0, 285, 337, 217), Edge::Top | Edge::Bottom);
    m_userHeader = makeHeaderOverlay(m_content, QStringLiteral("Canvas4"));
    m_layout.add(m_userHeader, QRect(0, 286, 337, 16), Edge::Left);
    m_userCaption
        = makeCaption(m_content, QStringLiteral("StaticText5"), tr("User designs (Browse/Edit)"), 11);
    m_layout.add(m_userCaption, QRect(127, 284, 193, 17), 0);

    m_splitter = new WindowSplitter(m_content);
    m_splitter->setObjectName(QStringLiteral("WindowSplitter1"));
    m_splitter->setAccessibleName(tr("Divider between the installed and the user designs"));
    m_layout.add(m_splitter, QRect(0, 275, 337, 8), 0);
    m_splitter->registerControls(m_installed, m_user);
    m_splitter->setMinimumSizes(100, 150);
    connect(m_splitter, &WindowSplitter::SplitterMoved, this, &DesignLists::splitterMoved);
}

void DesignLists::addUninstalledList()
{
    using Edge = AnchoredLayout::Edge;
    m_uninstalled = makeList(QStringLiteral("uninstalledList"), tr("Uninstalled designs (browse/edit)"),
        tr("Uninstalled designs (Browse/Edit)"));
    m_uninstalled->setVisible(false);
    m_layout.add(m_uninstalled, QRect(0, 0, 337, 502), Edge::Top | Edge::Bottom);
    m_uninstalledHeader = makeHeaderOverlay(m_content, QStringLiteral("Canvas5"));
    m_uninstalledHeader->setVisible(false);
    m_layout.add(m_uninstalledHeader, QRect(0, 0, 338, 16), Edge::Left);
    m_uninstalledCaption
        = makeCaption(m_content, QStringLiteral("StaticText4"), tr("Uninstalled designs (Browse/Edit)"), 11);
    m_uninstalledCaption->setVisible(false);
    m_layout.add(m_uninstalledCaption, QRect(125, 0, 195, 17), 0);
}

void DesignLists::splitterMoved()
{
    // The user list's header and caption follow its heading; the layout learns
    // the new positions so a later resize keeps them.
    const QSize size = m_content->size();
    const int top = m_user->y();
    m_layout.redesign(m_installed, m_installed->geometry(), size);
    m_layout.redesign(m_splitter, m_splitter->geometry(), size);
    m_layout.redesign(m_user, m_user->geometry(), size);
    m_layout.redesign(
        m_userCaption, m_userCaption->geometry().translated(0, top - 1 - m_userCaption->y()), size);
    m_layout.redesign(
        m_userHeader, m_userHeader->geometry().translated(0, top + 1 - m_userHeader->y()), size);
}

FileLister *DesignLists::current() const
{
    FileLister *list = Globals::theBox;
    return list == m_installed || list == m_user || list == m_uninstalled ? list : nullptr;
}

void DesignLists::setCurrent(FileLister *list)
{
    Globals::theBox = list;
}

DesignList DesignLists::roleOf(const FileLister *list) const
{
    if (list == m_installed)
        return DesignList::Installed;
    if (list == m_user)
        return DesignList::User;
    return DesignList::Uninstalled;
}

Selection DesignLists::selection(bool windowVisible) const
{
    Selection given;
    FileLister *list = current();
    if (!list)
        return given;
    // A list the user cannot see is never the one acted on.
    if (list->isHidden() || (windowVisible && !list->isVisible()))
        return given;
    given.list = list;
    given.role = roleOf(list);
    given.row = list->selectedRow();
    if (given.row >= 0) {
        given.rowText = list->cellText(given.row, 0);
        given.path = list->cellText(given.row, 1);
        given.problem = list->selectedRowProblem();
    }
    return given;
}

QString DesignLists::selectedPath(const FileLister *list)
{
    if (!list || list->selectedRow() < 0)
        return {};
    return list->cellText(list->selectedRow(), 1);
}

int DesignLists::rowOfPath(const FileLister *list, const QString &path)
{
    for (int row = 0; !path.isEmpty() && row < list->rowCount(); ++row) {
        if (list->cellText(row, 1) == path)
            return row;
    }
    return -1;
}

void DesignLists::fill()
{
    getDesigns(m_installed, m_user);
}

bool DesignLists::isUninstalledShown() const
{
    return !m_uninstalled->isHidden();
}

void DesignLists::setCoveredListsShown(bool shown)
{
    // The uninstalled list lies over the other two; they are hidden under it,
    // not just covered, so they can take neither the focus nor a selection.
    for (QWidget *widget : std::initializer_list<QWidget *> { m_installed, m_installedHeader,
             m_installedCaption, m_user, m_userHeader, m_userCaption, m_splitter })
        widget->setVisible(shown);
    for (QWidget *widget :
        std::initializer_list<QWidget *> { m_uninstalled, m_uninstalledHeader, m_uninstalledCaption })
        widget->setVisible(!shown);
}

void DesignLists::showUninstalled(const QString &folder)
{
    FileLister *before = current();
    m_before = before == m_installed || before == m_user ? before : nullptr;
    m_rowBefore = m_before ? m_before->selectedRow() : -1;
    m_uninstalled->removeAllRows();
    fillUninstalledList(m_uninstalled, folder);
    m_uninstalled->setHeading(QFileInfo(folder).fileName() + tr(" (browse/edit)"));
    setCoveredListsShown(false);
    // The list is current even where the window has no focus to give.
    setCurrent(m_uninstalled);
    m_uninstalled->setFocus();
}

FileLister *DesignLists::closeUninstalled()
{
    {
        const QSignalBlocker quiet(m_uninstalled);
        m_uninstalled->setSelectedRow(-1);
    }
    m_installed->setSelectedRow(-1);
    m_user->setSelectedRow(-1);
    setCoveredListsShown(true);
    FileLister *back = m_before;
    setCurrent(back);
    if (back) {
        back->setFocus();
        setCurrent(back);
    }
    return back;
}

void DesignLists::relistAndSelect(FileLister *list, const QString &folder, const QString &name)
{
    if (!list)
        return;
    int start = 0;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->cellText(row, 1) == folder) {
            list->setExpanded(row, false);
            list->setExpanded(row, true);
            list->finishListing(row);
            start = row;
            break;
        }
    }
    // Matched by whole path: another folder's file of that name, or one that
    // differs only in letter case, is not the replaced picture.
    const QString path = folder + QLatin1Char('/') + name;
    for (int row = start; row < list->rowCount(); ++row) {
        if (list->cellText(row, 1) == path) {
            list->setSelectedRow(-1);
            list->setSelectedRow(row);
            return;
        }
    }
}
