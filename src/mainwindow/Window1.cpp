#include "mainwindow/Window1.h"

#include "archives/ArchiveCommands.h"
#include "comparison/CompareWindow.h"
#include "designs/FileLister.h"
#include "designs/rules/Classification.h"
#include "historyview/HistoryWindow.h"
#include "mainwindow/AnchoredLayout.h"
#include "mainwindow/BackdropCanvas.h"
#include "mainwindow/Captions.h"
#include "mainwindow/CommandStates.h"
#include "mainwindow/DesignLists.h"
#include "mainwindow/DiskFollower.h"
#include "mainwindow/FrameBox.h"
#include "mainwindow/ItemView.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/PreviewSide.h"
#include "mainwindow/TextSide.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/WindowSplitter.h"
#include "operations/DesignOperations.h"
#include "pageview/PageViewHook.h"
#include "platform/AfterFirstPaint.h"
#include "platform/Dialogs.h"
#include "platform/FinderScripts.h"
#include "platform/Pictures.h"
#include "platform/rules/RegularFile.h"
#include "prefs/EditorApps.h"
#include "textview/TextView.h"
#include "textview/TextViewSettings.h"
#include "update/VersionCheck.h"
#include "update/VersionCheckSocket.h"
#include "update/newVersionWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

namespace {

constexpr QSize designSize(900, 529);

} // namespace

Window1::Window1(MenuBar1 *menuBar, DesignHistory &history, QWidget *parent)
    : smartWindow(parent)
    , m_menuBar(menuBar)
    , m_history(history)
{
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(tr("Kestrelbox"));
    setMenuBar(m_menuBar);
    buildControls();
    connectCommands();

    // The window's own size is the content plus the menu bar and toolbar.
    const int chrome = m_menuBar->sizeHint().height() + Toolbar11->sizeHint().height();
    setMinimumSize(857, 400 + chrome);
    setMaximumSize(32000, 32000);
    resize(designSize.width(), designSize.height() + chrome);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect placed(QPoint(0, 0), size());
        placed.moveCenter(screen->availableGeometry().center());
        move(placed.topLeft());
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(10);
    connect(Timer1, &QTimer::timeout, this, &Window1::Timer1_Action);
    Timer1->start();
}

Window1::~Window1()
{
    m_content->removeEventFilter(this);
    // A decode still running would deliver to a window that is gone.
    delete m_preview;
    // Destroying the widgets moves the focus; the text side is gone by then.
    delete m_text;
    if (m_lists->current())
        m_lists->setCurrent(nullptr);
}

QStringList Window1::picturesShownAtStart()
{
    return QStringList { QLatin1String(Pictures::listHeaderFile) } + Toolbar1::pictureFiles()
        + QStringList { QLatin1String(Pictures::bottomBarFile), QLatin1String(Pictures::splashFile) };
}

