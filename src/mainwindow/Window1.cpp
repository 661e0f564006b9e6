#include "mainwindow/Window1.h"

#include "app/Globals.h"
#include "app/MenuBar1.h"
#include "designs/DesignDiscovery.h"
#include "designs/FileLister.h"
#include "designs/rules/Classification.h"
#include "find/findWindow.h"
#include "images/ImageReplacement.h"
#include "images/rules/ReplacementRules.h"
#include "mainwindow/AnchoredLayout.h"
#include "mainwindow/BackdropCanvas.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/PreviewSide.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/WindowSplitter.h"
#include "operations/DesignOperations.h"
#include "platform/AfterFirstPaint.h"
#include "platform/Dialogs.h"
#include "platform/FinderScripts.h"
#include "platform/FolderAccess.h"
#include "platform/Pictures.h"
#include "platform/rules/RegularFile.h"
#include "platform/rules/Sentence.h"
#include "prefs/EditorApps.h"
#include "prefs/FileTypes1.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/SpellChecker.h"
#include "textview/TextSession.h"
#include "textview/TextView.h"
#include "update/VersionCheck.h"
#include "update/VersionCheckSocket.h"
#include "update/newVersionWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTimer>

#include <cstdio>

namespace {

constexpr QSize designSize(900, 529);

// Captions sit on the header overlays in a muted grey, ending just short of
// the lists' scroll bars. Sizes are in pixels: the layout is measured in
// pixels, and a point is larger than a pixel on most screens.
QLabel *makeCaption(QWidget *parent, const QString &name, const QString &text, int pixelSize)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x4c, 0x4c, 0x4c));
    label->setPalette(palette);
    return label;
}

FileLister *makeList(QWidget *parent, const QString &name, const QString &heading, const QString &caption)
{
    auto *list = new FileLister(parent);
    list->setObjectName(name);
    list->setHeading(heading);
    list->setAccessibleName(caption);
    return list;
}

BackdropCanvas *makeHeaderOverlay(QWidget *parent, const QString &name)
{
    auto *canvas = new BackdropCanvas(parent);
    canvas->setObjectName(name);
    canvas->setBackdrop(Pictures::listboxHeadercopy());
    return canvas;
}

} // namespace

Window1::Window1(MenuBar1 *menuBar, QWidget *parent)
    : smartWindow(parent)
    , m_menuBar(menuBar)
{
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(tr("Kestrelbox"));
    setMenuBar(m_menuBar);
    buildControls();
    AddMenuHandlers();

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
    // A decode still running would deliver to a window that is gone.
    delete m_preview;
    // Destroying the widgets moves the focus; the text session is gone by then.
    disconnect(EditField1, nullptr, this, nullptr);
    if (Globals::theBox == ListBox1 || Globals::theBox == ListBox2 || Globals::theBox == uninstalledList)
        Globals::theBox = nullptr;
    delete m_layout;
}

