/*
 * Drives the main window through selections in its three design lists and checks the toolbar and
 * menu items that result. Sample designs are written once in initTestCase; init then opens a new
 * window through MainWindowFixture, and cleanup closes it. Selections are made through the
 * fixture, which reports enabled buttons in toolbar order; the tests compare that list with the
 * selection-dependent buttons followed by the three that are always on. Layout checks read the
 * toolbar's actions by position together with the widgets made for them, and the menu checks fire
 * the Edit menu's aboutToShow signal and also call the enabling handler directly.
 */
#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "app/Globals.h"
#include "designs/FileLister.h"
#include "designs/rules/ToolbarStates.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolButton>

// The main window's toolbar, item by item, and which toolbar and menu items
// each selection in each list leaves enabled.
class Window1CommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void toolbarItemsInOrder_data();
    void toolbarItemsInOrder();
    void flexibleSpacePushesSandvoxToTheEnd();
    void toolbarButtonsTellTheirPurpose_data();
    void toolbarButtonsTellTheirPurpose();

    void toolbarFollowsTheUserList();
    void uninstalledListFollowsTheKindOfRow_data();
    void uninstalledListFollowsTheKindOfRow();
    void installedListOnlyOffersDuplicate_data();
    void installedListOnlyOffersDuplicate();
    void menuItemsFollowTheSelection_data();
    void menuItemsFollowTheSelection();

private:
    // Scripted dialog answers, handed to the fixture each time a window opens.
    ScriptedDialogs m_dialogs;
    // A single fixture is reused by every test function; each one opens a new window and closes it
    // afterwards.
    MainWindowFixture m_window;
};

void Window1CommandsTest::initTestCase()
{
    // Runs once. If it fails, Qt Test skips every test function in the class.
    QVERIFY(SampleDesigns::makeWindowDesigns());
}

void Window1CommandsTest::init()
{
    // Each test needs an exposed window that asked no questions while opening.
    QVERIFY(m_window.openAfresh(m_dialogs, MainWindowFixture::Wait::Exposed));
    QCOMPARE(m_window.questionsAtStart(), QStringList());
}

void Window1CommandsTest::cleanup()
{
    m_window.close();
}

void Window1CommandsTest::toolbarItemsInOrder_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("helpTag");
    QTest::addColumn<QString>("iconFile"); // empty for the spaces
    QTest::addColumn<bool>("flexible");

    // position is captured by reference, so each helper call takes the next index. The calls run
    // from 0 to 13, giving 10 buttons and 4 spaces.
    int position = 0;
    // Button rows are never flexible.
    const auto button
        = [&position](const char *name, const char *caption, const char *helpTag, const char *icon) {
              QTest::newRow(name) << position++ << name << caption << helpTag << icon << false;
          };
    // Spaces carry no caption, help tag or icon. An empty icon column is what tells the test body
    // that a row is a space.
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
    // This is the only flexible space, and it sits just before the last button.
    space("ToolItem1", true);
    button("Sandvox", "Sandvox", "Open Sandvox", "star.png");
}

