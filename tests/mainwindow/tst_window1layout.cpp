#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "app/App.h"
#include "app/Globals.h"
#include "mainwindow/MenuBar1.h"
#include "designs/FileLister.h"
#include "mainwindow/BackdropCanvas.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/Window1.h"
#include "mainwindow/WindowSplitter.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

// The main window as the program opens it: what it shows at first, where its
// controls sit and how they follow a resize, the splitter between the two
// lists, which toolbar and menu items each selection leaves enabled, how list
// rows are painted, and what assistive technology is told about the controls.
class Window1LayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void opensShowingTheDesignsAndTheSplash();
    void captionsSitOnTheirLists_data();
    void captionsSitOnTheirLists();
    void toolbarItemsInOrder_data();
    void toolbarItemsInOrder();
    void flexibleSpacePushesSandvoxToTheEnd();

    void opensAtTheDesignSize();
    void controlsFollowTheirEdges_data();
    void controlsFollowTheirEdges();
    void contentCannotShrinkBelowTheMinimum();

    void splitterSharesTheHeight_data();
    void splitterSharesTheHeight();
    void draggingTheSplitter();
    void splitterPositionSurvivesResizing();

    void toolbarFollowsTheUserList();
    void installedListOnlyOffersDuplicate_data();
    void installedListOnlyOffersDuplicate();
    void menuItemsFollowTheSelection_data();
    void menuItemsFollowTheSelection();

    void rowsArePaintedByTheList_data();
    void rowsArePaintedByTheList();

    void controlsHaveAccessibleNames_data();
    void controlsHaveAccessibleNames();
    void toolbarButtonsTellTheirPurpose_data();
    void toolbarButtonsTellTheirPurpose();

    void screenshotShowsTheSplash();

private:
    QWidget *content() const { return m_window->centralWidget(); }
    QWidget *control(const QString &name) const { return m_window->findChild<QWidget *>(name); }
    FileLister *list(const QString &name) const { return m_window->findChild<FileLister *>(name); }

    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
};

void Window1LayoutTest::initTestCase()
{
    QDir(Paths::applicationsFolder()).removeRecursively();
    QDir(Paths::userDesignsFolder()).removeRecursively();

    for (const char *name : { "Zephyr.svxDesign", "aurora.svxDesign", "Meadow.svxDesign" })
        QVERIFY(QFileInfo::exists(TestFiles::makeDesign(MainWindowFixture::installedDesigns(), name)));
    QVERIFY(TestFiles::write(
        MainWindowFixture::installedDesigns() + "/Read Me.txt", "Designs shipped with Sandvox.\n"));
    QVERIFY(QDir().mkpath(MainWindowFixture::installedDesigns() + "/Extras"));

    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 60, 40));
    for (const char *name : { "Beta.svxDesign", "alpha.svxDesign" }) {
        const QString design = TestFiles::makeDesign(Paths::userDesignsFolder(), name);
        QVERIFY(picture.save(design + "/logo.png"));
        QVERIFY(QDir().mkpath(design + "/images"));
        QVERIFY(TestFiles::write(design + "/images/stripe.css", "p { margin: 0; }\n"));
    }
    QVERIFY(TestFiles::write(Paths::userDesignsFolder() + "/notes.txt", "not a design\n"));
    QVERIFY(QDir().mkpath(Paths::userDesignsFolder() + "/Backups"));
}

void Window1LayoutTest::init()
{
    m_dialogs.clear();
    prefsDict() = PrefsDictionary();
    QDir(Paths::preferencesFolder()).removeRecursively();
    Globals::theBox = nullptr;
    QVERIFY(m_window.open(m_dialogs, MainWindowFixture::Wait::Exposed));
    // Sandvox is where it is expected, so nothing asks for it; the editor
    // applications may be reported missing, which is all a dialog may say.
    for (const ScriptedDialogs::Shown &shown : m_window.shownAtStart()) {
        QVERIFY2(
            shown.kind != ScriptedDialogs::Kind::Alert && shown.kind != ScriptedDialogs::Kind::ChooseFile,
            qPrintable(shown.message));
    }
}

void Window1LayoutTest::cleanup()
{
    m_window.close();
}