void Window1::buildControls()
{
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("content"));
    setCentralWidget(m_content);
    m_layout = new AnchoredLayout(designSize);
    using Edge = AnchoredLayout::Edge;

    GroupBox1 = new QGroupBox(m_content);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    m_layout->add(GroupBox1, QRect(360, 24, 516, 446), Edge::AllEdges);

    Canvas1 = new PreviewCanvas(m_content);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    Canvas1->setAccessibleName(tr("Preview"));
    m_layout->add(Canvas1, QRect(368, 34, 498, 428), Edge::AllEdges);
    m_preview = new PreviewSide(Canvas1, this);
    // The picture's data turned out damaged: the row is an other file now.
    connect(m_preview, &PreviewSide::itemPictureDamaged, this, [this] {
        if (m_pictureList)
            updateToolbarForSelection(m_pictureList);
    });

    ListBox1 = makeList(m_content, QStringLiteral("ListBox1"), tr("Installed designs (browse)"),
        tr("Installed designs (Browse)"));
    m_layout->add(ListBox1, QRect(0, 0, 337, 275), 0);
    Canvas3 = makeHeaderOverlay(m_content, QStringLiteral("Canvas3"));
    m_layout->add(Canvas3, QRect(0, 1, 337, 16), 0);
    StaticText1 = makeCaption(m_content, QStringLiteral("StaticText1"), tr("Installed designs (Browse)"), 11);
    m_layout->add(StaticText1, QRect(134, -2, 186, 19), 0);

    ListBox2 = makeList(m_content, QStringLiteral("ListBox2"), tr("User designs (browse/edit)"),
        tr("User designs (Browse/Edit)"));
    m_layout->add(ListBox2, QRect(0, 285, 337, 217), Edge::Top | Edge::Bottom);
    Canvas4 = makeHeaderOverlay(m_content, QStringLiteral("Canvas4"));
    m_layout->add(Canvas4, QRect(0, 286, 337, 16), Edge::Left);
    StaticText5 = makeCaption(m_content, QStringLiteral("StaticText5"), tr("User designs (Browse/Edit)"), 11);
    m_layout->add(StaticText5, QRect(127, 284, 193, 17), 0);

    WindowSplitter1 = new WindowSplitter(m_content);
    WindowSplitter1->setObjectName(QStringLiteral("WindowSplitter1"));
    WindowSplitter1->setAccessibleName(tr("Divider between the installed and the user designs"));
    m_layout->add(WindowSplitter1, QRect(0, 275, 337, 8), 0);

    Canvas2 = new BackdropCanvas(m_content);
    Canvas2->setObjectName(QStringLiteral("Canvas2"));
    Canvas2->setBackdrop(Pictures::bottomLeopard2());
    m_layout->add(Canvas2, QRect(0, 501, 900, 28), Edge::Left | Edge::Right | Edge::Bottom);

    StaticText3
        = makeCaption(m_content, QStringLiteral("StaticText3"), tr("Actual Image Size: 000 x 000"), 12);
    StaticText3->setAccessibleName(tr("Image size"));
    StaticText3->setVisible(false);
    m_layout->add(StaticText3, QRect(613, 472, 253, 20), Edge::Right | Edge::Bottom);

    uninstalledList = makeList(m_content, QStringLiteral("uninstalledList"),
        tr("Uninstalled designs (browse/edit)"), tr("Uninstalled designs (Browse/Edit)"));
    uninstalledList->setVisible(false);
    m_layout->add(uninstalledList, QRect(0, 0, 337, 502), Edge::Top | Edge::Bottom);
    Canvas5 = makeHeaderOverlay(m_content, QStringLiteral("Canvas5"));
    Canvas5->setVisible(false);
    m_layout->add(Canvas5, QRect(0, 0, 338, 16), Edge::Left);
    StaticText4
        = makeCaption(m_content, QStringLiteral("StaticText4"), tr("Uninstalled designs (Browse/Edit)"), 11);
    StaticText4->setVisible(false);
    m_layout->add(StaticText4, QRect(125, 0, 195, 17), 0);

    Toolbar11 = new Toolbar1(this);
    addToolBar(Qt::TopToolBarArea, Toolbar11);

    EditField1 = new TextView(m_content);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setAccessibleName(tr("Text"));
    EditField1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EditField1->setTabChangesFocus(false);
    m_layout->add(EditField1, QRect(336, 0, 565, 502), Edge::AllEdges);
    m_text = std::make_unique<TextSession>(EditField1);
    connect(EditField1, &QPlainTextEdit::textChanged, this, [this] { m_text->textChanged(); });
    connect(EditField1, &TextView::LostFocus, this, [this] { m_text->writeBack(false); });
    connect(EditField1, &TextView::findNextRequested, this, [this] { searchText(searchState.searchString); });
    m_spellChecker = systemSpellChecker();
    EditField1->setSpellChecker(m_spellChecker.get());
    m_viewSettings = TextViewSettings::load();
    setTextViewSettings(m_viewSettings);
    for (auto signal :
        { &QPlainTextEdit::undoAvailable, &QPlainTextEdit::redoAvailable, &QPlainTextEdit::copyAvailable })
        connect(EditField1, signal, this, &Window1::enableTextItems);

    WindowSplitter1_Open();
    m_operations = std::make_unique<DesignOperations>(static_cast<CommandHost &>(*this));
    connect(Toolbar11, &Toolbar1::Action, this, qOverload<QAction *>(&Window1::Toolbar11_Action));

    for (FileLister *list : { ListBox1, ListBox2, uninstalledList }) {
        connect(list, &FileLister::GotFocus, this, [this, list] { listGotFocus(list); });
        connect(list, &FileLister::Change, this, [this, list] { listChanged(list); });
    }
    connect(ListBox2, &FileLister::DoubleClick, this, &Window1::ListBox2_DoubleClick);
    connect(Canvas1, &PreviewCanvas::DropObject, this, &Window1::Canvas1_DropObject);
    connect(uninstalledList, &FileLister::DoubleClick, this, &Window1::uninstalledList_DoubleClick);
    // Coming back from another application shows the user list's item as it
    // is on disk now; switching between this program's own windows does not.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible())
            Event_Activate();
    });
    m_content->installEventFilter(this);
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

void Window1::WindowSplitter1_Open()
{
    WindowSplitter1->registerControls(ListBox1, ListBox2);
    WindowSplitter1->setMinimumSizes(100, 150);
    connect(WindowSplitter1, &WindowSplitter::SplitterMoved, this, &Window1::WindowSplitter1_SplitterMoved);
}

void Window1::WindowSplitter1_SplitterMoved(int, int)
{
    // The user list's header and caption follow its heading; the layout learns
    // the new positions so a later resize keeps them.
    const QSize size = m_content->size();
    const int top = ListBox2->y();
    m_layout->redesign(ListBox1, ListBox1->geometry(), size);
    m_layout->redesign(WindowSplitter1, WindowSplitter1->geometry(), size);
    m_layout->redesign(ListBox2, ListBox2->geometry(), size);
    m_layout->redesign(StaticText5, StaticText5->geometry().translated(0, top - 1 - StaticText5->y()), size);
    m_layout->redesign(Canvas4, Canvas4->geometry().translated(0, top + 1 - Canvas4->y()), size);
}