void Window1::buildControls()
{
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    setCentralWidget(m_content);
    m_layout = std::make_unique<AnchoredLayout>(designSize);
    using Edge = AnchoredLayout::Edge;

    GroupBox1 = new FrameBox(m_content);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    m_layout->add(GroupBox1, QRect(360, 24, 516, 446), Edge::AllEdges);

    Canvas1 = new PreviewCanvas(m_content);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setAccessibleName(tr("Preview"));
    m_layout->add(Canvas1, QRect(368, 34, 498, 428), Edge::AllEdges);
    m_preview = new PreviewSide(Canvas1, this);

    m_lists = new DesignLists(m_content, *m_layout, this);
    m_lists->addBrowseLists();
    ListBox1 = m_lists->installed();
    Canvas3 = m_lists->installedHeader();
    StaticText1 = m_lists->installedCaption();
    ListBox2 = m_lists->user();
    Canvas4 = m_lists->userHeader();
    StaticText5 = m_lists->userCaption();
    WindowSplitter1 = m_lists->splitter();

    Canvas2 = new BackdropCanvas(m_content);
    Canvas2->setObjectName(QStringLiteral("Canvas2"));
    Canvas2->setBackdrop(Pictures::bottomLeopard2());
    m_layout->add(Canvas2, QRect(0, 501, 900, 28), Edge::Left | Edge::Right | Edge::Bottom);

    StaticText3
        = makeCaption(m_content, QStringLiteral("StaticText3"), tr("Actual Image Size: 000 x 000"), 12);
    StaticText3->setAccessibleName(tr("Image size"));
    StaticText3->setVisible(false);
    m_layout->add(StaticText3, QRect(613, 472, 253, 20), Edge::Right | Edge::Bottom);
    m_preview->setSizeLabel(StaticText3);

    m_lists->addUninstalledList();
    uninstalledList = m_lists->uninstalled();
    Canvas5 = m_lists->uninstalledHeader();
    StaticText4 = m_lists->uninstalledCaption();

    Toolbar11 = new Toolbar1(this);
    addToolBar(Qt::TopToolBarArea, Toolbar11);

    m_text = new TextSide(m_content, *m_layout, m_history, this);
    EditField1 = m_text->view();
    m_items = new ItemView(*m_preview, *m_text, Canvas1, StaticText3, this);
    m_commands = std::make_unique<CommandStates>(*m_menuBar, *Toolbar11, m_history);
    m_commands->showViewSettings(m_text->settings());
    PageViewHook::TextState textState;
    textState.file = [this] {
        return currentTextFile();
    };
    textState.edited = [this] {
        return m_text->hasUnsavedEdits();
    };
    m_page = new PageViewHook(this, EditField1, textState);
    m_operations = std::make_unique<DesignOperations>(static_cast<CommandHost &>(*this), m_history);
    m_follower = new DiskFollower(*m_lists, *m_items, this);
    m_content->installEventFilter(this);
}

void Window1::connectCommands()
{
    // The picture's data turned out damaged: the row is an other file now.
    connect(m_preview, &PreviewSide::itemPictureDamaged, this, [this] {
        if (FileLister *list = m_items->pictureList())
            updateToolbarForSelection(list);
    });
    // The selected row's item went from disk: what it showed stays on show,
    // saying so, and the commands have no row to act on.
    connect(m_follower, &DiskFollower::selectedItemGone, this, [this](FileLister *list) {
        updateToolbarForSelection(list);
        Event_EnableMenuItems();
    });
    connect(m_lists, &DesignLists::gotFocus, this, &Window1::listGotFocus);
    connect(m_lists, &DesignLists::changed, this, &Window1::listChanged);
    connect(m_lists, &DesignLists::doubleClicked, this, &Window1::listDoubleClicked);
    connect(m_text, &TextSide::editStateChanged, this, &Window1::enableTextItems);
    connect(Canvas1, &PreviewCanvas::DropObject, this, &Window1::Canvas1_DropObject);
    connect(Toolbar11, &Toolbar1::Action, this, qOverload<QAction *>(&Window1::Toolbar11_Action));

    const QList<QMenu *> menus = m_menuBar->findChildren<QMenu *>();
    for (QMenu *menu : menus)
        connect(menu, &QMenu::aboutToShow, this, &Window1::Event_EnableMenuItems);
    connect(m_menuBar->FileSaveAs, &QAction::triggered, this,
        [this] { runLater([this](const Selection &given) { m_operations->_FileSaveAs_Action(given); }); });
    connect(m_menuBar->FileSaveItemAs, &QAction::triggered, this, [this] {
        runLater([this](const Selection &given) { m_operations->_FileSaveItemAs_Action(given); });
    });
    connect(m_menuBar->FileHistory, &QAction::triggered, this, [this] {
        runLater([this](const Selection &given) {
            if (!given.hasRow() || !given.problem.isEmpty() || given.path.isEmpty())
                return;
            // A restore may bring back or trash whole files: the lists follow.
            if (HistoryWindow *history = HistoryWindow::open(m_history, given.path, this))
                connect(history, &HistoryWindow::restored, this, &Window1::refreshDesigns);
        });
    });
    connect(m_menuBar->FileCompareWith, &QAction::triggered, this, [this] {
        runLater([this](const Selection &given) {
            if (!given.hasRow() || given.isInstalled() || !given.problem.isEmpty() || given.path.isEmpty())
                return;
            // A file copied in from the other design may be new to the lists.
            if (CompareWindow *compare = CompareWindow::open(m_history, given.path, this))
                connect(compare, &CompareWindow::copied, this, &Window1::refreshDesigns);
        });
    });
    connectArchives();
    connect(m_menuBar->EditCopy, &QAction::triggered, this, &Window1::_EditCopy_Action);
    connect(m_menuBar->EditSelectAll, &QAction::triggered, this, &Window1::_EditSelectAll_Action);
    connect(m_menuBar->EditFind, &QAction::triggered, this, &Window1::_EditFind_Action);
    connect(m_menuBar->EditUndo, &QAction::triggered, this, &Window1::_EditUndo_Action);
    connect(m_menuBar->EditRedo, &QAction::triggered, this, &Window1::_EditRedo_Action);
    connect(m_menuBar->EditCut, &QAction::triggered, this, &Window1::_EditCut_Action);
    connect(m_menuBar->EditGoToLine, &QAction::triggered, this, &Window1::_EditGoToLine_Action);
    const std::pair<QAction *, bool TextViewSettings::*> toggles[] = {
        { m_menuBar->ViewSyntaxColouring, &TextViewSettings::syntaxColouring },
        { m_menuBar->ViewLineNumbers, &TextViewSettings::lineNumbers },
        { m_menuBar->ViewSpellChecking, &TextViewSettings::spellChecking },
        { m_menuBar->ViewShowPage, &TextViewSettings::showPage },
    };
    for (const auto &[toggle, member] : toggles) {
        connect(toggle, &QAction::toggled, this, [this, member](bool on) {
            TextViewSettings settings = m_text->settings();
            settings.*member = on;
            setTextViewSettings(settings);
        });
    }
    connect(m_page, &PageViewHook::closedByUser, this, [this] {
        TextViewSettings settings = m_text->settings();
        settings.showPage = false;
        setTextViewSettings(settings);
    });
    // Paste acts on whichever text control has the focus.
    connect(m_menuBar->EditPaste, &QAction::triggered, this, [] {
        if (QWidget *focus = QApplication::focusWidget())
            QMetaObject::invokeMethod(focus, "paste");
    });
    // Coming back from another application shows the user list's item as it
    // is on disk now; switching between this program's own windows does not.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            Event_Activate();
    });
}