void Window1LayoutTest::opensShowingTheDesignsAndTheSplash()
{
    Window1 *w = m_window.window();
    QCOMPARE(w->windowTitle(), QString("Kestrelbox"));
    QCOMPARE(MainWindowFixture::rowNames(w->ListBox1),
        QStringList({ "aurora.svxDesign", "Meadow.svxDesign", "Zephyr.svxDesign" }));
    QCOMPARE(MainWindowFixture::rowNames(w->ListBox2), QStringList({ "alpha.svxDesign", "Beta.svxDesign" }));
    QCOMPARE(w->ListBox2->cellText(0, 1), Paths::userDesignsFolder() + "/alpha.svxDesign");
    QCOMPARE(w->ListBox1->selectedRow(), -1);
    QCOMPARE(w->ListBox2->selectedRow(), -1);
    QVERIFY(w->ListBox1->selectedItems().isEmpty());
    QVERIFY(w->ListBox2->selectedItems().isEmpty());
    // Only the platform's activation focus may have made a list current.
    QCOMPARE(Globals::theBox, qobject_cast<FileLister *>(QApplication::focusWidget()));

    QVERIFY(w->Canvas1->isVisible());
    QVERIFY(!w->EditField1->isVisible());
    QVERIFY(!w->StaticText3->isVisible());
    QVERIFY(!w->uninstalledList->isVisible());
    QVERIFY(!w->Canvas5->isVisible());
    QVERIFY(!w->StaticText4->isVisible());
    for (QWidget *shown : QList<QWidget *> { w->GroupBox1, w->ListBox1, w->Canvas3, w->StaticText1,
             w->ListBox2, w->Canvas4, w->StaticText5, w->WindowSplitter1, w->Canvas2, w->Toolbar11 })
        QVERIFY2(shown->isVisible(), qPrintable(shown->objectName()));
    QVERIFY(w->Canvas1->picture());
    QCOMPARE(w->Canvas1->picture(), Pictures::kstlsplash());
    QVERIFY(!w->Canvas1->picture()->isNull());

    QCOMPARE(m_window.enabledToolbarButtons(), QStringList({ "Colors", "Designs", "Sandvox" }));
    for (QAction *item : w->Toolbar11->itemCommands())
        QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));

    QVERIFY(w->Timer1->isSingleShot());
    QCOMPARE(w->Timer1->interval(), 10);
    QVERIFY(m_window.unansweredAtStart().isEmpty());
    QVERIFY(m_dialogs.unanswered().isEmpty());
}

void Window1LayoutTest::captionsSitOnTheirLists_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QString>("heading");
    QTest::newRow("installed") << "StaticText1"
                               << "Installed designs (Browse)"
                               << "ListBox1"
                               << "Installed designs (browse)";
    QTest::newRow("user") << "StaticText5"
                          << "User designs (Browse/Edit)"
                          << "ListBox2"
                          << "User designs (browse/edit)";
    QTest::newRow("uninstalled") << "StaticText4"
                                 << "Uninstalled designs (Browse/Edit)"
                                 << "uninstalledList"
                                 << "Uninstalled designs (browse/edit)";
}

void Window1LayoutTest::captionsSitOnTheirLists()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, listName);
    QFETCH(QString, heading);
    auto *label = qobject_cast<QLabel *>(control(caption));
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QVERIFY(label->alignment() & Qt::AlignRight);
    // Every caption ends at the same place, just short of the scroll bar.
    QCOMPARE(label->geometry().left() + label->geometry().width(), 320);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x4c, 0x4c, 0x4c));
    QVERIFY(list(listName));
    QCOMPARE(list(listName)->heading(), heading);
}

void Window1LayoutTest::toolbarItemsInOrder_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("helpTag");
    QTest::addColumn<QString>("iconFile"); // empty for the spaces
    QTest::addColumn<bool>("flexible");

    int position = 0;
    const auto button
        = [&position](const char *name, const char *caption, const char *helpTag, const char *icon) {
              QTest::newRow(name) << position++ << name << caption << helpTag << icon << false;
          };
    const auto space = [&position](const char *name, bool flexible) {
        QTest::newRow(name) << position++ << name << QString() << QString() << QString() << flexible;
    };
    button("Duplicate", "Duplicate", "Duplicate design", "add.png");
    space("ToolItem4", false);
    button("Reveal", "Reveal", "Reveal design in Finder", "accept.png");
    button("Rename", "Rename", "Rename selected item", "edit.png");
    button("Delete", "Delete", "Delete selected item", "remove.png");
    space("ToolItem3", false);
    button("EditText", "Edit Text", "Edit text file", "edit_page.png");
    button("EditImage", "Edit Image", "Edit image", "zoom.png");
    button("Replace", "Replace", "Replace selected image", "new.png");
    space("ToolItem5", false);
    button("Colors", "Colors", "Open color picker", "chart.png_32x32.png");
    button("Designs", "Designs", "Open folder of designs", "folder.png");
    space("ToolItem1", true);
    button("Sandvox", "Sandvox", "Open Sandvox", "star.png");
}

