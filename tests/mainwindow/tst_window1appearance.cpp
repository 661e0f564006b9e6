/*
 * Checks, with Qt Test, the main window as it first opens, the splash it draws, its row painting
 * and its accessible names. Sample designs are written once in initTestCase; after that, every
 * test function gets its own window from MainWindowFixture in init and loses it in cleanup, so no
 * state passes from one test to the next. The data-driven tests pair a _data function, which adds
 * rows with QTest::newRow, with a body that reads each column through QFETCH by the same name and
 * type.
 */
#include "ListRowColours.h"
#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "app/Globals.h"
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
#include <QTest>
#include <QTimer>

// What the main window shows when it opens, how list rows are painted, and
// what assistive technology is told about its controls.
class Window1AppearanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void opensShowingTheDesignsAndTheSplash();
    void screenshotShowsTheSplash();

    void rowsArePaintedByTheList_data();
    void rowsArePaintedByTheList();

    void controlsHaveAccessibleNames_data();
    void controlsHaveAccessibleNames();

private:
    // Scripted answers for dialogs. They are handed to the fixture on every open and checked
    // afterwards for dialogs left unanswered.
    ScriptedDialogs m_dialogs;
    // A single fixture serves every test function; init opens a window in it and cleanup closes
    // that window.
    MainWindowFixture m_window;
};

void Window1AppearanceTest::initTestCase()
{
    // Runs once before the first test. If this check fails, Qt Test skips every test function in
    // the class.
    QVERIFY(SampleDesigns::makeWindowDesigns());
}

void Window1AppearanceTest::init()
{
    // A window must open and reach the exposed state before each test. The grabs and isVisible
    // checks below depend on a window that is actually on screen.
    QVERIFY(m_window.openAfresh(m_dialogs, MainWindowFixture::Wait::Exposed));
    QCOMPARE(m_window.questionsAtStart(), QStringList());
}

void Window1AppearanceTest::cleanup()
{
    // Closing after every test makes the next init start from a newly opened window.
    m_window.close();
}

void Window1AppearanceTest::opensShowingTheDesignsAndTheSplash()
{
    Window1 *w = m_window.window();
    QCOMPARE(w->windowTitle(), QString("Kestrelbox"));
    // The expected order sorts names without regard to case. A plain character order would put
    // "Meadow" and "Zephyr" before "aurora", because 'M' and 'Z' come before 'a'.
    QCOMPARE(MainWindowFixture::rowNames(w->ListBox1),
        QStringList({ "aurora.svxDesign", "Meadow.svxDesign", "Zephyr.svxDesign" }));
    QCOMPARE(MainWindowFixture::rowNames(w->ListBox2), QStringList({ "alpha.svxDesign", "Beta.svxDesign" }));
    // Column 1 of a row holds the full path, which is the user designs folder, a slash and the
    // row's name.
    QCOMPARE(w->ListBox2->cellText(0, 1), Paths::userDesignsFolder() + "/alpha.svxDesign");
    // A selected row of -1 means no row is selected. Both lists must start with nothing selected.
    QCOMPARE(w->ListBox1->selectedRow(), -1);
    QCOMPARE(w->ListBox2->selectedRow(), -1);
    QVERIFY(w->ListBox1->selectedItems().isEmpty());
    QVERIFY(w->ListBox2->selectedItems().isEmpty());
    // Only the platform's activation focus may have made a list current.
    QCOMPARE(Globals::theBox, qobject_cast<FileLister *>(QApplication::focusWidget()));

    // At start only the preview is shown in the lower area. The text view, the image size label,
    // the uninstalled list and its companions stay hidden.
    QVERIFY(w->Canvas1->isVisible());
    QVERIFY(!w->EditField1->isVisible());
    QVERIFY(!w->StaticText3->isVisible());
    QVERIFY(!w->uninstalledList->isVisible());
    QVERIFY(!w->Canvas5->isVisible());
    QVERIFY(!w->StaticText4->isVisible());
    // The widget's objectName goes into the failure message, so a failing entry can be told apart
    // from the others.
    for (QWidget *shown : QList<QWidget *> { w->GroupBox1, w->ListBox1, w->Canvas3, w->StaticText1,
             w->ListBox2, w->Canvas4, w->StaticText5, w->WindowSplitter1, w->Canvas2, w->Toolbar11 })
        QVERIFY2(shown->isVisible(), qPrintable(shown->objectName()));
    // The picture must be non-null and must be the very object Pictures::kstlsplash returns, since
    // the pointers are compared. It must also hold pixels.
    QVERIFY(w->Canvas1->picture());
    QCOMPARE(w->Canvas1->picture(), Pictures::kstlsplash());
    QVERIFY(!w->Canvas1->picture()->isNull());

    // With no selection, only the three buttons that never depend on a row are enabled.
    QCOMPARE(m_window.enabledToolbarButtons(), QStringList({ "Colors", "Designs", "Sandvox" }));
    for (QAction *item : w->Toolbar11->itemCommands())
        QVERIFY2(!item->isEnabled(), qPrintable(item->objectName()));

    // Timer1 fires once, 10 ms after it is started.
    QVERIFY(w->Timer1->isSingleShot());
    QCOMPARE(w->Timer1->interval(), 10);
    // Neither the fixture nor the scripted dialogs may be left holding a dialog that was never
    // answered.
    QVERIFY(m_window.unansweredAtStart().isEmpty());
    QVERIFY(m_dialogs.unanswered().isEmpty());
}