void Window1::AddMenuHandlers()
{
    const QList<QMenu *> menus = m_menuBar->findChildren<QMenu *>();
    for (QMenu *menu : menus)
        connect(menu, &QMenu::aboutToShow, this, &Window1::Event_EnableMenuItems);
    connect(
        m_menuBar->item(QStringLiteral("EditCopy")), &QAction::triggered, this, &Window1::_EditCopy_Action);
    connect(m_menuBar->item(QStringLiteral("FileSaveAs")), &QAction::triggered, this,
        [this] { runLater([this](const Selection &given) { m_operations->_FileSaveAs_Action(given); }); });
    connect(m_menuBar->item(QStringLiteral("FileSaveItemAs")), &QAction::triggered, this, [this] {
        runLater([this](const Selection &given) { m_operations->_FileSaveItemAs_Action(given); });
    });
    connect(m_menuBar->item(QStringLiteral("EditSelectAll")), &QAction::triggered, this,
        &Window1::_EditSelectAll_Action);
    connect(
        m_menuBar->item(QStringLiteral("EditFind")), &QAction::triggered, this, &Window1::_EditFind_Action);
    connect(
        m_menuBar->item(QStringLiteral("EditUndo")), &QAction::triggered, this, &Window1::_EditUndo_Action);
    connect(
        m_menuBar->item(QStringLiteral("EditRedo")), &QAction::triggered, this, &Window1::_EditRedo_Action);
    connect(m_menuBar->item(QStringLiteral("EditCut")), &QAction::triggered, this, &Window1::_EditCut_Action);
    connect(m_menuBar->item(QStringLiteral("EditGoToLine")), &QAction::triggered, this,
        &Window1::_EditGoToLine_Action);
    const std::pair<const char *, bool TextViewSettings::*> toggles[] = {
        { "ViewSyntaxColouring", &TextViewSettings::syntaxColouring },
        { "ViewLineNumbers", &TextViewSettings::lineNumbers },
        { "ViewSpellChecking", &TextViewSettings::spellChecking },
    };
    for (const auto &[name, member] : toggles) {
        connect(m_menuBar->item(QString::fromLatin1(name)), &QAction::toggled, this, [this, member](bool on) {
            TextViewSettings settings = m_viewSettings;
            settings.*member = on;
            setTextViewSettings(settings);
        });
    }
    // Paste acts on whichever text control has the focus.
    connect(m_menuBar->item(QStringLiteral("EditPaste")), &QAction::triggered, this, [] {
        if (QWidget *focus = QApplication::focusWidget())
            QMetaObject::invokeMethod(focus, "paste");
    });
}

void Window1::Open()
{
    EditField1->setVisible(false);
    getDesigns();
    setPreview(Pictures::kstlsplash());
    setToolbarStates(ToolbarStates::allDisabled());
    Event_EnableMenuItems();
    startVersionCheck();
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
    const QString name = QFileInfo(currentTextFile()).fileName();
    QString error;
    const QString kept = m_text->writeOrRescue(&error);
    if (!kept.isEmpty()) {
        std::fprintf(stderr, "kestrelbox: your unsaved changes to %s were kept in %s\n", qPrintable(name),
            qPrintable(QDir::toNativeSeparators(kept)));
    } else if (m_text->hasUnsavedEdits()) {
        std::fprintf(stderr, "kestrelbox: your unsaved changes to %s could not be kept: %s\n",
            qPrintable(name), qPrintable(error));
    }
    close();
}

QString Window1::rescueUnsavedText()
{
    if (!m_text->hasUnsavedEdits())
        return {};
    const QString name = QFileInfo(currentTextFile()).fileName();
    QString error;
    const QString kept = m_text->rescue(&error);
    if (kept.isEmpty())
        return tr("Your unsaved changes to “%1” could not be kept (%2).").arg(name, error);
    return tr("Your unsaved changes to “%1” were kept in “%2”.").arg(name, QDir::toNativeSeparators(kept));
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
    ::getDesigns(ListBox1, ListBox2);
}

QString Window1::selectedPath(const FileLister *list)
{
    if (!list || list->selectedRow() < 0)
        return {};
    return list->cellText(list->selectedRow(), 1);
}

Selection Window1::selection() const
{
    Selection current;
    FileLister *list = Globals::theBox;
    if (list != ListBox1 && list != ListBox2 && list != uninstalledList)
        return current;
    // A list the user cannot see is never the one acted on.
    if (list->isHidden() || (isVisible() && !list->isVisible()))
        return current;
    current.list = list;
    current.role = roleOf(list);
    current.row = list->selectedRow();
    if (current.row >= 0) {
        current.rowText = list->cellText(current.row, 0);
        current.path = list->cellText(current.row, 1);
        current.problem = list->selectedRowProblem();
    }
    return current;
}

QString Window1::getType() const
{
    return Classification::getType(selectedPath(Globals::theBox));
}