void Window1LayoutTest::toolbarItemsInOrder()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, helpTag);
    QFETCH(QString, iconFile);
    QFETCH(bool, flexible);

    Toolbar1 *toolbar = m_window->Toolbar11;
    const QList<QAction *> items = toolbar->actions();
    QCOMPARE(items.size(), 14);
    QAction *item = items.at(position);
    QWidget *widget = toolbar->widgetForAction(item);
    QVERIFY(widget);
    QVERIFY(widget->isVisible());

    if (iconFile.isEmpty()) {
        QVERIFY2(!qobject_cast<QToolButton *>(widget), "a space is not a button");
        QCOMPARE(widget->objectName(), name);
        if (flexible) {
            QCOMPARE(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        } else {
            QVERIFY(widget->minimumWidth() > 0);
            QCOMPARE(widget->minimumWidth(), widget->maximumWidth());
        }
        return;
    }

    QCOMPARE(item->objectName(), name);
    QCOMPARE(toolbar->item(name), item);
    QCOMPARE(toolbar->item(name.toLower()), item);
    QCOMPARE(item->text(), caption);
    QCOMPARE(item->toolTip(), helpTag);
    auto *toolButton = qobject_cast<QToolButton *>(widget);
    QVERIFY(toolButton);
    QCOMPARE(toolButton->text(), caption);
    QCOMPARE(toolButton->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

    // The button shows the picture made from its own file.
    const QImage expected
        = QImage(Paths::resource(iconFile)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY2(!expected.isNull(), qPrintable(iconFile));
    QVERIFY(!item->icon().isNull());
    const QList<QSize> sizes = item->icon().availableSizes();
    QCOMPARE(sizes.size(), 1);
    QCOMPARE(sizes.first(), expected.size());
    QCOMPARE(
        item->icon().pixmap(sizes.first()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
        expected);
}

void Window1LayoutTest::flexibleSpacePushesSandvoxToTheEnd()
{
    Toolbar1 *toolbar = m_window->Toolbar11;
    QList<int> gaps;
    for (const int width : { 857, 900, 1200 }) {
        QVERIFY(m_window.resizeContent(QSize(width, 529)));
        // Even at the smallest width no button is pushed into an overflow menu.
        for (QAction *action : toolbar->actions())
            QVERIFY2(toolbar->widgetForAction(action)->isVisible(), qPrintable(action->objectName()));
        const QRect designs = toolbar->widgetForAction(toolbar->Designs)->geometry();
        const QRect sandvoxButton = toolbar->widgetForAction(toolbar->Sandvox)->geometry();
        // Only the toolbar's own margin lies beyond the last button.
        const int beyond = toolbar->width() - (sandvoxButton.left() + sandvoxButton.width());
        QVERIFY2(beyond >= 0 && beyond <= 16, qPrintable(QString::number(beyond)));
        gaps << sandvoxButton.left() - (designs.left() + designs.width());
    }
    QVERIFY(gaps.first() > 0);
    // All the width the window gains goes into the space before Sandvox.
    QCOMPARE(gaps.at(1) - gaps.at(0), 43);
    QCOMPARE(gaps.at(2) - gaps.at(1), 300);
}

void Window1LayoutTest::opensAtTheDesignSize()
{
    QCOMPARE(content()->size(), QSize(900, 529));
    QCOMPARE(m_window->maximumSize(), QSize(32000, 32000));
}

void Window1LayoutTest::controlsFollowTheirEdges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<QRect>("resized"); // 200 wider and 100 taller

    QTest::newRow("GroupBox1 follows all edges")
        << "GroupBox1" << QRect(360, 24, 516, 446) << QRect(360, 24, 716, 546);
    QTest::newRow("Canvas1 follows all edges")
        << "Canvas1" << QRect(368, 34, 498, 428) << QRect(368, 34, 698, 528);
    QTest::newRow("ListBox1 stays") << "ListBox1" << QRect(0, 0, 337, 275) << QRect(0, 0, 337, 275);
    QTest::newRow("Canvas3 stays") << "Canvas3" << QRect(0, 1, 337, 16) << QRect(0, 1, 337, 16);
    QTest::newRow("StaticText1 stays") << "StaticText1" << QRect(134, -2, 186, 19) << QRect(134, -2, 186, 19);
    QTest::newRow("ListBox2 grows taller")
        << "ListBox2" << QRect(0, 285, 337, 217) << QRect(0, 285, 337, 317);
    QTest::newRow("Canvas4 stays") << "Canvas4" << QRect(0, 286, 337, 16) << QRect(0, 286, 337, 16);
    QTest::newRow("StaticText5 stays")
        << "StaticText5" << QRect(127, 284, 193, 17) << QRect(127, 284, 193, 17);
    QTest::newRow("WindowSplitter1 stays")
        << "WindowSplitter1" << QRect(0, 275, 337, 8) << QRect(0, 275, 337, 8);
    QTest::newRow("Canvas2 stays at the bottom and stretches")
        << "Canvas2" << QRect(0, 501, 900, 28) << QRect(0, 601, 1100, 28);
    QTest::newRow("StaticText3 follows the lower right corner")
        << "StaticText3" << QRect(613, 472, 253, 20) << QRect(813, 572, 253, 20);
    QTest::newRow("uninstalledList grows taller")
        << "uninstalledList" << QRect(0, 0, 337, 502) << QRect(0, 0, 337, 602);
    QTest::newRow("Canvas5 stays") << "Canvas5" << QRect(0, 0, 338, 16) << QRect(0, 0, 338, 16);
    QTest::newRow("StaticText4 stays") << "StaticText4" << QRect(125, 0, 195, 17) << QRect(125, 0, 195, 17);
    QTest::newRow("EditField1 follows all edges")
        << "EditField1" << QRect(336, 0, 565, 502) << QRect(336, 0, 765, 602);
}

void Window1LayoutTest::controlsFollowTheirEdges()
{
    QFETCH(QString, name);
    QFETCH(QRect, designed);
    QFETCH(QRect, resized);
    QWidget *widget = control(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), content());

    QVERIFY(m_window.resizeContent(QSize(900, 529)));
    QCOMPARE(widget->geometry(), designed);
    QVERIFY(m_window.resizeContent(QSize(1100, 629)));
    QCOMPARE(widget->geometry(), resized);
    // Back to the design size, every control is where it was designed.
    QVERIFY(m_window.resizeContent(QSize(900, 529)));
    QCOMPARE(widget->geometry(), designed);
}

void Window1LayoutTest::contentCannotShrinkBelowTheMinimum()
{
    m_window->resize(100, 100);
    QVERIFY(QTest::qWaitFor([&] { return content()->width() < 900; }));
    QCOMPARE(content()->size(), QSize(857, 400));
    // The preview and the size label keep their distances at the smallest size.
    QCOMPARE(m_window->Canvas1->geometry(), QRect(368, 34, 455, 299));
    QCOMPARE(m_window->StaticText3->geometry(), QRect(570, 343, 253, 20));
    // The user list keeps its 150 pixels: the bar moves up to leave them.
    QCOMPARE(m_window->ListBox2->geometry(), QRect(0, 223, 337, 150));
    QCOMPARE(m_window->WindowSplitter1->geometry(), QRect(0, 213, 337, 8));
}

void Window1LayoutTest::splitterSharesTheHeight_data()
{
    QTest::addColumn<int>("requestedTop");
    QTest::addColumn<int>("installedHeight");
    QTest::addColumn<int>("userTop");

    // The bar is 8 high with 2 pixels between it and the user list, whose
    // bottom stays at 502.
    QTest::newRow("up as far as it goes") << -1000 << 100 << 110;
    QTest::newRow("to the upper limit") << 100 << 100 << 110;
    QTest::newRow("between the limits") << 200 << 200 << 210;
    QTest::newRow("to the lower limit") << 342 << 342 << 352;
    QTest::newRow("down as far as it goes") << 10000 << 342 << 352;
}

void Window1LayoutTest::splitterSharesTheHeight()
{
    QFETCH(int, requestedTop);
    QFETCH(int, installedHeight);
    QFETCH(int, userTop);
    Window1 *w = m_window.window();
    const QRect installedHeader = w->Canvas3->geometry();
    const QRect installedCaption = w->StaticText1->geometry();

    w->WindowSplitter1->moveBarTo(requestedTop);

    QCOMPARE(w->ListBox1->geometry(), QRect(0, 0, 337, installedHeight));
    QCOMPARE(w->WindowSplitter1->geometry(), QRect(0, installedHeight, 337, 8));
    QCOMPARE(w->ListBox2->geometry(), QRect(0, userTop, 337, 502 - userTop));
    QVERIFY(w->ListBox1->height() >= 100);
    QVERIFY(w->ListBox2->height() >= 150);
    // The user list's header and caption stay on its heading; the installed
    // list's stay where they are.
    QCOMPARE(w->Canvas4->geometry(), QRect(0, userTop + 1, 337, 16));
    QCOMPARE(w->StaticText5->geometry(), QRect(127, userTop - 1, 193, 17));
    QCOMPARE(w->Canvas3->geometry(), installedHeader);
    QCOMPARE(w->StaticText1->geometry(), installedCaption);
}

void Window1LayoutTest::draggingTheSplitter()
{
    Window1 *w = m_window.window();
    WindowSplitter *bar = w->WindowSplitter1;
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, 4));
    QTest::mouseMove(bar, QPoint(100, 4 - 60));
    QCOMPARE(w->ListBox1->height(), 215);
    QCOMPARE(w->ListBox2->geometry(), QRect(0, 225, 337, 277));
    QCOMPARE(w->Canvas4->y(), 226);
    QCOMPARE(w->StaticText5->y(), 224);
    // Dragging on past the limit stops the bar there.
    QTest::mouseMove(bar, QPoint(100, -400));
    QCOMPARE(w->ListBox1->height(), 100);
    QCOMPARE(w->Canvas4->y(), w->ListBox2->y() + 1);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(100, -400));
    // Moving the mouse without the button does not move the bar.
    QTest::mouseMove(bar, QPoint(100, 200));
    QCOMPARE(w->ListBox1->height(), 100);
}