bool Window1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize) {
        m_layout->apply(m_content->size());
        // The lists follow the window's bottom edge, the bar does not: after
        // a shrink the bar moves up so the user list keeps its minimum.
        WindowSplitter1->keepLimits();
    }
    return smartWindow::eventFilter(watched, event);
}

void Window1::Open()
{
    EditField1->setVisible(false);
    getDesigns();
    m_items->setPreview(Pictures::kstlsplash());
    setToolbarStates(ToolbarStates::allDisabled());
    Event_EnableMenuItems();
    startVersionCheck();
    if (m_text->settings().showPage)
        afterFirstPaint(this, [this] { m_page->setShown(m_text->settings().showPage); });
}

void Window1::startVersionCheck()
{
    if (VersionCheckSocket1)
        return; // once a run
    VersionCheckSocket1 = new VersionCheckSocket(this);
    VersionCheckSocket1->setObjectName(QStringLiteral("VersionCheckSocket1"));
    connect(VersionCheckSocket1, &VersionCheckSocket::Event_DownloadComplete, this,
        [this](const QUrl &, int, const QByteArray &body) { VersionCheckSocket1_DownloadComplete(body); });
    // Asked once the window is on screen: the first paint never waits for the network.
    afterFirstPaint(this,
        [this] { VersionCheck::doVersionCheck(*VersionCheckSocket1, VersionCheck::versionFileAddress()); });
}

newVersionWindow *Window1::versionNotice() const
{
    return m_versionNotice;
}

void Window1::VersionCheckSocket1_DownloadComplete(const QByteArray &body)
{
    const std::optional<VersionNotice> notice = VersionCheck::Event_DownloadComplete(body);
    if (!notice || m_versionNotice)
        return;
    // Modal without a nested event loop: the answer comes through its buttons.
    m_versionNotice = new newVersionWindow(this);
    m_versionNotice->setAttribute(Qt::WA_DeleteOnClose, false);
    m_versionNotice->setNotice(notice->text);
    m_versionNotice->show();
    m_versionNotice->raise();
    m_versionNotice->activateWindow();
}

