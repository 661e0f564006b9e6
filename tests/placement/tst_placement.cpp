/*
 * Checks how smartWindow windows record and restore their placement. Each shown window's title,
 * position and size are kept in the shared windowSpecs list, and the list is written as
 * semicolon-separated lines to a file in the preferences folder. PlacedWindow stands in for a real
 * window and logs its Open and Close hooks, so the tests can see the geometry when Open ran and
 * whether the file existed when Close ran. init clears the shared list and the preferences folder
 * before every test, so each test starts with no records and no file. fitOnScreen is checked on
 * its own against made-up free screen areas.
 */
#include "placement/ScreenFit.h"
#include "placement/smartWindow.h"
#include "placement/smartWindowsGlobals.h"
#include "platform/Paths.h"

#include "SpecialFiles.h"
#include "TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QScreen>
#include <QTest>

using smartWindowsGlobals::windowSpecs;

namespace {

// The file the tests expect saveWindowSpecs to write; every test reads or checks this one path.
QString placementFile()
{
    return Paths::preferencesFolder() + "/Kestrelbox_WindowData";
}

// Gives left,top widthxheight: QRect(40, 60, 500, 400) becomes "40,60 500x400", the exact form the
// log lines and comparisons below expect.
QString describe(const QRect &rect)
{
    return QString("%1,%2 %3x%4").arg(rect.left()).arg(rect.top()).arg(rect.width()).arg(rect.height());
}

// A window as the program's own windows are built: it sets its designed
// placement and logs its hooks with what it finds when they run.
class PlacedWindow : public smartWindow
{
public:
    // The designed geometry is set before the window is shown, so any other geometry seen in Open
    // must come from a stored record.
    PlacedWindow(const QString &title, const QRect &designed, QStringList *log)
        : m_log(log)
    {
        setWindowTitle(title);
        setGeometry(designed);
    }

protected:
    // The geometry logged here shows whether a stored record had already been applied when Open
    // ran.
    void Open() override { m_log->append("open at " + describe(geometry())); }
    // The tests expect "file written" here after a save, which shows that saving happens before
    // this hook runs.
    void Close() override
    {
        m_log->append(QString("close, %1 records, file %2")
                          .arg(windowSpecs.size())
                          .arg(QFileInfo::exists(placementFile()) ? "written" : "absent"));
    }

private:
    // Not owned: it points at the test's m_log, which outlives every window made in a test.
    QStringList *m_log;
};

} // namespace

class PlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // windowSpecs and the preferences folder otherwise persist from one test function to the next,
    // so both are cleared before each one.
    void init()
    {
        smartWindowsGlobals::resetWindowSpecs();
        QDir(Paths::preferencesFolder()).removeRecursively();
        m_log.clear();
    }

    // Each row pairs records with the exact bytes expected. There is one line per record, with
    // fields joined by semicolons and a newline at the end. A record whose title is empty or
    // starts with a semicolon is dropped, while a semicolon later in the title is written as is.
    void lineFormat_data()
    {
        QTest::addColumn<QList<windowSpecsClass>>("records");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("no records") << QList<windowSpecsClass> {} << QByteArray();
        QTest::newRow("one record") << QList<windowSpecsClass> { { "Kestrelbox", 10, 44, 1024, 700 } }
                                    << QByteArray("Kestrelbox;10;44;1024;700\n");
        QTest::newRow("negative numbers and zero")
            << QList<windowSpecsClass> { { "Left screen", -1280, -20, 0, -1 } }
            << QByteArray("Left screen;-1280;-20;0;-1\n");
        // The extremes check that each number is written in full, with its sign.
        QTest::newRow("extreme numbers") << QList<windowSpecsClass> { { "W", INT32_MIN, INT32_MAX, 7, 8 } }
                                         << QByteArray("W;-2147483648;2147483647;7;8\n");
        QTest::newRow("semicolon inside the title")
            << QList<windowSpecsClass> { { "a;b", 1, 2, 3, 4 } } << QByteArray("a;b;1;2;3;4\n");
        QTest::newRow("empty title left out")
            << QList<windowSpecsClass> { { "", 1, 2, 3, 4 } } << QByteArray();
        QTest::newRow("title beginning with a semicolon left out")
            << QList<windowSpecsClass> { { ";x", 1, 2, 3, 4 } } << QByteArray();
        // The title is expected in the file as UTF-8 bytes.
        QTest::newRow("non-ASCII title") << QList<windowSpecsClass> { { "Ré Ω", 5, 6, 7, 8 } }
                                         << QByteArray("R\xc3\xa9 \xce\xa9;5;6;7;8\n");
        // Order is kept, and the dropped records leave no blank lines.
        QTest::newRow("several in order") << QList<windowSpecsClass> { { "First", 1, 1, 1, 1 },
            { "", 9, 9, 9, 9 }, { "Second", 2, 2, 2, 2 }, { ";hidden", 9, 9, 9, 9 }, { "third", 3, 3, 3, 3 } }
                                          << QByteArray("First;1;1;1;1\nSecond;2;2;2;2\nthird;3;3;3;3\n");
    }

    void lineFormat()
    {
        QFETCH(QList<windowSpecsClass>, records);
        QFETCH(QByteArray, text);
        QCOMPARE(smartWindowsGlobals::formatWindowSpecs(records), text);

        // The file holds the same text, replacing what was there before.
        QVERIFY(TestFiles::write(placementFile(), "Old;0;0;0;0\nOlder;0;0;0;0\n"));
        // saveWindowSpecs takes no argument and saves the shared list, so the list is set first.
        windowSpecs = records;
        smartWindowsGlobals::saveWindowSpecs();
        QCOMPARE(TestFiles::read(placementFile()), text);
        // Only the placement file may be in the folder afterwards, with no leftover temporary or
        // backup beside it.
        QCOMPARE(QDir(Paths::preferencesFolder())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { "Kestrelbox_WindowData" });
    }

    // init removed the preferences folder, so this shows that saving creates it.
    void savingCreatesTheFolder()
    {
        windowSpecs = { { "Kestrelbox", 1, 2, 3, 4 } };
        smartWindowsGlobals::saveWindowSpecs();
        QCOMPARE(TestFiles::read(placementFile()), QByteArray("Kestrelbox;1;2;3;4\n"));
    }

    // A run of the program: the main window opens at its designed
    // placement, is moved, and closes.
    void oneWindowOpenedAndClosed()
    {
        PlacedWindow window("Kestrelbox", QRect(40, 60, 500, 400), &m_log);
        window.show();
        // Showing adds a record at once, with the designed geometry, because no record existed
        // yet.
        QCOMPARE(windowSpecs, (QList<windowSpecsClass> { { "Kestrelbox", 40, 60, 500, 400 } }));
        // The file itself is not written until the window closes.
        QVERIFY(!QFileInfo::exists(placementFile()));

        window.setGeometry(70, 90, 640, 480);
        window.close();
        // Closing updates the record to the moved geometry before saving.
        QCOMPARE(windowSpecs, (QList<windowSpecsClass> { { "Kestrelbox", 70, 90, 640, 480 } }));
        QCOMPARE(TestFiles::read(placementFile()), QByteArray("Kestrelbox;70;90;640;480\n"));
        QCOMPARE(m_log, QStringList({ "open at 40,60 500x400", "close, 1 records, file written" }));
    }

    void titlesDifferingInCaseShareOneRecord()
    {
        {
            PlacedWindow first("Kestrelbox", QRect(40, 60, 500, 400), &m_log);
            first.show();
            first.setGeometry(-30, 25, 333, 222);
            first.close();
        }
        // Title matching ignores case, so this window takes the record the first window saved. It
        // opens at -30,25 333x222, not at its designed 10,10 300x200.
        PlacedWindow second("KESTRELBOX", QRect(10, 10, 300, 200), &m_log);
        second.show();
        QCOMPARE(describe(second.geometry()), QString("-30,25 333x222"));
        // No second record is made for the upper-case title.
        QCOMPARE(windowSpecs.size(), 1);

        second.setGeometry(5, 6, 700, 500);
        second.close();
        // The record keeps the title it was first seen with.
        QCOMPARE(windowSpecs, (QList<windowSpecsClass> { { "Kestrelbox", 5, 6, 700, 500 } }));
        QCOMPARE(TestFiles::read(placementFile()), QByteArray("Kestrelbox;5;6;700;500\n"));
        QCOMPARE(m_log,
            QStringList({ "open at 40,60 500x400", "close, 1 records, file written", "open at -30,25 333x222",
                "close, 1 records, file written" }));
    }

    // Each row is a stored placement that is far off the screen, one pixel in size or larger than
    // the screen; each is expected to be applied exactly.
    void recordAppliedWithoutChecks_data()
    {
        QTest::addColumn<QRect>("recorded");
        QTest::newRow("far off screen") << QRect(-5000, -4000, 320, 240);
        QTest::newRow("tiny") << QRect(3, 4, 1, 1);
        // Away from 0,0, where the offscreen platform keeps room for a frame.
        QTest::newRow("huge") << QRect(12, 14, 9000, 7000);
    }

    void recordAppliedWithoutChecks()
    {
        QFETCH(QRect, recorded);
        // The matching record comes second, so lookup must pass over another title, and saving
        // must keep the list order.
        windowSpecs = { { "Other", 1, 1, 100, 100 },
            { "Kestrelbox", recorded.left(), recorded.top(), recorded.width(), recorded.height() } };
        // A lower-case title still matches the stored record.
        PlacedWindow window("kestrelbox", QRect(40, 60, 500, 400), &m_log);
        window.show();
        QCOMPARE(window.geometry(), recorded);
        QCOMPARE(windowSpecs.size(), 2);
        window.close();
        const QString line = QString("Kestrelbox;%1;%2;%3;%4\n")
                                 .arg(recorded.left())
                                 .arg(recorded.top())
                                 .arg(recorded.width())
                                 .arg(recorded.height());
        // Both records are written, and the untouched one comes first.
        QCOMPARE(TestFiles::read(placementFile()), "Other;1;1;100;100\n" + line.toUtf8());
    }

    // Screens as x, y, width, height of their free area.
    void fitOnScreen_data()
    {
        // frame is the window frame to fit, minimum is the smallest size allowed, available is the
        // screen's free area and expected is the frame fitOnScreen should return.
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");

        const QRect small(0, 0, 800, 600);
        QTest::newRow("fits: left as it is")
            << QRect(40, 60, 500, 400) << QSize(100, 100) << small << QRect(40, 60, 500, 400);
        // A 900x614 frame meets an 800x600 screen. The width cannot go below the minimum of 857,
        // so the frame stays wider than the screen with its left edge at 0. The height shrinks to
        // 600 and the top moves to 0.
        QTest::newRow("centred on a small screen, minimum wider than the screen")
            << QRect(-50, -7, 900, 614) << QSize(857, 460) << small << QRect(0, 0, 857, 600);
        // With a minimum width of 700, the width can shrink to the screen's 800.
        QTest::newRow("shrinks to the screen where the minimum allows")
            << QRect(-50, -7, 900, 614) << QSize(700, 460) << small << QRect(0, 0, 800, 600);
        // The height of 700 can shrink only to 650, still taller than 600, so the frame is placed
        // with its top at 0 and hangs off the bottom.
        QTest::newRow("minimum taller than the screen: the top stays on it")
            << QRect(10, -40, 500, 700) << QSize(400, 650) << small << QRect(10, 0, 500, 650);
        // The right edge at 1000 is past 800, so x becomes 800 - 400 = 400. The bottom at 800 is
        // past 600, so y becomes 600 - 300 = 300.
        QTest::newRow("hanging off the right and bottom: moved back")
            << QRect(600, 500, 400, 300) << QSize(100, 100) << small << QRect(400, 300, 400, 300);
        // The frame fits inside the 1024x736 free area, so only its position changes: x goes from
        // 1200 to the area's 1280, and y goes from 0 to the area's 32.
        QTest::newRow("second screen to the right, panel at the top") << QRect(1200, 0, 900,
            614) << QSize(857, 460) << QRect(1280, 32, 1024, 736) << QRect(1280, 32, 900, 614);
        // A null QRect means no free area is known, and the frame comes back unchanged.
        QTest::newRow("no free area known: left as it is")
            << QRect(-50, -7, 900, 614) << QSize(857, 460) << QRect() << QRect(-50, -7, 900, 614);
    }

    void fitOnScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QSize, minimum);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        // The leading :: calls the global fitOnScreen rather than this slot of the same name.
        QCOMPARE(::fitOnScreen(frame, minimum, available), expected);
    }

    // The offscreen platform's screen is 800 by 600. A window designed larger
    // and centred on it would put its title bar and menu bar above and left of
    // the screen; it opens on the screen instead, as small as its minimum lets
    // it, and that is the placement recorded.
    void designedPlacementFitsASmallScreen()
    {
        PlacedWindow window("Kestrelbox", QRect(-50, -7, 900, 614), &m_log);
        window.setMinimumSize(857, 460);
        // The menu gives the window a menu bar, whose position on screen is checked below.
        auto *menu = window.menuBar()->addMenu("File");
        menu->addAction("Quit");
        const QRect screen = window.screen()->availableGeometry();
        QCOMPARE(screen.size(), QSize(800, 600));
        window.show();
        // The frame geometry is only reliable once the platform has exposed the window, so the
        // test waits before reading it.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const QRect frame = window.frameGeometry();
        QVERIFY2(screen.contains(frame.topLeft()), qPrintable(describe(frame)));
        // The height shrinks until the frame's bottom meets the screen's bottom, since the minimum
        // height of 460 allows it.
        QCOMPARE(frame.bottom(), screen.bottom());
        // The width stays at the minimum of 857, even though that is wider than the 800 screen.
        QCOMPARE(window.width(), 857);
        const QPoint menuBar = window.menuBar()->mapToGlobal(QPoint(0, 0));
        QVERIFY2(screen.contains(menuBar),
            qPrintable(QString("menu bar at %1,%2").arg(menuBar.x()).arg(menuBar.y())));
        const QRect placed = window.geometry();
        // The fitted geometry is what gets recorded, not the designed -50,-7 900x614.
        QCOMPARE(windowSpecs,
            (QList<windowSpecsClass> {
                { "Kestrelbox", placed.left(), placed.top(), placed.width(), placed.height() } }));
    }

    void newTitleAppendedAfterOthers()
    {
        // A new title goes after the existing records, which keep their place and values.
        windowSpecs = { { "Other", 1, 2, 3, 4 } };
        PlacedWindow window("Kestrelbox", QRect(40, 60, 500, 400), &m_log);
        window.show();
        window.close();
        QCOMPARE(TestFiles::read(placementFile()), QByteArray("Other;1;2;3;4\nKestrelbox;40;60;500;400\n"));
    }

    void emptyTitleNeitherTakesNorRecords()
    {
        // A record with an empty title exists but is not applied. The window's moves are not
        // stored either, so with nothing to save no file is written.
        windowSpecs = { { "", 1, 2, 3, 4 } };
        PlacedWindow window("", QRect(40, 60, 500, 400), &m_log);
        window.show();
        QCOMPARE(describe(window.geometry()), QString("40,60 500x400"));
        window.setGeometry(50, 50, 200, 100);
        window.close();
        QCOMPARE(windowSpecs, (QList<windowSpecsClass> { { "", 1, 2, 3, 4 } }));
        QVERIFY(!QFileInfo::exists(placementFile()));
        // Close still runs, and it sees only the one preset record.
        QCOMPARE(m_log, QStringList({ "open at 40,60 500x400", "close, 1 records, file absent" }));
    }

    void hooksRunOncePerOpening()
    {
        PlacedWindow window("Kestrelbox", QRect(40, 60, 500, 400), &m_log);
        window.close(); // never shown: nothing to record
        QVERIFY(m_log.isEmpty());

        // Hiding, showing again and closing twice are expected to give only one Open and one
        // Close.
        window.show();
        window.hide();
        window.show();
        window.close();
        window.close();
        QCOMPARE(m_log, QStringList({ "open at 40,60 500x400", "close, 1 records, file written" }));
    }

    // Something not a regular file at the file's name (or behind a link there)
    // was put there on purpose: it is left as it is, and nothing waits on it.
    void specialFileAtTheNameIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("socket") << "socket";
        QTest::newRow("link to a FIFO") << "link to fifo";
    }

    void specialFileAtTheNameIsLeftAlone()
    {
        QFETCH(QString, kind);
        // init removed the folder, so it has to exist before a FIFO or socket can be made in it.
        QVERIFY(QDir().mkpath(Paths::preferencesFolder()));
        // In the link case, the placement file's name is a relative link to a FIFO by this name in
        // the same folder.
        const QString fifo = Paths::preferencesFolder() + "/.pipe";
        if (kind == "fifo")
            QVERIFY(SpecialFiles::makeFifo(placementFile()));
        else if (kind == "socket")
            QVERIFY(SpecialFiles::makeSocket(placementFile()));
        else
            QVERIFY(SpecialFiles::makeFifo(fifo) && QFile::link(".pipe", placementFile()));

        PlacedWindow window("Kestrelbox", QRect(40, 60, 500, 400), &m_log);
        window.show();
        {
            // The watchdog watches the FIFO itself, which in the link case is the link's target
            // rather than the placement file's name.
            SpecialFiles::FifoWatchdog watchdog(kind == "link to fifo" ? fifo : placementFile(), 10);
            window.close();
            QVERIFY2(!watchdog.fired(), "writing the placement waited on a FIFO");
        }
        const QFileInfo after(placementFile());
        // The name must still hold the special file, not a regular file written in its place.
        QVERIFY(after.exists() && !after.isFile());
        QCOMPARE(after.isSymLink(), kind == "link to fifo");
        // The record in memory is kept even though the file was left alone.
        QCOMPARE(windowSpecs, (QList<windowSpecsClass> { { "Kestrelbox", 40, 60, 500, 400 } }));
    }

private:
    // Shared by every PlacedWindow in a test; init clears it.
    QStringList m_log;
};

QTEST_MAIN(PlacementTest)
#include "tst_placement.moc"