void Window1LayoutTest::splitterPositionSurvivesResizing()
{
    Window1 *w = m_window.window();
    w->WindowSplitter1->moveBarTo(180);
    QCOMPARE(w->ListBox2->y(), 190);

    QVERIFY(m_window.resizeContent(QSize(1100, 629)));
    QCOMPARE(w->ListBox1->geometry(), QRect(0, 0, 337, 180));
    QCOMPARE(w->WindowSplitter1->geometry(), QRect(0, 180, 337, 8));
    QCOMPARE(w->ListBox2->geometry(), QRect(0, 190, 337, 412));
    QCOMPARE(w->Canvas4->geometry(), QRect(0, 191, 337, 16));
    QCOMPARE(w->StaticText5->geometry(), QRect(127, 189, 193, 17));

    // Moved while the window is large, the bar keeps its place when the
    // window returns to its design size, and the user list still ends at
    // the bottom bar.
    w->WindowSplitter1->moveBarTo(300);
    QCOMPARE(w->ListBox2->geometry(), QRect(0, 310, 337, 292));
    QVERIFY(m_window.resizeContent(QSize(900, 529)));
    QCOMPARE(w->ListBox1->geometry(), QRect(0, 0, 337, 300));
    QCOMPARE(w->ListBox2->geometry(), QRect(0, 310, 337, 192));
    QCOMPARE(w->Canvas4->y(), 311);
    QCOMPARE(w->StaticText5->y(), 309);
    QCOMPARE(w->Canvas2->geometry(), QRect(0, 501, 900, 28));

    // The lower limit is measured from where the user list ends now.
    w->WindowSplitter1->moveBarTo(10000);
    QCOMPARE(w->ListBox2->geometry(), QRect(0, 352, 337, 150));
}

