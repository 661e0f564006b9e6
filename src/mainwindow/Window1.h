#pragma once

#include "designs/ToolbarStates.h"
#include "placement/smartWindow.h"

#include <QPointer>

class AnchoredLayout;
class BackdropCanvas;
class FileLister;
class MenuBar1;
class PreviewCanvas;
class QGroupBox;
class QLabel;
class TextView;
class QTimer;
class Toolbar1;
class WindowSplitter;

// The main window: the three design lists on the left, the preview or the
// text view on the right, the design commands in the toolbar. Closing it ends
// the program.
class Window1 : public smartWindow
{
    Q_OBJECT

public:
    // Takes ownership of the menu bar and installs it.
    explicit Window1(MenuBar1 *menuBar, QWidget *parent = nullptr);
    ~Window1() override;

    // Window state, as the commands and handlers share it.
    QString currentTextFile; // empty: no file linked to the text view
    bool textEdited = false;
    bool editingOn = false;
    QString newItemName;
    QString selectedFile;
    QString currentCreator;
    QString currentType;
    int expandedRow = 0;
    int startSearch = 0;
    QString searchString;
    int selRow = 0;
    FileLister *prevBox = nullptr;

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

    MenuBar1 *menus() const { return m_menuBar; }

    // Fills the installed and the user design lists.
    void getDesigns();
    // The type word of the selected item of the current list.
    QString getType() const;
    // Sets the menu items that only the main window enables.
    void Event_EnableMenuItems();

    ToolbarStates toolbarStates() const;
    void setToolbarStates(const ToolbarStates &states);
    void DoTextButtons();
    void DoImageButtons();
    void DoOtherButtons();

Q_SIGNALS:
    // The window is closing: its placement has been recorded and written.
    void closing();
    // Pending edits of the text view have been written back (or there were none).
    void pendingWorkSaved();

protected:
    void Open() override;
    void Close() override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void AddMenuHandlers();
    void Timer1_Action();
    void WindowSplitter1_Open();
    void WindowSplitter1_SplitterMoved(int x, int y);
    void Event_Activate();

    void listGotFocus(FileLister *list);
    void listChanged(FileLister *list);
    DesignList roleOf(const FileLister *list) const;
    // Column 1 of the selected row of a list, or empty.
    static QString selectedPath(const FileLister *list);

    void writeBackAndDetach();

    MenuBar1 *m_menuBar = nullptr;
    QWidget *m_content = nullptr;
    AnchoredLayout *m_layout = nullptr;
};