void Window1::closeEvent(QCloseEvent *event)
{
    // Edits that could not be written are saved elsewhere or discarded only
    // by the user's choice; Cancel keeps the program running.
    if (!m_endingInOrder && isVisible() && !m_text->release()) {
        event->ignore();
        return;
    }
    smartWindow::closeEvent(event);
}

void Window1::Close()
{
    Q_EMIT closing();
    if (!m_endingInOrder)
        m_text->writeBack(true);
    Q_EMIT pendingWorkSaved();
    QCoreApplication::quit();
}

void Window1::endInOrder()
{
    if (m_endingInOrder)
        return;
    m_endingInOrder = true;
    m_text->writeOrRescueForEnding();
    close();
}

QString Window1::rescueUnsavedText()
{
    return m_text->rescueUnsavedText();
}

QString Window1::currentTextFile() const
{
    return m_text->currentTextFile();
}

bool Window1::textEdited() const
{
    return m_text->textEdited();
}

QString Window1::notSavedReason() const
{
    return m_text->notSavedReason();
}

void Window1::Event_Activate()
{
    m_follower->readUnwatchedAgain();
    UpdateEdit();
}

void Window1::Timer1_Action()
{
    Canvas1->repaint();
    EditField1->update();
    update();
}

void Window1::getDesigns()
{
    m_lists->fill();
}

Selection Window1::selection() const
{
    return m_lists->selection(isVisible());
}

QString Window1::getType() const
{
    return Classification::getType(DesignLists::selectedPath(m_lists->current()));
}

void Window1::Event_EnableMenuItems()
{
    const FileLister *current = m_lists->current();
    const bool hasRow = current && current->selectedRow() >= 0;
    m_commands->setMenus(
        Classification::menuAvailability(getType(), hasRow, EditField1->isVisible()), m_text->editState());
    enableArchiveItems();
    // A user or uninstalled design is compared with the one it came from.
    m_menuBar->FileCompareWith->setEnabled(hasRow && m_lists->roleOf(current) != DesignList::Installed);
}

void Window1::enableTextItems()
{
    m_commands->setEditItems(m_text->editState());
}

const TextViewSettings &Window1::textViewSettings() const
{
    return m_text->settings();
}

void Window1::setTextViewSettings(const TextViewSettings &settings)
{
    m_text->setSettings(settings);
    m_commands->showViewSettings(settings);
    // The page's engine loads once the window is on screen, never before.
    if (isVisible() || !settings.showPage)
        m_page->setShown(settings.showPage);
}

ToolbarStates Window1::toolbarStates() const
{
    return m_commands->toolbar();
}

void Window1::setToolbarStates(const ToolbarStates &states)
{
    m_commands->setToolbar(states);
}

void Window1::DoTextButtons()
{
    ToolbarStates states = toolbarStates();
    states.DoTextButtons();
    setToolbarStates(states);
}

void Window1::DoImageButtons()
{
    ToolbarStates states = toolbarStates();
    states.DoImageButtons();
    setToolbarStates(states);
}

void Window1::DoOtherButtons()
{
    ToolbarStates states = toolbarStates();
    states.DoOtherButtons();
    setToolbarStates(states);
}

void Window1::listGotFocus(FileLister *list)
{
    if (list->isHidden())
        return;
    m_lists->setCurrent(list);
    // Only a view linked to a file it can write back is ever editable: text
    // typed into an unlinked view would go nowhere.
    EditField1->setReadOnly(list == ListBox1 || !m_text->isLinked());
    setToolbarStates(afterFocus(m_lists->roleOf(list), toolbarStates()));
    Event_EnableMenuItems();
}

void Window1::listChanged(FileLister *list)
{
    // A list under the uninstalled one shows nothing and commands nothing.
    if (list->isHidden())
        return;
    // Showing another item needs the view's edits written, saved elsewhere
    // or discarded first; the user may also stay with them.
    if (m_text->hasUnsavedEdits() && !m_text->release()) {
        keepLinkedFileShown(list);
        return;
    }
    m_lists->rememberShownPath(list);
    const int row = list->selectedRow();
    updateToolbarForSelection(list);
    const Classification::ItemKind kind = Classification::classifyRow(
        row >= 0, row >= 0 ? list->cellText(row, 0) : QString(), DesignLists::selectedPath(list));
    if (list == ListBox1)
        ListBox1_Change();
    else if (list == ListBox2)
        ListBox2_Change();
    else
        uninstalledList_Change();
    // Showing a picture may have found it damaged: it is then an other file.
    if (kind == Classification::ItemKind::PictureFile && list->selectedRow() == row
        && Classification::classifyRow(row >= 0, list->cellText(row, 0), DesignLists::selectedPath(list))
            != kind)
        updateToolbarForSelection(list);
    Event_EnableMenuItems();
    m_page->showItem(DesignLists::selectedPath(list));
}