void Window1LayoutTest::toolbarFollowsTheUserList()
{
    const QStringList always { "Colors", "Designs", "Sandvox" };
    Window1 *w = m_window.window();
    FileLister *user = w->ListBox2;

    QVERIFY(m_window.focusList(user));
    QCOMPARE(m_window.enabledToolbarButtons(), always);

    QVERIFY(m_window.select(user, "alpha.svxDesign", MainWindowFixture::Focus::Leave));
    QCOMPARE(m_window.enabledToolbarButtons(),
        QStringList({ "Duplicate", "Reveal", "Rename", "Delete" }) + always);

    QVERIFY(m_window.select(user, "alpha.svxDesign/main.css", MainWindowFixture::Focus::Leave));
    QVERIFY(w->EditField1->isVisible());
    QCOMPARE(
        m_window.enabledToolbarButtons(), QStringList({ "Reveal", "Rename", "Delete", "EditText" }) + always);

    QVERIFY(m_window.select(user, "alpha.svxDesign/logo.png", MainWindowFixture::Focus::Leave));
    QVERIFY(w->Canvas1->isVisible());
    QVERIFY(!w->EditField1->isVisible());
    QCOMPARE(m_window.enabledToolbarButtons(),
        QStringList({ "Reveal", "Rename", "Delete", "EditImage", "Replace" }) + always);

    QVERIFY(m_window.select(user, "Beta.svxDesign", MainWindowFixture::Focus::Leave));
    QCOMPARE(m_window.enabledToolbarButtons(),
        QStringList({ "Duplicate", "Reveal", "Rename", "Delete" }) + always);

    user->setSelectedRow(-1);
    QCOMPARE(m_window.enabledToolbarButtons(), always);
    // What the window shows agrees with what it reports.
    QCOMPARE(w->toolbarStates(), ToolbarStates::allDisabled());
}