void Window1::Event_EnableMenuItems()
{
    m_menuBar->resetEnabling();
    const FileLister *current = Globals::theBox;
    const bool hasRow = current && current->selectedRow() >= 0;
    const Classification::MenuStates states
        = Classification::menuAvailability(getType(), hasRow, EditField1->isVisible());
    m_menuBar->item(QStringLiteral("FileSaveAs"))->setEnabled(states.saveAs);
    m_menuBar->item(QStringLiteral("FileSaveItemAs"))->setEnabled(states.saveItemAs);
    m_menuBar->item(QStringLiteral("EditFind"))->setEnabled(states.find);
    m_menuBar->item(QStringLiteral("EditSelectAll"))->setEnabled(states.selectAll);
    enableTextItems();
}

void Window1::enableTextItems()
{
    const bool shown = EditField1->isVisible();
    const bool editable = shown && !EditField1->isReadOnly();
    const QTextDocument *document = EditField1->document();
    m_menuBar->item(QStringLiteral("EditUndo"))->setEnabled(editable && document->isUndoAvailable());
    m_menuBar->item(QStringLiteral("EditRedo"))->setEnabled(editable && document->isRedoAvailable());
    m_menuBar->item(QStringLiteral("EditCut"))
        ->setEnabled(editable && EditField1->textCursor().hasSelection());
    m_menuBar->item(QStringLiteral("EditGoToLine"))->setEnabled(shown);
}

void Window1::setTextViewSettings(const TextViewSettings &settings)
{
    const bool changed = !(settings == m_viewSettings);
    m_viewSettings = settings;
    EditField1->setSyntaxColouring(settings.syntaxColouring);
    EditField1->setLineNumbers(settings.lineNumbers);
    EditField1->setSpellChecking(settings.spellChecking);
    const std::pair<const char *, bool> checks[] = {
        { "ViewSyntaxColouring", settings.syntaxColouring },
        { "ViewLineNumbers", settings.lineNumbers },
        { "ViewSpellChecking", settings.spellChecking },
    };
    for (const auto &[name, on] : checks) {
        QAction *toggle = m_menuBar->item(QString::fromLatin1(name));
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(on);
    }
    // Remembering a toggle is a convenience: a failed write is not worth a message.
    if (changed)
        settings.save();
}

ToolbarStates Window1::toolbarStates() const
{
    ToolbarStates states;
    const QList<QAction *> items = Toolbar11->itemCommands();
    for (int i = 0; i < toolbarItemCount; ++i)
        states.setEnabled(static_cast<ToolbarItem>(i), items.at(i)->isEnabled());
    return states;
}

