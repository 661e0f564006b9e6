#pragma once

#include "designs/Selection.h"
#include "designs/rules/ToolbarStates.h"
#include "history/FileUndo.h"
#include "operations/CommandHost.h"
#include "placement/smartWindow.h"
#include "platform/Picture.h"

#include <functional>
#include <memory>

#include <QPointer>
#include <QUrl>

class AnchoredLayout;
class ArchiveCommands;
class BackdropCanvas;
class CommandStates;
class DesignHistory;
class DesignLists;
class DesignOperations;
class DiskFollower;
class FileLister;
class ItemView;
class MenuBar1;
class PageViewHook;
class PreviewCanvas;
class PreviewSide;
class QAction;
class QGroupBox;
class QLabel;
class QTimer;
class TextSide;
class TextView;
class Toolbar1;
class VersionCheckSocket;
class WindowSplitter;
class findWindow;
struct PathTarget;
class newVersionWindow;
struct TextViewSettings;

// The main window: the three design lists on the left, the preview or the
// text view on the right, the design commands in the toolbar. It puts its
// parts together (the design lists, the preview side, the text side, the
// command states) and routes what the user does to them. Closing it ends the
// program.
class Window1 : public smartWindow, private CommandHost
{
    Q_OBJECT

public:
    // Takes ownership of the menu bar and installs it. The commands record
    // their changes in history, which outlives the window.
    Window1(MenuBar1 *menuBar, DesignHistory &history, QWidget *parent = nullptr);
    ~Window1() override;

    // The pictures the window shows when it first opens, for decoding ahead.
    static QStringList picturesShownAtStart();

    // Controls, in creation order (later ones lie above earlier ones).
    QGroupBox *GroupBox1 = nullptr;
    PreviewCanvas *Canvas1 = nullptr;
    FileLister *ListBox1 = nullptr;
    BackdropCanvas *Canvas3 = nullptr;
    QLabel *StaticText1 = nullptr;
    FileLister *ListBox2 = nullptr;
    BackdropCanvas *Canvas4 = nullptr;
    QLabel *StaticText5 = nullptr;
    WindowSplitter *WindowSplitter1 = nullptr;
    BackdropCanvas *Canvas2 = nullptr;
    QLabel *StaticText3 = nullptr;
    FileLister *uninstalledList = nullptr;
    BackdropCanvas *Canvas5 = nullptr;
    QLabel *StaticText4 = nullptr;
    Toolbar1 *Toolbar11 = nullptr;
    TextView *EditField1 = nullptr;
    QTimer *Timer1 = nullptr;
    VersionCheckSocket *VersionCheckSocket1 = nullptr;

    MenuBar1 *menus() const { return m_menuBar; }

    // The file edits are written back to (empty when none), and whether the
    // text view holds edits not yet written.
    QString currentTextFile() const;
    bool textEdited() const;
    // Why the view's edits are not saved (the mark shown above the text);
    // empty when nothing is pending.
    QString notSavedReason() const;

    // Ending asked for by the system (a termination signal, the session
    // manager): edits are written, or kept in a rescue file when writing
    // needs a question or fails, then the window closes without asking.
    void endInOrder();
    // For an unexpected error: keeps unsaved edits in a rescue file; returns
    // a sentence for the user naming it (empty when nothing was unsaved).
    QString rescueUnsavedText();

    // Fills the installed and the user design lists.
    void getDesigns();
    // Shows the last of the paths the program was started with that names a
    // design, a folder of designs or an item inside a design, as if the user
    // had opened it; the window must be shown. A message says why any path
    // cannot be shown.
    void showStartPaths(const QList<QByteArray> &paths);
    // Selects path in the list that shows it, as a click would; nothing
    // happens when no list shows it.
    void selectPath(const QString &path);
    // The row the user sees selected in the current list, as a value; no
    // list when the current list is not shown (covered by another, say).
    Selection selection() const;
    // The type word of the selected item of the current list.
    QString getType() const;
    // Sets the menu items that only the main window enables.
    void Event_EnableMenuItems();

    // Whether a picture is being decoded away from the user interface.
    bool decodingPicture() const;

    void DoTextButtons();
    void DoImageButtons();
    void DoOtherButtons();

    // Reselects the user list's row so its item is shown afresh from disk.
    void UpdateEdit();

    ToolbarStates toolbarStates() const override;
    void setToolbarStates(const ToolbarStates &states) override;
    // Picture files dropped on the preview: the first replaces the selected
    // picture of the user design list.
    void Canvas1_DropObject(const QList<QUrl> &urls);
    // Lists folder afresh in the current list and selects its file name.
    void updateReplacement(const QString &folder, const QString &name);
    findWindow *findDialog() const;
    // The new-version notice, once it has been shown.
    newVersionWindow *versionNotice() const;