void Window1LayoutTest::installedListOnlyOffersDuplicate_data()
{
    QTest::addColumn<QString>("userItem");
    QTest::addColumn<bool>("duplicateBefore");
    QTest::newRow("after a user design") << "Beta.svxDesign" << true;
    QTest::newRow("after a style sheet") << "Beta.svxDesign/main.css" << false;
    QTest::newRow("after a picture") << "Beta.svxDesign/logo.png" << false;
}

void Window1LayoutTest::installedListOnlyOffersDuplicate()
{
    QFETCH(QString, userItem);
    QFETCH(bool, duplicateBefore);
    const QStringList always { "Colors", "Designs", "Sandvox" };
    Window1 *w = m_window.window();

    QVERIFY(m_window.focusList(w->ListBox2));
    QVERIFY(m_window.select(w->ListBox2, userItem, MainWindowFixture::Focus::Leave));
    QCOMPARE(w->Toolbar11->Duplicate->isEnabled(), duplicateBefore);

    // Taking the focus turns off everything but Duplicate, which stays as it was.
    QVERIFY(m_window.focusList(w->ListBox1));
    QCOMPARE(m_window.enabledToolbarButtons(),
        (duplicateBefore ? QStringList { "Duplicate" } : QStringList()) + always);

    QVERIFY(m_window.select(w->ListBox1, "Meadow.svxDesign", MainWindowFixture::Focus::Leave));
    QCOMPARE(m_window.enabledToolbarButtons(), QStringList({ "Duplicate" }) + always);
    QVERIFY(m_window.select(w->ListBox1, "Meadow.svxDesign/Info.plist", MainWindowFixture::Focus::Leave));
    QCOMPARE(m_window.enabledToolbarButtons(), always);
    QVERIFY(m_window.select(w->ListBox1, "aurora.svxDesign", MainWindowFixture::Focus::Leave));
    QCOMPARE(m_window.enabledToolbarButtons(), QStringList({ "Duplicate" }) + always);
    w->ListBox1->setSelectedRow(-1);
    QCOMPARE(m_window.enabledToolbarButtons(), always);
}

void Window1LayoutTest::menuItemsFollowTheSelection_data()
{
    QTest::addColumn<QString>("listName"); // empty: no list has had the focus
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<bool>("saveItemAs");
    QTest::addColumn<bool>("findAndSelectAll");

    QTest::newRow("nothing selected") << QString() << QString() << false << false << false;
    QTest::newRow("selected in a list that never had the focus")
        << QString() << "alpha.svxDesign" << false << false << false;
    QTest::newRow("user list, no row") << "ListBox2" << QString() << false << false << false;
    QTest::newRow("user design") << "ListBox2"
                                 << "alpha.svxDesign" << true << true << false;
    QTest::newRow("style sheet shown as text") << "ListBox2"
                                               << "alpha.svxDesign/main.css" << false << true << true;
    QTest::newRow("picture") << "ListBox2"
                             << "alpha.svxDesign/logo.png" << false << true << false;
    QTest::newRow("folder in a design") << "ListBox2"
                                        << "alpha.svxDesign/images" << false << true << false;
    QTest::newRow("installed design") << "ListBox1"
                                      << "Zephyr.svxDesign" << true << true << false;
    QTest::newRow("installed property list shown as text")
        << "ListBox1"
        << "Zephyr.svxDesign/Info.plist" << false << true << true;
}