void Window1AppearanceTest::screenshotShowsTheSplash()
{
    Window1 *w = m_window.window();
    // The screenshot goes into the folder named by the environment variable, or into the system
    // temp folder otherwise. mkpath also succeeds when the folder already exists.
    const QString folder = qEnvironmentVariableIsSet("KESTRELBOX_SCREENSHOT_DIR")
        ? qEnvironmentVariable("KESTRELBOX_SCREENSHOT_DIR")
        : QDir::tempPath();
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/window-offscreen.png";
    // Removing the file first ensures that the image read back is the one just saved, not one left
    // by an earlier run.
    QFile::remove(file);
    QVERIFY(w->grab().save(file));

    const QImage shot(file);
    QVERIFY(!shot.isNull());
    // grab works in device pixels. For example, a window of 800x600 at a ratio of 2 must give a
    // file of 1600x1200.
    QCOMPARE(shot.size(), w->size() * w->devicePixelRatio());

    // The splash is drawn centred in the preview, on black.
    const QImage splash = *Pictures::kstlsplash();
    const QRect preview(w->Canvas1->mapTo(w, QPoint(0, 0)), w->Canvas1->size());
    const QPoint centre = preview.center();
    // Each channel of the preview's centre may differ from the splash's centre by up to 8, which
    // leaves room for scaling and blending.
    const QColor expected = splash.pixelColor(splash.width() / 2, splash.height() / 2);
    const QColor seen = shot.pixelColor(centre);
    QVERIFY2(std::abs(seen.red() - expected.red()) <= 8 && std::abs(seen.green() - expected.green()) <= 8
            && std::abs(seen.blue() - expected.blue()) <= 8,
        qPrintable(QString("preview centre %1, splash centre %2").arg(seen.name(), expected.name())));
    // Because the preview is wider than the splash, the point 2 pixels into its top-left corner
    // falls on the black backdrop and not on the picture.
    QVERIFY(preview.width() > splash.width());
    QCOMPARE(shot.pixelColor(preview.topLeft() + QPoint(2, 2)), QColor(Qt::black));
    // Every fourth pixel is sampled in both directions, and each sample brighter than grey 128 is
    // counted. A 400x300 preview gives 100x75 = 7500 samples, of which more than 50 must be light.
    int lit = 0;
    for (int y = preview.top(); y <= preview.bottom(); y += 4) {
        for (int x = preview.left(); x <= preview.right(); x += 4)
            lit += qGray(shot.pixel(x, y)) > 128 ? 1 : 0;
    }
    QVERIFY2(lit > 50, "the splash's lettering is missing from the preview");
}