void Window1::setToolbarStates(const ToolbarStates &states)
{
    const QList<QAction *> items = Toolbar11->itemCommands();
    for (int i = 0; i < toolbarItemCount; ++i)
        items.at(i)->setEnabled(states.isEnabled(static_cast<ToolbarItem>(i)));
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

DesignList Window1::roleOf(const FileLister *list) const
{
    if (list == ListBox1)
        return DesignList::Installed;
    if (list == ListBox2)
        return DesignList::User;
    return DesignList::Uninstalled;
}

void Window1::listGotFocus(FileLister *list)
{
    if (list->isHidden())
        return;
    Globals::theBox = list;
    // Only a view linked to a file it can write back is ever editable: text
    // typed into an unlinked view would go nowhere.
    EditField1->setReadOnly(list == ListBox1 || !m_text->isLinked());
    setToolbarStates(afterFocus(roleOf(list), toolbarStates()));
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
    m_shownPath.insert(list, selectedPath(list));
    const int row = list->selectedRow();
    const bool hasRow = row >= 0;
    const QString rowText = hasRow ? list->cellText(row, 0) : QString();
    const QString path = hasRow ? list->cellText(row, 1) : QString();
    const Classification::ItemKind kind = Classification::classifyRow(hasRow, rowText, path);
    const bool hasThumbnailPng = kind == Classification::ItemKind::DesignFolder
        && RegularFile::isRegular(path + QStringLiteral("/thumbnail.png"));
    setToolbarStates(afterSelection(roleOf(list), kind, rowText, hasThumbnailPng, toolbarStates()));
    if (list == ListBox1)
        ListBox1_Change();
    else if (list == ListBox2)
        ListBox2_Change();
    else
        uninstalledList_Change();
    // Showing a picture may have found it damaged: it is then an other file.
    if (kind == Classification::ItemKind::PictureFile && list->selectedRow() == row
        && Classification::classifyRow(hasRow, rowText, path) != kind)
        updateToolbarForSelection(list);
    Event_EnableMenuItems();
}

int Window1::rowOfPath(const FileLister *list, const QString &path)
{
    for (int row = 0; !path.isEmpty() && row < list->rowCount(); ++row) {
        if (list->cellText(row, 1) == path)
            return row;
    }
    return -1;
}

void Window1::keepLinkedFileShown(FileLister *changed)
{
    // The lists go back to what they showed, without running their handlers
    // again; the toolbar speaks for the linked file's row.
    FileLister *origin = m_linkedList ? m_linkedList.data() : changed;
    {
        const QSignalBlocker blocker(changed);
        changed->setSelectedRow(rowOfPath(changed, m_shownPath.value(changed)));
    }
    {
        const QSignalBlocker blocker(origin);
        origin->setSelectedRow(rowOfPath(origin, currentTextFile()));
    }
    Globals::theBox = origin;
    const int row = origin->selectedRow();
    const bool hasRow = row >= 0;
    const QString rowText = hasRow ? origin->cellText(row, 0) : QString();
    const QString path = hasRow ? origin->cellText(row, 1) : QString();
    const Classification::ItemKind kind = Classification::classifyRow(hasRow, rowText, path);
    setToolbarStates(
        afterSelection(roleOf(origin), kind, rowText, false, afterFocus(roleOf(origin), toolbarStates())));
    Canvas1->setVisible(false);
    EditField1->setVisible(true);
    EditField1->setReadOnly(!m_text->isLinked());
    EditField1->setFocus();
    Event_EnableMenuItems();
}

void Window1::updateToolbarForSelection(FileLister *list)
{
    const int row = list->selectedRow();
    const bool hasRow = row >= 0;
    const QString rowText = hasRow ? list->cellText(row, 0) : QString();
    const QString path = hasRow ? list->cellText(row, 1) : QString();
    const Classification::ItemKind kind = Classification::classifyRow(hasRow, rowText, path);
    const bool hasThumbnailPng = kind == Classification::ItemKind::DesignFolder
        && RegularFile::isRegular(path + QStringLiteral("/thumbnail.png"));
    setToolbarStates(afterSelection(roleOf(list), kind, rowText, hasThumbnailPng, toolbarStates()));
}

void Window1::showPreviewSide()
{
    Canvas1->setVisible(true);
    EditField1->setVisible(false);
}

bool Window1::decodingPicture() const
{
    return m_preview->isDecoding();
}

void Window1::setPreview(const Picture &picture, const QString &message)
{
    m_preview->show(picture, message);
}

bool Window1::showPictureFile(const QString &path, const QString &prefix)
{
    // Only the header is read here: a picture too large to decode, or not a
    // regular file at all, is never handed to a decoder.
    const PictureCheck::Header header = PictureCheck::examine(path);
    if (header.verdict == PictureCheck::Verdict::NotAPicture)
        return false;
    const QString sizeText = QStringLiteral("%1 x %2").arg(header.size.width()).arg(header.size.height());
    StaticText3->setText(prefix + sizeText + linkNote(path));
    if (header.verdict != PictureCheck::Verdict::Picture) {
        setPreview(nullptr, PictureCheck::reason(header));
        return true;
    }
    m_pictureList = Globals::theBox;
    m_preview->showPictureFile(path, header.decodeCost, nullptr, !prefix.isNull());
    return true;
}

void Window1::applyThumbnailChoice(const QString &design)
{
    // A thumbnail that is not a regular file (a FIFO, say) is no thumbnail.
    const QString tiff = design + QStringLiteral("/thumbnail.tiff");
    const QString png = design + QStringLiteral("/thumbnail.png");
    const bool hasTiff = RegularFile::isRegular(tiff);
    if (!hasTiff && !RegularFile::isRegular(png)) {
        setPreview(Pictures::folderLRG());
        return;
    }
    const QString path = hasTiff ? tiff : png;
    const PictureCheck::Header header = PictureCheck::examine(path);
    if (header.verdict == PictureCheck::Verdict::Picture) {
        m_preview->showPictureFile(path, header.decodeCost, hasTiff ? nullptr : Pictures::folderLRG(), false);
    } else if (!hasTiff && header.verdict == PictureCheck::Verdict::NotAPicture) {
        setPreview(Pictures::folderLRG());
    } else {
        setPreview(nullptr, PictureCheck::reason(header));
    }
}

bool Window1::showDesignThumbnail(bool designName, const QFileInfo &item)
{
    if (!designName || !item.isDir())
        return false;
    StaticText3->setText(linkNote(item.filePath()));
    const QString problem = FolderAccess::readProblem(item.filePath());
    if (!problem.isEmpty())
        setPreview(nullptr, problem);
    else
        applyThumbnailChoice(item.filePath());
    return true;
}

QString Window1::linkNote(const QString &path)
{
    const QFileInfo item(path);
    if (!item.isSymLink())
        return {};
    return tr(" (link to %1)").arg(QDir::toNativeSeparators(item.symLinkTarget()));
}

bool Window1::showUnopenable(FileLister *list, const QString &path)
{
    QString reason = list->selectedRowProblem();
    if (reason.isEmpty() && QFileInfo(path).isDir())
        reason = FolderAccess::readProblem(path);
    if (reason.isEmpty())
        return false;
    m_text->writeBack(true);
    showPreviewSide();
    StaticText3->setText(QString());
    setPreview(nullptr, reason);
    return true;
}

void Window1::loadTextFile(const QString &path, bool readOnly, bool linkForEdits)
{
    Canvas1->setVisible(false);
    StaticText3->setText(QString());
    EditField1->setFileName(path);
    m_text->load(path, readOnly, linkForEdits);
    StaticText3->setText(linkNote(path).trimmed());
    EditField1->setVisible(true);
}

void Window1::loadEditableTextFile(FileLister *list, const QString &path)
{
    // With editing off the file is never linked, so nothing can be written.
    const bool allowEdit = prefsDict().allowEdit();
    loadTextFile(path, !allowEdit, allowEdit);
    m_linkedList = currentTextFile().isEmpty() ? nullptr : list;
}

void Window1::ListBox1_Change()
{
    const int row = ListBox1->selectedRow();
    if (row < 0)
        return;
    showPreviewSide();
    const QString rowText = ListBox1->cellText(row, 0);
    const QFileInfo item(ListBox1->cellText(row, 1));
    const bool designName = Classification::hasDesignName(rowText);
    if (showUnopenable(ListBox1, item.filePath()))
        return;
    if (showDesignThumbnail(designName, item))
        return;
    StaticText3->setVisible(true);
    if (!designName && showPictureFile(item.filePath(), tr("Image Size: ")))
        return;
    if (item.exists() && item.isDir()) {
        setPreview(nullptr);
        return;
    }
    if (item.exists()) {
        m_text->writeBack(true);
        loadTextFile(item.filePath(), true, false);
    }
}

void Window1::ListBox2_Change()
{
    const int row = ListBox2->selectedRow();
    if (row < 0) {
        setPreview(Pictures::kstlsplash());
        StaticText3->setVisible(true);
        return;
    }
    showPreviewSide();
    const QString rowText = ListBox2->cellText(row, 0);
    const QFileInfo item(ListBox2->cellText(row, 1));
    const bool designName = Classification::hasDesignName(rowText);
    if (showUnopenable(ListBox2, item.filePath()))
        return;
    if (showDesignThumbnail(designName, item))
        return;
    m_text->writeBack(true);
    EditField1->setVisible(false);
    StaticText3->setVisible(true);
    if (!designName && showPictureFile(item.filePath(), tr("Actual Image Size: ")))
        return;
    if (item.exists() && !item.isDir())
        loadEditableTextFile(ListBox2, item.filePath());
}

void Window1::uninstalledList_Change()
{
    const int row = uninstalledList->selectedRow();
    showPreviewSide();
    const QString rowText = row >= 0 ? uninstalledList->cellText(row, 0) : QString();
    const QFileInfo item(row >= 0 ? uninstalledList->cellText(row, 1) : QString());
    const bool designName = Classification::hasDesignName(rowText);
    if (row >= 0 && showUnopenable(uninstalledList, item.filePath()))
        return;
    if (!designName && row >= 0 && item.isDir()) {
        setPreview(Pictures::folderLRG());
        StaticText3->setText(QString());
        return;
    }
    m_text->writeBack(true);
    EditField1->setVisible(false);
    StaticText3->setVisible(true);
    if (row < 0)
        return;
    if (!designName && showPictureFile(item.filePath(), tr("Actual Image Size: ")))
        return;
    if (designName && showPictureFile(item.filePath() + QStringLiteral("/thumbnail.png"), tr("Image Size: ")))
        return;
    if (item.exists() && !item.isDir())
        loadEditableTextFile(uninstalledList, item.filePath());
    else if (!item.exists())
        setPreview(nullptr); // a link to itself, say: nothing of the row before stays either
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
    const QString path = selectedPath(list);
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
    if (Globals::theBox != ListBox2)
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

void Window1::askToSelectAnImage()
{
    dialogs().beep();
    dialogs().message(tr("Please select an image to replace."));
    Canvas1->repaint();
}

void Window1::replaceImage(const Selection &selection)
{
    if (!selection.hasRow()) {
        if (selection.hasList())
            askToSelectAnImage();
        return;
    }
    const QFileInfo old(selection.path);
    if (!old.exists() || old.isDir())
        return;
    const QString chosen = dialogs().chooseFile({ tr("Select a replacement image"),
        FileTypes1::nameFiltersFor(FileTypes1::pImage), QString(), false });
    if (chosen.isEmpty())
        return;
    replaceImageWith(selection, chosen);
}

void Window1::Canvas1_DropObject(const QList<QUrl> &urls)
{
    const Selection target = selection();
    if (target.list != ListBox2)
        return;
    QString dropped;
    for (const QUrl &url : urls) {
        if (url.isLocalFile()) {
            dropped = url.toLocalFile();
            break;
        }
    }
    if (dropped.isEmpty())
        return;
    if (!target.hasRow()) {
        askToSelectAnImage();
        return;
    }
    if (!target.problem.isEmpty()) {
        dialogs().message(target.problem);
        return;
    }
    const QFileInfo old(target.path);
    if (!old.exists() || old.isDir() || !FileTypes1::admits(FileTypes1::pImage, dropped))
        return;
    replaceImageWith(target, dropped);
}

void Window1::replaceImageWith(const Selection &picture, const QString &newFile)
{
    const QString oldPath = picture.path;
    const std::optional<ImageReplacement::PictureFile> oldPicture = ImageReplacement::inspect(oldPath);
    if (!oldPicture)
        return;
    const std::optional<ImageReplacement::PictureFile> newPicture = ImageReplacement::inspect(newFile);
    if (!newPicture)
        return;

    ImageReplacement::Mode mode = ImageReplacement::Mode::AsItIs;
    if (ReplacementRules::needsSizeQuestion(oldPicture->size, newPicture->size)) {
        const ReplacementRules::SizeQuestion question
            = ReplacementRules::sizeQuestion(oldPicture->size, newPicture->size);
        // Escape replaces without resizing; closing the window changes nothing.
        const AlertButton answer
            = dialogs().question({ AlertIcon::Caution, question.message, question.explanation,
                question.resize, question.dontResize, question.cancel, AlertButton::Alternate });
        if (answer == AlertButton::Alternate)
            return;
        if (answer == AlertButton::Action)
            mode = ImageReplacement::Mode::Resized;
    }

    const ImageReplacement::Outcome outcome = ImageReplacement::replaceWithProgress(oldPath, newFile, mode);
    const qsizetype slash = oldPath.lastIndexOf(QLatin1Char('/'));
    const QString name = oldPath.mid(slash + 1);
    if (outcome.cancelled)
        return;
    if (!outcome.replaced) {
        dialogs().message(
            tr("“%1” could not be replaced: %2 Nothing was changed.").arg(name, asSentence(outcome.error)));
        return;
    }
    // The folder is listed afresh, so its row shows the backup too, and the
    // picture is selected again and shown as it now is.
    updateReplacement(picture.list, oldPath.left(slash), name);
}

void Window1::updateReplacement(const QString &folder, const QString &name)
{
    updateReplacement(Globals::theBox, folder, name);
}

void Window1::updateReplacement(FileLister *list, const QString &folder, const QString &name)
{
    if (!list)
        return;
    int start = 0;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (list->cellText(row, 1) == folder) {
            list->setExpanded(row, false);
            list->setExpanded(row, true);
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

void Window1::searchText(const QString &s)
{
    showSearchOutcome(::searchText(EditField1->text(), s, searchState));
}

QString Window1::searchedText() const
{
    return EditField1->text();
}

void Window1::showSearchOutcome(const SearchOutcome &outcome)
{
    if (!outcome.found) {
        dialogs().beep();
        return;
    }
    EditField1->setFocus();
    QTextCursor cursor = EditField1->textCursor();
    cursor.setPosition(outcome.selectionStart);
    cursor.setPosition(outcome.selectionStart + outcome.selectionLength, QTextCursor::KeepAnchor);
    EditField1->setTextCursor(cursor);
    // The line before the match's line becomes the first visible line.
    const QTextBlock block = EditField1->document()->findBlockByNumber(std::max(0, outcome.scrollLine));
    EditField1->verticalScrollBar()->setValue(block.isValid() ? block.firstLineNumber() : 0);
}

bool Window1::viewAcceptsReplacing() const
{
    return EditField1->isVisible() && !EditField1->isReadOnly();
}

bool Window1::replaceViewText(const QString &text)
{
    if (!viewAcceptsReplacing())
        return false;
    // One step the user can undo, not a new document.
    EditField1->replaceText(text);
    return true;
}

bool Window1::_EditCopy_Action()
{
    const QString path = selectedPath(Globals::theBox);
    if (!path.isEmpty()) {
        const PictureCheck::Decoded picture = PictureCheck::decode(path, QSize());
        if (!picture.image.isNull())
            QGuiApplication::clipboard()->setImage(picture.image);
    }
    if (EditField1->hasFocus())
        EditField1->copy();
    return false;
}

bool Window1::_EditSelectAll_Action()
{
    if (EditField1->isVisible())
        EditField1->selectAll();
    return false;
}

bool Window1::_EditUndo_Action()
{
    if (EditField1->isVisible() && !EditField1->isReadOnly())
        EditField1->undo();
    return true;
}

bool Window1::_EditRedo_Action()
{
    if (EditField1->isVisible() && !EditField1->isReadOnly())
        EditField1->redo();
    return true;
}

bool Window1::_EditCut_Action()
{
    if (EditField1->isVisible() && !EditField1->isReadOnly())
        EditField1->cut();
    return true;
}

bool Window1::_EditGoToLine_Action()
{
    if (!EditField1->isVisible())
        return true;
    NumberRequest request;
    request.title = tr("Go to Line");
    request.prompt = tr("Line number (1 to %1):").arg(EditField1->blockCount());
    request.value = EditField1->currentLine();
    request.minimum = 1;
    request.maximum = EditField1->blockCount();
    if (const std::optional<int> line = dialogs().askNumber(request)) {
        EditField1->goToLine(*line);
        EditField1->setFocus();
    }
    return true;
}

bool Window1::_EditFind_Action()
{
    // A closed find window is on its way out; each opening starts afresh.
    if (!m_findWindow || !m_findWindow->isVisible())
        m_findWindow = new findWindow(static_cast<FindTarget &>(*this), this);
    m_findWindow->show();
    m_findWindow->raise();
    m_findWindow->activateWindow();
    return false;
}

void Window1::Toolbar11_Action(QAction *item)
{
    if (!item)
        return;
    // A space is a widget in the toolbar; its name is the widget's.
    QString name = item->objectName();
    if (const QWidget *widget = Toolbar11->widgetForAction(item); widget && name.isEmpty())
        name = widget->objectName();
    runLater([this, name](const Selection &given) { m_operations->Toolbar11_Action(name, given); });
}

void Window1::runLater(const std::function<void(const Selection &)> &command)
{
    // The command acts on what the user saw when giving it. It runs after
    // the click has been answered, so an assistive tool that pressed the
    // button or chose the menu item is not held waiting while a question of
    // the command is open.
    const Selection given = selection();
    QMetaObject::invokeMethod(
        this, [command, given] { command(given); }, Qt::QueuedConnection);
}

void Window1::Toolbar11_Action(const QString &itemName)
{
    m_operations->Toolbar11_Action(itemName, selection());
}

void Window1::_FileSaveAs_Action()
{
    m_operations->_FileSaveAs_Action(selection());
}

void Window1::_FileSaveItemAs_Action()
{
    m_operations->_FileSaveItemAs_Action(selection());
}

bool Window1::writeBackText(bool detach)
{
    // Dropping the link asks about edits that cannot be written.
    return detach ? m_text->release() : m_text->writeBack(false);
}

void Window1::emptyTextView()
{
    if (m_text->release())
        EditField1->clear();
}

bool Window1::hasUnsavedEdits() const
{
    return m_text->hasUnsavedEdits();
}

std::optional<QByteArray> Window1::shownBytes() const
{
    return m_text->shownBytes();
}

void Window1::showSplash()
{
    setPreview(Pictures::kstlsplash());
    showPreviewSide();
    Canvas1->repaint();
}

void Window1::clearShownItem()
{
    emptyTextView();
    showSplash();
}

bool Window1::isUninstalledListShown() const
{
    return !uninstalledList->isHidden();
}

void Window1::setCoveredListsShown(bool shown)
{
    // The uninstalled list lies over the other two; they are hidden under it,
    // not just covered, so they can take neither the focus nor a selection.
    for (QWidget *widget : std::initializer_list<QWidget *> {
             ListBox1, Canvas3, StaticText1, ListBox2, Canvas4, StaticText5, WindowSplitter1 })
        widget->setVisible(shown);
    for (QWidget *widget : std::initializer_list<QWidget *> { uninstalledList, Canvas5, StaticText4 })
        widget->setVisible(!shown);
}

void Window1::showUninstalledList(const QString &folder)
{
    showSplash();
    prevBox = Globals::theBox == ListBox1 || Globals::theBox == ListBox2 ? Globals::theBox : nullptr;
    selRow = prevBox ? prevBox->selectedRow() : -1;
    uninstalledList->removeAllRows();
    fillUninstalledList(uninstalledList, folder);
    uninstalledList->setHeading(QFileInfo(folder).fileName() + tr(" (browse/edit)"));
    setCoveredListsShown(false);
    // The list is current even where the window has no focus to give.
    Globals::theBox = uninstalledList;
    uninstalledList->setFocus();
    // Nothing is selected in the new list: the item commands wait for a row.
    ToolbarStates states = afterSelection(DesignList::Uninstalled, Classification::ItemKind::NoRow, QString(),
        false, afterFocus(DesignList::Uninstalled, toolbarStates()));
    states.DoOtherButtons();
    setToolbarStates(states);
    Event_EnableMenuItems();
}

void Window1::closeUninstalledList()
{
    {
        const QSignalBlocker quiet(uninstalledList);
        uninstalledList->setSelectedRow(-1);
    }
    ListBox1->setSelectedRow(-1);
    ListBox2->setSelectedRow(-1);
    setCoveredListsShown(true);
    FileLister *back = prevBox;
    Globals::theBox = back;
    if (!back) {
        setToolbarStates(ToolbarStates::allDisabled());
        showSplash();
        Event_EnableMenuItems();
        return;
    }
    back->setFocus();
    Globals::theBox = back;
    // The toolbar speaks for the list the user is back in, row or none.
    setToolbarStates(afterFocus(roleOf(back), toolbarStates()));
    back->setSelectedRow(selRow);
    if (back->selectedRow() < 0) {
        updateToolbarForSelection(back);
        DoOtherButtons();
        showSplash();
    }
    Event_EnableMenuItems();
}

void Window1::showRenamed(const Selection &renamed)
{
    FileLister *list = renamed.list;
    if (!list)
        return;
    if (list == ListBox2 && Globals::theBox == ListBox2) {
        UpdateEdit();
    } else {
        list->setSelectedRow(-1);
        list->setSelectedRow(renamed.row);
    }
    list->viewport()->update();
}