void Window1CommandsTest::toolbarItemsInOrder()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, helpTag);
    QFETCH(QString, iconFile);
    QFETCH(bool, flexible);

    Toolbar1 *toolbar = m_window->Toolbar11;
    const QList<QAction *> items = toolbar->actions();
    // There must be exactly 14 actions in all, so an extra or missing item fails every row.
    QCOMPARE(items.size(), 14);
    QAction *item = items.at(position);
    // Every item, space or button, must have a visible widget on the toolbar.
    QWidget *widget = toolbar->widgetForAction(item);
    QVERIFY(widget);
    QVERIFY(widget->isVisible());

    // Spaces are identified through their widget's objectName, because their actions have no text.
    if (iconFile.isEmpty()) {
        QVERIFY2(!qobject_cast<QToolButton *>(widget), "a space is not a button");
        QCOMPARE(widget->objectName(), name);
        if (flexible) {
            // A flexible space grows horizontally. A fixed space has a positive width whose
            // minimum equals its maximum.
            QCOMPARE(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        } else {
            QVERIFY(widget->minimumWidth() > 0);
            QCOMPARE(widget->minimumWidth(), widget->maximumWidth());
        }
        return;
    }

    QCOMPARE(item->objectName(), name);
    // Lookup by name must also accept the lowercase form, so that both "EditText" and "edittext"
    // find the same action.
    QCOMPARE(toolbar->item(name), item);
    QCOMPARE(toolbar->item(name.toLower()), item);
    QCOMPARE(item->text(), caption);
    QCOMPARE(item->toolTip(), helpTag);
    auto *toolButton = qobject_cast<QToolButton *>(widget);
    QVERIFY(toolButton);
    QCOMPARE(toolButton->text(), caption);
    // Captions are drawn under the icon.
    QCOMPARE(toolButton->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);

    // The button shows the picture made from its own file.
    const QImage expected
        = QImage(Paths::resource(iconFile)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY2(!expected.isNull(), qPrintable(iconFile));
    QVERIFY(!item->icon().isNull());
    const QList<QSize> sizes = item->icon().availableSizes();
    // The icon must hold exactly one size, equal to that of the file, and its pixmap at that size
    // must match the file pixel for pixel.
    QCOMPARE(sizes.size(), 1);
    QCOMPARE(sizes.first(), expected.size());
    QCOMPARE(
        item->icon().pixmap(sizes.first()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
        expected);
}

void Window1CommandsTest::flexibleSpacePushesSandvoxToTheEnd()
{
    Toolbar1 *toolbar = m_window->Toolbar11;
    QList<int> gaps;
    // 857 is the narrowest width tried, and at that width everything must still fit.
    for (const int width : { 857, 900, 1200 }) {
        // Only the width changes; the height stays at 529.
        QVERIFY(m_window.resizeContent(QSize(width, 529)));
        // Even at the smallest width no button is pushed into an overflow menu.
        for (QAction *action : toolbar->actions())
            QVERIFY2(toolbar->widgetForAction(action)->isVisible(), qPrintable(action->objectName()));
        const QRect designs = toolbar->widgetForAction(toolbar->Designs)->geometry();
        const QRect sandvoxButton = toolbar->widgetForAction(toolbar->Sandvox)->geometry();
        // Only the toolbar's own margin lies beyond the last button.
        const int beyond = toolbar->width() - (sandvoxButton.left() + sandvoxButton.width());
        // beyond must be from 0 to 16 pixels.
        QVERIFY2(beyond >= 0 && beyond <= 16, qPrintable(QString::number(beyond)));
        // The gap is the number of pixels between the right edge of the Designs button and the
        // left edge of the last button.
        gaps << sandvoxButton.left() - (designs.left() + designs.width());
    }
    // The flexible space never collapses to nothing, even at the narrowest width.
    QVERIFY(gaps.first() > 0);
    // All the width the window gains goes into the space before Sandvox.
    QCOMPARE(gaps.at(1) - gaps.at(0), 43);
    QCOMPARE(gaps.at(2) - gaps.at(1), 300);
}

void Window1CommandsTest::toolbarButtonsTellTheirPurpose_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("helpTag");
    // These are the same captions and help tags that toolbarItemsInOrder checks, read here through
    // the accessibility interface instead.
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

void Window1CommandsTest::toolbarButtonsTellTheirPurpose()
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
    // Assistive technology must see a button whose name is the caption and whose description is
    // the help tag.
    QCOMPARE(accessible->role(), QAccessible::Button);
    QCOMPARE(accessible->text(QAccessible::Name), caption);
    QCOMPARE(accessible->text(QAccessible::Description), helpTag);
    // A disabled button says so.
    QCOMPARE(accessible->state().disabled, !item->isEnabled());
}

void Window1CommandsTest::toolbarFollowsTheUserList()
{
    // The three buttons that are always enabled come last in toolbar order, so the tests append
    // them after the ones a selection turns on.
    const QStringList always { "Colors", "Designs", "Sandvox" };
    Window1 *w = m_window.window();
    FileLister *user = w->ListBox2;

    // Giving the list the focus with no row selected turns on nothing beyond the three.
    QVERIFY(m_window.focusList(user));
    QCOMPARE(m_window.enabledToolbarButtons(), always);

    // A design row turns on the four commands that act on a row, Duplicate among them.
    QVERIFY(m_window.select(user, "alpha.svxDesign", MainWindowFixture::Focus::Leave));
    QCOMPARE(m_window.enabledToolbarButtons(),
        QStringList({ "Duplicate", "Reveal", "Rename", "Delete" }) + always);

    // A style sheet turns Duplicate off and Edit Text on, and it is shown in the text view.
    QVERIFY(m_window.select(user, "alpha.svxDesign/main.css", MainWindowFixture::Focus::Leave));
    QVERIFY(w->EditField1->isVisible());
    QCOMPARE(
        m_window.enabledToolbarButtons(), QStringList({ "Reveal", "Rename", "Delete", "EditText" }) + always);

    // A picture turns on Edit Image and Replace instead, and the preview replaces the text view.
    QVERIFY(m_window.select(user, "alpha.svxDesign/logo.png", MainWindowFixture::Focus::Leave));
    QVERIFY(w->Canvas1->isVisible());
    QVERIFY(!w->EditField1->isVisible());
    QCOMPARE(m_window.enabledToolbarButtons(),
        QStringList({ "Reveal", "Rename", "Delete", "EditImage", "Replace" }) + always);

    // Returning to a design row drops the file-kind buttons, so Edit Image and Replace do not stay
    // on.
    QVERIFY(m_window.select(user, "Beta.svxDesign", MainWindowFixture::Focus::Leave));
    QCOMPARE(m_window.enabledToolbarButtons(),
        QStringList({ "Duplicate", "Reveal", "Rename", "Delete" }) + always);

    // Clearing the selection leaves only the three buttons that are always on.
    user->setSelectedRow(-1);
    QCOMPARE(m_window.enabledToolbarButtons(), always);
    // What the window shows agrees with what it reports.
    QCOMPARE(w->toolbarStates(), ToolbarStates::allDisabled());
}

// The uninstalled list's table: the four commands on the row follow whether
// there is a row at all; Edit Text, Edit Image and Replace follow its kind,
// and a design without thumbnail.png leaves them as the row before set them.
void Window1CommandsTest::uninstalledListFollowsTheKindOfRow_data()
{
    QTest::addColumn<QString>("before"); // selected first, to show what is left as it was
    QTest::addColumn<QString>("item"); // empty: no row
    QTest::addColumn<QStringList>("enabled"); // besides Colors, Designs and Sandvox

    // The four commands that follow whether a row is selected at all.
    const QStringList four { "Duplicate", "Reveal", "Rename", "Delete" };
    const QString picture = "Lantern.svxDesign/logo.png";
    const QString styleSheet = "Lantern.svxDesign/main.css";
    // After a picture, Lantern.svxDesign, which holds thumbnail.png, turns Edit Image and Replace
    // off. Plain.svxDesign leaves them on, as the next row shows.
    QTest::newRow("design holding thumbnail.png") << picture << "Lantern.svxDesign" << four;
    QTest::newRow("design without thumbnail.png, after a picture")
        << picture << "Plain.svxDesign" << four + QStringList { "EditImage", "Replace" };
    QTest::newRow("design without thumbnail.png, after a style sheet")
        << styleSheet << "Plain.svxDesign" << four + QStringList { "EditText" };
    // A folder inside a design counts as neither a picture nor text, so only the four commands are
    // on.
    QTest::newRow("folder in a design") << picture << "Lantern.svxDesign/images" << four;
    QTest::newRow("picture") << styleSheet << picture << four + QStringList { "EditImage", "Replace" };
    QTest::newRow("style sheet") << picture << styleSheet << four + QStringList { "EditText" };
    // With no row the four commands go off, while the kind-based buttons keep what the previous
    // selection set.
    QTest::newRow("no row, after a picture")
        << picture << QString() << QStringList { "EditImage", "Replace" };
    QTest::newRow("no row, after a style sheet") << styleSheet << QString() << QStringList { "EditText" };
}

void Window1CommandsTest::uninstalledListFollowsTheKindOfRow()
{
    QFETCH(QString, before);
    QFETCH(QString, item);
    QFETCH(QStringList, enabled);
    // The uninstalled designs are built under Downloads in the home folder. It is cleared first,
    // so each row starts without the files of the row before.
    const QString folder = QDir::homePath() + "/Downloads";
    QDir(folder).removeRecursively();
    // Lantern gets a 60x40 thumbnail, a 40x30 logo and an images folder; Plain gets nothing added
    // here.
    const QString lantern = TestFiles::makeDesign(folder, "Lantern.svxDesign");
    QVERIFY(TestFiles::writePicture(lantern + "/thumbnail.png", { 60, 40 }));
    QVERIFY(TestFiles::writePicture(lantern + "/logo.png", { 40, 30 }));
    QVERIFY(QDir().mkpath(lantern + "/images"));
    TestFiles::makeDesign(folder, "Plain.svxDesign");

    Window1 *w = m_window.window();
    QVERIFY(m_window.focusList(w->ListBox2));
    QVERIFY(m_window.openUninstalled(folder));
    // before is selected first, so the buttons it sets on show whether the item below leaves them
    // as they were.
    QVERIFY(m_window.select(w->uninstalledList, before));
    // An empty item means the selection is cleared instead of a row being selected.
    if (item.isEmpty())
        w->uninstalledList->setSelectedRow(-1);
    else
        QVERIFY(m_window.select(w->uninstalledList, item));
    const QStringList always { "Colors", "Designs", "Sandvox" };
    QCOMPARE(m_window.enabledToolbarButtons(), enabled + always);
}

void Window1CommandsTest::installedListOnlyOffersDuplicate_data()
{
    QTest::addColumn<QString>("userItem");
    QTest::addColumn<bool>("duplicateBefore");
    // Duplicate starts enabled only after a design row, not after a file inside one.
    QTest::newRow("after a user design") << "Beta.svxDesign" << true;
    QTest::newRow("after a style sheet") << "Beta.svxDesign/main.css" << false;
    QTest::newRow("after a picture") << "Beta.svxDesign/logo.png" << false;
}

void Window1CommandsTest::installedListOnlyOffersDuplicate()
{
    QFETCH(QString, userItem);
    QFETCH(bool, duplicateBefore);
    const QStringList always { "Colors", "Designs", "Sandvox" };
    Window1 *w = m_window.window();

    QVERIFY(m_window.focusList(w->ListBox2));
    QVERIFY(m_window.select(w->ListBox2, userItem, MainWindowFixture::Focus::Leave));
    // Checks the starting state, before the installed list takes the focus.
    QCOMPARE(w->Toolbar11->Duplicate->isEnabled(), duplicateBefore);

    // Taking the focus turns off everything but Duplicate, which stays as it was.
    QVERIFY(m_window.focusList(w->ListBox1));
    // After Beta.svxDesign this expects Duplicate plus the three. After main.css or logo.png it
    // expects only the three.
    QCOMPARE(m_window.enabledToolbarButtons(),
        (duplicateBefore ? QStringList { "Duplicate" } : QStringList()) + always);

    // An installed design offers Duplicate. A file inside one, such as Info.plist, offers nothing
    // beyond the three.
    QVERIFY(m_window.select(w->ListBox1, "Meadow.svxDesign", MainWindowFixture::Focus::Leave));
    QCOMPARE(m_window.enabledToolbarButtons(), QStringList({ "Duplicate" }) + always);
    QVERIFY(m_window.select(w->ListBox1, "Meadow.svxDesign/Info.plist", MainWindowFixture::Focus::Leave));
    QCOMPARE(m_window.enabledToolbarButtons(), always);
    QVERIFY(m_window.select(w->ListBox1, "aurora.svxDesign", MainWindowFixture::Focus::Leave));
    QCOMPARE(m_window.enabledToolbarButtons(), QStringList({ "Duplicate" }) + always);
    w->ListBox1->setSelectedRow(-1);
    QCOMPARE(m_window.enabledToolbarButtons(), always);
}

void Window1CommandsTest::menuItemsFollowTheSelection_data()
{
    QTest::addColumn<QString>("listName"); // empty: no list has had the focus
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<bool>("saveItemAs");
    QTest::addColumn<bool>("findAndSelectAll");
    QTest::addColumn<bool>("exportDesign"); // a design or an item inside one

    // Until a list has had the focus, every selection-dependent item stays off, even with a row
    // selected in the user list.
    QTest::newRow("nothing selected") << QString() << QString() << false << false << false << false;
    QTest::newRow("selected in a list that never had the focus")
        << QString() << "alpha.svxDesign" << false << false << false << false;
    QTest::newRow("user list, no row") << "ListBox2" << QString() << false << false << false << false;
    // A design enables both save items but not Find or Select All, because no text is shown.
    QTest::newRow("user design") << "ListBox2"
                                 << "alpha.svxDesign" << true << true << false << true;
    // Text in the view turns on Find and Select All; Save As stays off for a file.
    QTest::newRow("style sheet shown as text") << "ListBox2"
                                               << "alpha.svxDesign/main.css" << false << true << true << true;
    QTest::newRow("picture") << "ListBox2"
                             << "alpha.svxDesign/logo.png" << false << true << false << true;
    QTest::newRow("folder in a design") << "ListBox2"
                                        << "alpha.svxDesign/images" << false << true << false << true;
    QTest::newRow("installed design") << "ListBox1"
                                      << "Zephyr.svxDesign" << true << true << false << true;
    QTest::newRow("installed property list shown as text")
        << "ListBox1"
        << "Zephyr.svxDesign/Info.plist" << false << true << true << true;
}

void Window1CommandsTest::menuItemsFollowTheSelection()
{
    QFETCH(QString, listName);
    QFETCH(QString, item);
    QFETCH(bool, saveAs);
    QFETCH(bool, saveItemAs);
    QFETCH(bool, findAndSelectAll);
    QFETCH(bool, exportDesign);
    Window1 *w = m_window.window();
    MenuBar1 *menus = w->menus();

    // Either the selection happens with no list recorded as focused, or the named list is focused
    // first.
    if (listName.isEmpty()) {
        // As between opening and the first focus: activating the window may
        // already have focused a list.
        Globals::theBox = nullptr;
    } else {
        QVERIFY(m_window.focusList(m_window.list(listName)));
    }
    // When no list is named, the row is selected in the user list without focusing it.
    if (!item.isEmpty())
        QVERIFY(m_window.select(listName.isEmpty() ? w->ListBox2 : m_window.list(listName), item,
            MainWindowFixture::Focus::Leave));
    // Find and Select All are expected on exactly when the text view is visible.
    QCOMPARE(w->EditField1->isVisible(), findAndSelectAll);

    // Some entries are the same in every row: Copy and Install are always off, while Paste and
    // Install Design are always on.
    const QList<std::pair<QString, bool>> expected { { "FileSaveAs", saveAs },
        { "FileSaveItemAs", saveItemAs }, { "EditFind", findAndSelectAll },
        { "EditSelectAll", findAndSelectAll }, { "EditCopy", false }, { "EditPaste", true },
        { "FileExportDesign", exportDesign }, { "FileInstall", false }, { "FileInstallDesign", true } };
    // Whatever the items were left at, opening a menu decides afresh.
    for (const auto &[name, enabled] : expected)
        menus->item(name)->setEnabled(!enabled);
    // The Edit menu is found by object name. Its signal is emitted without showing the menu.
    QMenu *editMenu = menus->findChild<QMenu *>("EditMenu");
    QVERIFY(editMenu);
    // Every item was first set to the opposite of its expected state, so each check below passes
    // only if the handler set that item.
    Q_EMIT editMenu->aboutToShow();
    for (const auto &[name, enabled] : expected)
        QVERIFY2(menus->item(name)->isEnabled() == enabled, qPrintable(name));

    // Calling the handler directly gives the same answer.
    for (const auto &[name, enabled] : expected)
        menus->item(name)->setEnabled(!enabled);
    // The items are inverted again before the handler is called directly, so this check is
    // independent of the first one.
    w->Event_EnableMenuItems();
    for (const auto &[name, enabled] : expected)
        QVERIFY2(menus->item(name)->isEnabled() == enabled, qPrintable(name));
}

// QTEST_MAIN builds the application and runs each private slot in order, calling init and cleanup
// around every test function.
QTEST_MAIN(Window1CommandsTest)

#include "tst_window1commands.moc"