void Window1AppearanceTest::rowsArePaintedByTheList_data()
{
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("unselected");
    QTest::addColumn<bool>("focused");

    // In each row, focused says whether the list under test or the other list gets the focus
    // before the row is selected.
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

void Window1AppearanceTest::rowsArePaintedByTheList()
{
    QFETCH(QString, listName);
    QFETCH(QString, selected);
    QFETCH(QString, unselected);
    QFETCH(bool, focused);
    FileLister *lister = m_window.list(listName);
    QVERIFY(lister);
    // other is whichever of the two design lists is not under test. Focusing it leaves the list
    // under test unfocused for the "focus elsewhere" row.
    FileLister *other = lister == m_window->ListBox1 ? m_window->ListBox2 : m_window->ListBox1;
    QVERIFY(m_window.focusList(focused ? lister : other));
    // The row is selected after the focus is set, so the focus chosen above is the one in effect
    // when the list paints.
    QVERIFY(m_window.select(lister, selected, MainWindowFixture::Focus::Leave));

    const QImage image = lister->viewport()->grab().toImage();
    // The grab and the viewport must be the same size, so that the row rectangles can index the
    // image directly.
    QCOMPARE(image.size(), lister->viewport()->size());
    const QRect selectedRect
        = lister->visualItemRect(lister->itemAtRow(MainWindowFixture::rowNamed(lister, selected)));
    const QRect unselectedRect
        = lister->visualItemRect(lister->itemAtRow(MainWindowFixture::rowNamed(lister, unselected)));
    // The row height must equal ListRowColours::rowHeight so that selectedLine covers every pixel
    // line of the row.
    QCOMPARE(selectedRect.height(), ListRowColours::rowHeight);
    // Sample at the right end of each row, clear of the name and its picture.
    const int x = image.width() - 3;
    // The sample column must lie more than 150 pixels right of the row's start, which keeps it
    // clear of the name and the picture.
    QVERIFY(x > selectedRect.left() + 150);

    // The platform's highlight is used only in the failure message, where it shows the colour the
    // list painted instead.
    const QColor highlight = lister->style()->standardPalette().color(QPalette::Active, QPalette::Highlight);
    // Each pixel line y of the selected row is compared with selectedLine(y) within
    // ListRowColours::near. The expected colours are the same whether the list has the focus or
    // not.
    for (int y = 0; y < selectedRect.height(); ++y) {
        const QColor expected = ListRowColours::selectedLine(y);
        const QColor seen = image.pixelColor(x, selectedRect.top() + y);
        QVERIFY2(ListRowColours::near(seen, expected),
            qPrintable(QString("line %1 of the selected row is %2, not %3 (the platform's highlight is %4)")
                           .arg(y)
                           .arg(seen.name(), expected.name(), highlight.name())));
    }
    // Light at the top, darker at the bottom.
    QVERIFY(image.pixelColor(x, selectedRect.top() + 1).lightness()
        > image.pixelColor(x, selectedRect.bottom()).lightness());
    // The unselected row must be exactly the unselected colour at its top, middle and bottom.
    for (const int y : { unselectedRect.top(), unselectedRect.center().y(), unselectedRect.bottom() })
        QCOMPARE(image.pixelColor(x, y), ListRowColours::unselected);
}

void Window1AppearanceTest::controlsHaveAccessibleNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName"); // empty: any name will do, but there must be one

    // Rows that give a name expect exactly that name. Rows with an empty name accept any name that
    // is not blank.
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

void Window1AppearanceTest::controlsHaveAccessibleNames()
{
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);
    // The widget is looked up by object name, and the test fails if none is found.
    QWidget *widget = m_window.control(name);
    QVERIFY(widget);
    // The image size label is empty while a design is shown; it still has a name.
    m_window->StaticText3->setText(QString());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    const QString told = accessible->text(QAccessible::Name);
    // The name is trimmed, so a name made only of spaces counts as missing.
    if (accessibleName.isEmpty())
        QVERIFY2(!told.trimmed().isEmpty(), qPrintable(name));
    else
        QCOMPARE(told, accessibleName);
}

// QTEST_MAIN builds the application and runs the private slots in declaration order, calling init
// and cleanup around each test function.
QTEST_MAIN(Window1AppearanceTest)

#include "tst_window1appearance.moc"
