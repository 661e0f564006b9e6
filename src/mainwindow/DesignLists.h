#pragma once

#include "designs/Selection.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class AnchoredLayout;
class BackdropCanvas;
class FileLister;
class QLabel;
class QWidget;
class WindowSplitter;

namespace Globals {

// The design list that last took the keyboard focus, or none.
inline FileLister *theBox = nullptr;

} // namespace Globals

// The three design lists, their headers and the divider between the first
// two, and which of them is current. The uninstalled list lies over the other
// two when shown; a list the user cannot see never gives the selection.
class DesignLists : public QObject
{
    Q_OBJECT

public:
    DesignLists(QWidget *content, AnchoredLayout &layout, QObject *parent = nullptr);

    // The controls are made in two groups, so that the controls made between
    // them (the bottom bar, the size label) lie between them too.
    void addBrowseLists();
    void addUninstalledList();

    FileLister *installed() const { return m_installed; }
    FileLister *user() const { return m_user; }
    FileLister *uninstalled() const { return m_uninstalled; }
    BackdropCanvas *installedHeader() const { return m_installedHeader; }
    QLabel *installedCaption() const { return m_installedCaption; }
    BackdropCanvas *userHeader() const { return m_userHeader; }
    QLabel *userCaption() const { return m_userCaption; }
    WindowSplitter *splitter() const { return m_splitter; }
    BackdropCanvas *uninstalledHeader() const { return m_uninstalledHeader; }
    QLabel *uninstalledCaption() const { return m_uninstalledCaption; }

    // The list that last took the focus, when it is one of these.
    FileLister *current() const;
    void setCurrent(FileLister *list);
    DesignList roleOf(const FileLister *list) const;
    // The current list's selected row as a value; no list when the current
    // list is hidden, or not visible while the window is.
    Selection selection(bool windowVisible) const;

    // Column 1 of the selected row of a list, or empty.
    static QString selectedPath(const FileLister *list);
    static int rowOfPath(const FileLister *list, const QString &path);
    // The path a list showed last, to go back to it when the user stays with
    // unsaved edits.
    void rememberShownPath(const FileLister *list) { m_shownPath.insert(list, selectedPath(list)); }
    QString shownPath(const FileLister *list) const { return m_shownPath.value(list); }

    // Fills the installed and the user design lists.
    void fill();

    bool isUninstalledShown() const;
    // Lists the folder's designs in the uninstalled list and lays it over the
    // other two; it becomes current with no row selected.
    void showUninstalled(const QString &folder);
    // Uncovers the other two lists with no row selected in any list; the list
    // current before, if any, becomes current again. Returns it.
    FileLister *closeUninstalled();
    // The row to select again in the list closeUninstalled() returns.
    int rowBeforeUninstalled() const { return m_rowBefore; }

    // Lists folder afresh in the list and selects its file name, so the row
    // is shown as it is on disk now.
    static void relistAndSelect(FileLister *list, const QString &folder, const QString &name);

Q_SIGNALS:
    void gotFocus(FileLister *list);
    void changed(FileLister *list);
    void doubleClicked(FileLister *list);

private:
    FileLister *makeList(const QString &name, const QString &heading, const QString &caption);
    void splitterMoved();
    void setCoveredListsShown(bool shown);

    QWidget *m_content;
    AnchoredLayout &m_layout;
    FileLister *m_installed = nullptr;
    BackdropCanvas *m_installedHeader = nullptr;
    QLabel *m_installedCaption = nullptr;
    FileLister *m_user = nullptr;
    BackdropCanvas *m_userHeader = nullptr;
    QLabel *m_userCaption = nullptr;
    WindowSplitter *m_splitter = nullptr;
    FileLister *m_uninstalled = nullptr;
    BackdropCanvas *m_uninstalledHeader = nullptr;
    QLabel *m_uninstalledCaption = nullptr;
    // The list current before the uninstalled list was shown, and its row.
    QPointer<FileLister> m_before;
    int m_rowBefore = -1;
    QHash<const FileLister *, QString> m_shownPath;
};
