#pragma once

#include "designs/Selection.h"
#include "designs/rules/ToolbarStates.h"
#include "find/FindTarget.h"
#include "find/findWindow.h"
#include "find/rules/SearchState.h"
#include "operations/CommandHost.h"
#include "placement/smartWindow.h"
#include "textview/TextViewSettings.h"

#include "app/Globals.h"

#include <functional>
#include <memory>

#include <QHash>
#include <QPointer>
#include <QUrl>

class AnchoredLayout;
class DesignOperations;
class QAction;
class BackdropCanvas;
class FileLister;
class MenuBar1;
class PreviewCanvas;
class PreviewSide;
class QTreeWidgetItem;
class QFileInfo;
class QGroupBox;
class QLabel;
class TextView;
class QTimer;
class SpellChecker;
class TextSession;
class Toolbar1;
class WindowSplitter;
class VersionCheckSocket;
class newVersionWindow;

// The main window: the three design lists on the left, the preview or the
// text view on the right, the design commands in the toolbar. Closing it ends
// the program.
class Window1 : public smartWindow, private CommandHost, private FindTarget
{
    Q_OBJECT

public:
    // Takes ownership of the menu bar and installs it.
    explicit Window1(MenuBar1 *menuBar, QWidget *parent = nullptr);
    ~Window1() override;

    SearchState searchState; // startSearch and searchString
    // The list current before the uninstalled list was shown, and its row.
    int selRow = 0;
    QPointer<FileLister> prevBox;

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
    void updateReplacement(FileLister *list, const QString &folder, const QString &name);
    // Finds s from where the last search stopped, as find-next does.
    void searchText(const QString &s);
    void showSearchOutcome(const SearchOutcome &outcome) override;
    // Whether the find window may change the view's text: never a read-only
    // or hidden view.
    bool viewAcceptsReplacing() const override;
    // Puts the find window's result into the view; false (and nothing
    // changed) when the view does not accept it.
    bool replaceViewText(const QString &text) override;
    findWindow *findDialog() const { return m_findWindow; }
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
    void _FileSaveAs_Action();
    void _FileSaveItemAs_Action();

    // A click on a toolbar item; the item is chosen by its name, letter case
    // ignored, and a name that is no command (the spaces) does nothing.
    void Toolbar11_Action(QAction *item);
    void Toolbar11_Action(const QString &itemName);
    DesignOperations *operations() const { return m_operations.get(); }

    // Writes pending edits of the text view to its file; detach drops the
    // link (asking what to do with edits that cannot be written). False when
    // edits are still pending.
    bool writeBackText(bool detach);
    // Writes pending edits, drops the link and empties the text view.
    void emptyTextView();
    // The preview shows the splash, the text view nothing.
    void showSplash();
    bool _EditUndo_Action();
    bool _EditRedo_Action();
    bool _EditCut_Action();
    bool _EditGoToLine_Action();
    // The View menu's toggles, applied to the text view and remembered.
    const TextViewSettings &textViewSettings() const { return m_viewSettings; }
    void setTextViewSettings(const TextViewSettings &settings);
    void Event_Activate();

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
    void setCoveredListsShown(bool shown);
    // What the find window uses of the window.
    QString searchedText() const override;
    SearchState &searchProgress() override { return searchState; }
    // Runs a command given by a click or a menu choice, on the selection of
    // this moment, once the click has been answered.
    void runLater(const std::function<void(const Selection &)> &command);

    void buildControls();
    void AddMenuHandlers();
    void Timer1_Action();
    void WindowSplitter1_Open();
    void WindowSplitter1_SplitterMoved(int x, int y);

    void listGotFocus(FileLister *list);
    void listChanged(FileLister *list);
    DesignList roleOf(const FileLister *list) const;
    // Column 1 of the selected row of a list, or empty.
    static QString selectedPath(const FileLister *list);

    void showPreviewSide();
    // Every change of the preview's picture goes through the preview side: it
    // also abandons any decode still under way for an earlier selection.
    void setPreview(const Picture &picture, const QString &message = QString());
    // Shows the file with the prefix (and its size) when it is a picture by
    // its header: decoded, or a message saying why it cannot be; false when
    // it is not a picture at all.
    bool showPictureFile(const QString &path, const QString &prefix);
    // Sets the toolbar for the list's selected row from what it is now.
    void updateToolbarForSelection(FileLister *list);
    // Text for the size label of a row that is a link ("", when it is not).
    static QString linkNote(const QString &path);
    // A row that cannot be opened (a folder that cannot be read, a name the
    // system cannot give back) shows why in the preview; false for any other.
    bool showUnopenable(FileLister *list, const QString &path);
    void applyThumbnailChoice(const QString &design);
    // A design folder shows its thumbnail and no size; false for anything else.
    bool showDesignThumbnail(bool designName, const QFileInfo &item);
    void loadTextFile(const QString &path, bool readOnly, bool linkForEdits);
    // A file of the user or the uninstalled list, linked when editing is on.
    void loadEditableTextFile(FileLister *list, const QString &path);
    // After the user chose to stay with unsaved edits: the lists, toolbar
    // and view go back to the linked file.
    void keepLinkedFileShown(FileLister *changed);
    static int rowOfPath(const FileLister *list, const QString &path);
    void revealOrOpen(FileLister *list);
    // Undo, Redo, Cut and Go to Line apply only to a shown, editable text.
    void enableTextItems();
    void startVersionCheck();
    void askToSelectAnImage();
    void replaceImageWith(const Selection &picture, const QString &newFile);
    void VersionCheckSocket1_DownloadComplete(const QByteArray &body);

    MenuBar1 *m_menuBar = nullptr;
    QWidget *m_content = nullptr;
    AnchoredLayout *m_layout = nullptr;
    std::unique_ptr<TextSession> m_text;
    QPointer<FileLister> m_linkedList; // the list the linked file was selected in
    QHash<const FileLister *, QString> m_shownPath; // each list's last selected path
    bool m_endingInOrder = false;
    std::unique_ptr<DesignOperations> m_operations;
    QPointer<findWindow> m_findWindow;
    TextViewSettings m_viewSettings;
    std::unique_ptr<SpellChecker> m_spellChecker;
    PreviewSide *m_preview = nullptr;
    // The list whose selected picture the preview is decoding.
    QPointer<FileLister> m_pictureList;
    QPointer<newVersionWindow> m_versionNotice;
};