    void ListBox1_Change();
    void ListBox2_Change();
    void uninstalledList_Change();
    void ListBox2_DoubleClick();
    void uninstalledList_DoubleClick();
    bool _EditCopy_Action();
    bool _EditSelectAll_Action();
    bool _EditFind_Action();
    bool _EditUndo_Action();
    bool _EditRedo_Action();
    // Takes the last file command back, or does it again.
    void fileUndo(bool redo, const FileUndo::Consent &consent = {});
    void finishFileUndo(const FileUndo::Outcome &outcome);
    bool _EditCut_Action();
    bool _EditGoToLine_Action();
    void _FileSaveAs_Action();
    void _FileSaveItemAs_Action();

    // A click on a toolbar item; the item is chosen by its name, letter case
    // ignored, and a name that is no command (the spaces) does nothing.
    void Toolbar11_Action(QAction *item);
    void Toolbar11_Action(const QString &itemName);
    DesignOperations *operations() const { return m_operations.get(); }
    DesignHistory &history() const { return m_history; }
    // What keeps the lists and the item shown in step with the disk.
    DiskFollower *diskFollower() const { return m_follower; }

    // Writes pending edits of the text view to its file; detach drops the
    // link (asking what to do with edits that cannot be written). False when
    // edits are still pending.
    bool writeBackText(bool detach);
    // The preview shows the splash, the text view nothing.
    void showSplash();
    // The View menu's toggles, applied to the text view and remembered.
    const TextViewSettings &textViewSettings() const;
    void setTextViewSettings(const TextViewSettings &settings);
    void Event_Activate();
    // The Page view beside the content (shown with View > Show Page).
    PageViewHook *pageView() const { return m_page; }

Q_SIGNALS:
    // The window is closing: its placement has been recorded and written.
    void closing();
    // Pending edits of the text view have been written back (or there were none).
    void pendingWorkSaved();

protected:
    void Open() override;
    void Close() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the design commands use of the window.
    QString editedFile() const override { return currentTextFile(); }
    bool hasUnsavedEdits() const override;
    bool writePendingEdits() override { return writeBackText(false); }
    bool releaseEdits() override { return writeBackText(true); }
    std::optional<QByteArray> shownBytes() const override;
    void clearShownItem() override;
    void refreshDesigns() override { getDesigns(); }
    bool isUninstalledListShown() const override;
    void showUninstalledList(const QString &folder) override;
    void closeUninstalledList() override;
    void showRenamed(const Selection &renamed) override;
    void replaceImage(const Selection &selection) override;
    // Runs a command given by a click or a menu choice, on the selection of
    // this moment, once the click has been answered.
    void runLater(const std::function<void(const Selection &)> &command);

    void buildControls();
    void connectCommands();
    // Install Design, Install, Export Design and drops on the lists
    // (Window1Archives.cpp).
    void connectArchives();
    void enableArchiveItems();
    // The design just installed at path, selected in the user list.
    void showInstalledDesign(const QString &path);
    void Timer1_Action();

    void listGotFocus(FileLister *list);
    void listChanged(FileLister *list);
    void listDoubleClicked(FileLister *list);
    // Sets the toolbar for the list's selected row from what it is now.
    void updateToolbarForSelection(FileLister *list);
    // After the user chose to stay with unsaved edits: the lists, toolbar
    // and view go back to the linked file.
    void keepLinkedFileShown(FileLister *changed);
    void revealOrOpen(FileLister *list);
    // Opens the target's list and selects its rows; says why when a row is
    // not found (empty when it is shown).
    QString showTarget(const PathTarget &target);
    void enableTextItems();
    void startVersionCheck();
    void VersionCheckSocket1_DownloadComplete(const QByteArray &body);

    MenuBar1 *m_menuBar = nullptr;
    QWidget *m_content = nullptr;
    std::unique_ptr<AnchoredLayout> m_layout;
    DesignLists *m_lists = nullptr;
    PreviewSide *m_preview = nullptr;
    TextSide *m_text = nullptr;
    ItemView *m_items = nullptr;
    PageViewHook *m_page = nullptr;
    DesignHistory &m_history;
    std::unique_ptr<CommandStates> m_commands;
    std::unique_ptr<DesignOperations> m_operations;
    DiskFollower *m_follower = nullptr;
    std::unique_ptr<ArchiveCommands> m_archives;
    QPointer<newVersionWindow> m_versionNotice;
    bool m_endingInOrder = false;
};