void Window1::keepLinkedFileShown(FileLister *changed)
{
    // The lists go back to what they showed, without running their handlers
    // again; the toolbar speaks for the linked file's row.
    FileLister *origin = m_items->linkedList() ? m_items->linkedList() : changed;
    {
        const QSignalBlocker blocker(changed);
        changed->setSelectedRow(DesignLists::rowOfPath(changed, m_lists->shownPath(changed)));
    }
    {
        const QSignalBlocker blocker(origin);
        origin->setSelectedRow(DesignLists::rowOfPath(origin, currentTextFile()));
    }
    m_lists->setCurrent(origin);
    setToolbarStates(afterFocus(m_lists->roleOf(origin), toolbarStates()));
    updateToolbarForSelection(origin);
    m_items->showTextSide();
    EditField1->setReadOnly(!m_text->isLinked());
    EditField1->setFocus();
    Event_EnableMenuItems();
}

void Window1::updateToolbarForSelection(FileLister *list)
{
    const int row = list->selectedRow();
    const bool hasRow = row >= 0;
    const QString rowText = hasRow ? list->cellText(row, 0) : QString();
    const QString path = DesignLists::selectedPath(list);
    const Classification::ItemKind kind = Classification::classifyRow(hasRow, rowText, path);
    const bool hasThumbnailPng = kind == Classification::ItemKind::DesignFolder
        && RegularFile::isRegular(path + QStringLiteral("/thumbnail.png"));
    setToolbarStates(afterSelection(m_lists->roleOf(list), kind, rowText, hasThumbnailPng, toolbarStates()));
}

bool Window1::decodingPicture() const
{
    return m_preview->isDecoding();
}

void Window1::ListBox1_Change()
{
    m_items->showInstalledRow(ListBox1);
}

void Window1::ListBox2_Change()
{
    m_items->showUserRow(ListBox2);
}

void Window1::uninstalledList_Change()
{
    m_items->showUninstalledRow(uninstalledList);
}

void Window1::listDoubleClicked(FileLister *list)
{
    // The installed designs are only browsed: a double click there does nothing.
    if (list == ListBox2 || list == uninstalledList)
        revealOrOpen(list);
}

void Window1::ListBox2_DoubleClick()
{
    revealOrOpen(ListBox2);
}

void Window1::uninstalledList_DoubleClick()
{
    revealOrOpen(uninstalledList);
}

void Window1::revealOrOpen(FileLister *list)
{
    const QString path = DesignLists::selectedPath(list);
    if (path.isEmpty() || list->isHidden())
        return;
    if (const QString problem = list->selectedRowProblem(); !problem.isEmpty()) {
        dialogs().message(problem);
        return;
    }
    const QString type = Classification::getType(path);
    if (type == QLatin1String("theme") || type == QLatin1String("folder")) {
        FinderScripts::startReveal(path, this, [path](const ScriptResult &result) {
            if (!result.ok)
                dialogs().message(tr("Kestrelbox could not open “%1”: %2")
                                      .arg(QDir::toNativeSeparators(path), result.error));
        });
    } else if (!type.isEmpty()) {
        openInEditor(path, type == QLatin1String("image"));
    }
}

void Window1::UpdateEdit()
{
    // Only the user list's own item is shown afresh; while another list is
    // current, its toolbar, preview and text stay as they are.
    if (m_lists->current() != ListBox2)
        return;
    // Never reloaded over edits that could not be written.
    if (!m_text->writeBack(false))
        return;
    const int row = ListBox2->selectedRow();
    if (row < 0)
        return;
    if (ListBox2->isExpanded(row))
        ListBox2->setExpanded(row, false);
    ListBox2->setSelectedRow(-1);
    ListBox2->setSelectedRow(row);
}