void Window1LayoutTest::menuItemsFollowTheSelection()
{
    QFETCH(QString, listName);
    QFETCH(QString, item);
    QFETCH(bool, saveAs);
    QFETCH(bool, saveItemAs);
    QFETCH(bool, findAndSelectAll);
    Window1 *w = m_window.window();
    MenuBar1 *menus = w->menus();

    if (listName.isEmpty()) {
        // As between opening and the first focus: activating the window may
        // already have focused a list.
        Globals::theBox = nullptr;
    } else {
        QVERIFY(m_window.focusList(list(listName)));
    }
    if (!item.isEmpty())
        QVERIFY(m_window.select(
            listName.isEmpty() ? w->ListBox2 : list(listName), item, MainWindowFixture::Focus::Leave));
    QCOMPARE(w->EditField1->isVisible(), findAndSelectAll);

    const QList<std::pair<QString, bool>> expected { { "FileSaveAs", saveAs },
        { "FileSaveItemAs", saveItemAs }, { "EditFind", findAndSelectAll },
        { "EditSelectAll", findAndSelectAll }, { "EditCopy", false }, { "EditPaste", true } };
    // Whatever the items were left at, opening a menu decides afresh.
    for (const auto &[name, enabled] : expected)
        menus->item(name)->setEnabled(!enabled);
    QMenu *editMenu = menus->findChild<QMenu *>("EditMenu");
    QVERIFY(editMenu);
    Q_EMIT editMenu->aboutToShow();
    for (const auto &[name, enabled] : expected)
        QVERIFY2(menus->item(name)->isEnabled() == enabled, qPrintable(name));

    // Calling the handler directly gives the same answer.
    for (const auto &[name, enabled] : expected)
        menus->item(name)->setEnabled(!enabled);
    w->Event_EnableMenuItems();
    for (const auto &[name, enabled] : expected)
        QVERIFY2(menus->item(name)->isEnabled() == enabled, qPrintable(name));
}

void Window1LayoutTest::rowsArePaintedByTheList_data()
{
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("unselected");
    QTest::addColumn<bool>("focused");

    QTest::newRow("installed, focused") << "ListBox1"
                                        << "Meadow.svxDesign"
                                        << "Zephyr.svxDesign" << true;
    QTest::newRow("user, focused") << "ListBox2"
                                   << "alpha.svxDesign"
                                   << "Beta.svxDesign" << true;
    QTest::newRow("user, focus elsewhere") << "ListBox2"
                                           << "Beta.svxDesign"
                                           << "alpha.svxDesign" << false;
}

void Window1LayoutTest::rowsArePaintedByTheList()
{
    QFETCH(QString, listName);
    QFETCH(QString, selected);
    QFETCH(QString, unselected);
    QFETCH(bool, focused);
    FileLister *lister = list(listName);
    QVERIFY(lister);
    FileLister *other = lister == m_window->ListBox1 ? m_window->ListBox2 : m_window->ListBox1;
    QVERIFY(m_window.focusList(focused ? lister : other));
    QVERIFY(m_window.select(lister, selected, MainWindowFixture::Focus::Leave));

    const QImage image = lister->viewport()->grab().toImage();
    QCOMPARE(image.size(), lister->viewport()->size());
    const QRect selectedRect
        = lister->visualItemRect(lister->itemAtRow(MainWindowFixture::rowNamed(lister, selected)));
    const QRect unselectedRect
        = lister->visualItemRect(lister->itemAtRow(MainWindowFixture::rowNamed(lister, unselected)));
    QCOMPARE(selectedRect.height(), FileLister::rowHeight);
    // Sample at the right end of each row, clear of the name and its picture.
    const int x = image.width() - 3;
    QVERIFY(x > selectedRect.left() + 150);

    const QColor highlight = lister->style()->standardPalette().color(QPalette::Active, QPalette::Highlight);
    for (int y = 0; y < selectedRect.height(); ++y) {
        const QColor expected
            = y == 0 ? QColor(153, 163, 176) : selectionGradientColour(y, selectedRect.height());
        const QColor seen = image.pixelColor(x, selectedRect.top() + y);
        const bool close = std::abs(seen.red() - expected.red()) <= 1
            && std::abs(seen.green() - expected.green()) <= 1 && std::abs(seen.blue() - expected.blue()) <= 1;
        QVERIFY2(close,
            qPrintable(QString("line %1 of the selected row is %2, not %3 (the platform's highlight is %4)")
                           .arg(y)
                           .arg(seen.name(), expected.name(), highlight.name())));
    }
    // Light at the top, darker at the bottom.
    QVERIFY(image.pixelColor(x, selectedRect.top() + 1).lightness()
        > image.pixelColor(x, selectedRect.bottom()).lightness());
    for (const int y : { unselectedRect.top(), unselectedRect.center().y(), unselectedRect.bottom() })
        QCOMPARE(image.pixelColor(x, y), QColor(214, 221, 229));
}

