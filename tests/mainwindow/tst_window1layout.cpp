#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "app/Globals.h"
#include "designs/FileLister.h"
#include "mainwindow/BackdropCanvas.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Window1.h"
#include "mainwindow/WindowSplitter.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include <algorithm>

// Where the main window's controls sit at its designed size, how each follows
// a resize, the smallest size the window takes, and the splitter that shares
// the height between the installed and the user list.
class Window1LayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void opensAtTheDesignSize();
    void controlsFollowTheirEdges_data();
    void controlsFollowTheirEdges();
    void contentCannotShrinkBelowTheMinimum();
    void captionsSitOnTheirLists_data();
    void captionsSitOnTheirLists();

    void splitterSharesTheHeight_data();
    void splitterSharesTheHeight();
    void draggingTheSplitter();
    void splitterPositionSurvivesResizing();
    void splitterKeepsItsLimitsAtEverySize_data();
    void splitterKeepsItsLimitsAtEverySize();

private:
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
};

void Window1LayoutTest::initTestCase()
{
    QVERIFY(SampleDesigns::makeWindowDesigns());
}

void Window1LayoutTest::init()
{
    QVERIFY(m_window.openAfresh(m_dialogs, MainWindowFixture::Wait::Exposed));
    QCOMPARE(m_window.questionsAtStart(), QStringList());
}

void Window1LayoutTest::cleanup()
{
    m_window.close();
}

void Window1LayoutTest::opensAtTheDesignSize()
{
    QCOMPARE(m_window.content()->size(), QSize(900, 529));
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
    QWidget *widget = m_window.control(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget(), m_window.content());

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
    QVERIFY(QTest::qWaitFor([&] { return m_window.content()->width() < 900; }));
    QCOMPARE(m_window.content()->size(), QSize(857, 400));
    // The preview and the size label keep their distances at the smallest size.
    QCOMPARE(m_window->Canvas1->geometry(), QRect(368, 34, 455, 299));
    QCOMPARE(m_window->StaticText3->geometry(), QRect(570, 343, 253, 20));
    // The user list keeps its 150 pixels: the bar moves up to leave them.
    QCOMPARE(m_window->ListBox2->geometry(), QRect(0, 223, 337, 150));
    QCOMPARE(m_window->WindowSplitter1->geometry(), QRect(0, 213, 337, 8));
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
    auto *label = qobject_cast<QLabel *>(m_window.control(caption));
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    QVERIFY(label->alignment() & Qt::AlignRight);
    // Every caption ends at the same place, just short of the scroll bar.
    QCOMPARE(label->geometry().left() + label->geometry().width(), 320);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0x4c, 0x4c, 0x4c));
    QVERIFY(m_window.list(listName));
    QCOMPARE(m_window.list(listName)->heading(), heading);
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

void Window1LayoutTest::splitterKeepsItsLimitsAtEverySize_data()
{
    QTest::addColumn<int>("grownHeight");
    QTest::addColumn<int>("shrunkHeight");
    QTest::newRow("design size, then the minimum") << 0 << 0;
    QTest::newRow("tall, then the minimum") << 600 << 0;
    QTest::newRow("tall, then a little smaller") << 600 << 420;
    QTest::newRow("very tall, then the design size") << 1200 << 529;
}

void Window1LayoutTest::splitterKeepsItsLimitsAtEverySize()
{
    QFETCH(int, grownHeight);
    QFETCH(int, shrunkHeight);
    const QSize chrome = m_window->size() - m_window.content()->size();
    if (grownHeight > 0) {
        m_window->resize(QSize(900, grownHeight + 529) + chrome);
        QTRY_COMPARE(m_window.content()->height(), grownHeight + 529);
    }
    // Dragged as low as it goes.
    m_window->WindowSplitter1->moveBarTo(100000);
    const int minimum = m_window->minimumHeight() - chrome.height();
    m_window->resize(QSize(900, std::max(shrunkHeight, minimum)) + chrome);
    QTRY_COMPARE(m_window.content()->height(), std::max(shrunkHeight, minimum));
    const QRect above = m_window->ListBox1->geometry();
    const QRect bar = m_window->WindowSplitter1->geometry();
    const QRect below = m_window->ListBox2->geometry();
    QVERIFY2(above.height() >= 100, qPrintable(QString::number(above.height())));
    QVERIFY2(below.height() >= 150, qPrintable(QString::number(below.height())));
    QCOMPARE(above.bottom() + 1, bar.top());
    QVERIFY(bar.bottom() < below.top());
    QVERIFY(below.bottom() < m_window.content()->height());
    // The user list's header follows its list.
    QCOMPARE(m_window->Canvas4->y(), below.top() + 1);
}

QTEST_MAIN(Window1LayoutTest)

#include "tst_window1layout.moc"