void Window1LayoutTest::controlsHaveAccessibleNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName"); // empty: any name will do, but there must be one

    QTest::newRow("installed list") << "ListBox1"
                                    << "Installed designs (Browse)";
    QTest::newRow("user list") << "ListBox2"
                               << "User designs (Browse/Edit)";
    QTest::newRow("uninstalled list") << "uninstalledList"
                                      << "Uninstalled designs (Browse/Edit)";
    QTest::newRow("preview") << "Canvas1"
                             << "Preview";
    QTest::newRow("text view") << "EditField1" << QString();
    QTest::newRow("image size label") << "StaticText3" << QString();
    QTest::newRow("splitter") << "WindowSplitter1" << QString();
    QTest::newRow("toolbar") << "Toolbar11" << QString();
}

void Window1LayoutTest::controlsHaveAccessibleNames()
{
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    QWidget *widget = control(name);
    QVERIFY(widget);
    // The image size label is empty while a design is shown; it still has a name.
    m_window->StaticText3->setText(QString());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    const QString told = accessible->text(QAccessible::Name);
    if (accessibleName.isEmpty())
        QVERIFY2(!told.trimmed().isEmpty(), qPrintable(name));
    else
        QCOMPARE(told, accessibleName);
}

void Window1LayoutTest::toolbarButtonsTellTheirPurpose_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("helpTag");
    QTest::newRow("Duplicate") << "Duplicate"
                               << "Duplicate"
                               << "Duplicate design";
    QTest::newRow("Reveal") << "Reveal"
                            << "Reveal"
                            << "Reveal design in Finder";
    QTest::newRow("Rename") << "Rename"
                            << "Rename"
                            << "Rename selected item";
    QTest::newRow("Delete") << "Delete"
                            << "Delete"
                            << "Delete selected item";
    QTest::newRow("EditText") << "EditText"
                              << "Edit Text"
                              << "Edit text file";
    QTest::newRow("EditImage") << "EditImage"
                               << "Edit Image"
                               << "Edit image";
    QTest::newRow("Replace") << "Replace"
                             << "Replace"
                             << "Replace selected image";
    QTest::newRow("Colors") << "Colors"
                            << "Colors"
                            << "Open color picker";
    QTest::newRow("Designs") << "Designs"
                             << "Designs"
                             << "Open folder of designs";
    QTest::newRow("Sandvox") << "Sandvox"
                             << "Sandvox"
                             << "Open Sandvox";
}

void Window1LayoutTest::toolbarButtonsTellTheirPurpose()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, helpTag);
    Toolbar1 *toolbar = m_window->Toolbar11;
    QAction *item = toolbar->item(name);
    QVERIFY(item);
    auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(item));
    QVERIFY(button);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), caption);
    QCOMPARE(accessible->text(QAccessible::Description), helpTag);
    // A disabled button says so.
    QCOMPARE(accessible->state().disabled, !item->isEnabled());
}

void Window1LayoutTest::screenshotShowsTheSplash()
{
    Window1 *w = m_window.window();
    const QString folder = qEnvironmentVariableIsSet("KESTRELBOX_SCREENSHOT_DIR")
        ? qEnvironmentVariable("KESTRELBOX_SCREENSHOT_DIR")
        : QDir::tempPath();
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/window-offscreen.png";
    QFile::remove(file);
    QVERIFY(w->grab().save(file));

    const QImage shot(file);
    QVERIFY(!shot.isNull());
    QCOMPARE(shot.size(), w->size() * w->devicePixelRatio());

    // The splash is drawn centred in the preview, on black.
    const QImage splash = *Pictures::kstlsplash();
    const QRect preview(w->Canvas1->mapTo(w, QPoint(0, 0)), w->Canvas1->size());
    const QPoint centre = preview.center();
    const QColor expected = splash.pixelColor(splash.width() / 2, splash.height() / 2);
    const QColor seen = shot.pixelColor(centre);
    QVERIFY2(std::abs(seen.red() - expected.red()) <= 8 && std::abs(seen.green() - expected.green()) <= 8
            && std::abs(seen.blue() - expected.blue()) <= 8,
        qPrintable(QString("preview centre %1, splash centre %2").arg(seen.name(), expected.name())));
    QVERIFY(preview.width() > splash.width());
    QCOMPARE(shot.pixelColor(preview.topLeft() + QPoint(2, 2)), QColor(Qt::black));
    int lit = 0;
    for (int y = preview.top(); y <= preview.bottom(); y += 4) {
        for (int x = preview.left(); x <= preview.right(); x += 4)
            lit += qGray(shot.pixel(x, y)) > 128 ? 1 : 0;
    }
    QVERIFY2(lit > 50, "the splash's lettering is missing from the preview");
}

QTEST_MAIN(Window1LayoutTest)

#include "tst_window1layout.moc"
