#include "ListerFolders.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "designs/FileLister.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QTreeWidgetItem>

// Folders over the listing limit: read on another thread, their rows added a
// batch per turn of the event loop, and what happens to the list meanwhile.
class BackgroundListingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void bigFolderArrivesInBatches_data();
    void bigFolderArrivesInBatches();
    void listingInterrupted_data();
    void listingInterrupted();
    void destroyedWhileListing();
    void finishingAListingNow();
    void collapsingManyRows();

private:
    ListerFolders m_folders;
    ScriptedDialogs m_dialogs;
};

void BackgroundListingTest::init()
{
    QVERIFY(m_folders.clear());
    m_dialogs.clear();
    setDialogs(&m_dialogs);
}

void BackgroundListingTest::cleanup()
{
    setDialogs(nullptr);
}

// A folder over the limit is read in the background and its rows arrive a
// batch per turn of the event loop, by the same rules and in the same order
// as a small folder's.
void BackgroundListingTest::bigFolderArrivesInBatches_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("readAtOnce");
    QTest::addColumn<int>("rowsPerTurn");
    QTest::addColumn<bool>("inBackground");

    // The folder also holds ".", "..", ".hidden", a hidden name, a folder, a
    // link named as a design and a name that is not valid text: 7 entries.
    QTest::newRow("under the limit, at once") << 30 << 50 << 40 << false;
    QTest::newRow("just over the limit") << 44 << 50 << 100 << true;
    QTest::newRow("many batches") << 400 << 50 << 40 << true;
    QTest::newRow("a batch per row") << 12 << 0 << 1 << true;
}

void BackgroundListingTest::bigFolderArrivesInBatches()
{
    QFETCH(int, items);
    QFETCH(int, readAtOnce);
    QFETCH(int, rowsPerTurn);
    QFETCH(bool, inBackground);
    m_folders.makeItems(QStringLiteral("folder"), items);
    m_folders.makeFile(QStringLiteral("folder/secret.txt"));
    QVERIFY(TestFiles::write(m_folders.path(QStringLiteral("folder/.hidden")), "secret.txt\n"));
    m_folders.makeFile(QStringLiteral("folder/Sub/inside.css"));
    m_folders.makeFolder(QStringLiteral("real"));
    QVERIFY(QFile::link(
        m_folders.path(QStringLiteral("real")), m_folders.path(QStringLiteral("folder/Link.svxDesign"))));
    QVERIFY(TestFiles::writeNative(
        QFile::encodeName(m_folders.path(QStringLiteral("folder/"))) + "caf\xe9.txt", "x"));

    // The same folder listed at once is what the background listing must give.
    FileLister atOnce;
    atOnce.listfiles(m_folders.path(QStringLiteral("folder")), -1);
    const QStringList expected = m_folders.rowsOf(atOnce);
    QCOMPARE(expected.size(), items + 3);
    QCOMPARE(expected.first(), QStringLiteral("caf\uFFFD.txt|folder/caf\uFFFD.txt"));
    for (int i = 1; i <= items; ++i)
        QCOMPARE(expected.at(i), QStringLiteral("item %1.txt|folder/item %1.txt").arg(i));
    QCOMPARE(expected.mid(items + 1),
        QStringList(
            { QStringLiteral("Link.svxDesign|folder/Link.svxDesign"), QStringLiteral("Sub|folder/Sub") }));

    FileLister list;
    list.setListingLimits(readAtOnce, rowsPerTurn);
    int insertions = 0;
    connect(list.model(), &QAbstractItemModel::rowsInserted, this, [&] { ++insertions; });
    list.listfiles(m_folders.path(QStringLiteral("folder")), -1);
    QCOMPARE(list.isListing(), inBackground);
    QCOMPARE(list.rowCount(), inBackground ? 0 : items + 3);
    ListerFolders::settle(list);

    QCOMPARE(m_folders.rowsOf(list), expected);
    QCOMPARE(insertions, inBackground ? (items + 3 + rowsPerTurn - 1) / rowsPerTurn : 1);
    QVERIFY(list.isFolderRow(items + 1));
    QVERIFY(list.isFolderRow(items + 2));
    QVERIFY(!list.isFolderRow(1));
    list.setSelectedRow(0);
    QVERIFY(list.selectedRowProblem().contains(QStringLiteral("not valid text")));
    list.setSelectedRow(1);
    QVERIFY(list.selectedRowProblem().isEmpty());
}

// Whatever happens to a folder's row, or to the list, while its rows are
// still to come: no rows land anywhere else, none twice, none later.
void BackgroundListingTest::listingInterrupted_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("afterFirstBatch");
    QTest::addColumn<QStringList>("expected");

    const QStringList blue = { QStringLiteral("0 Blue.svxDesign"), QStringLiteral("1 Blue.svxDesign/big") };
    const QStringList rest
        = { QStringLiteral("1 Blue.svxDesign/main.css"), QStringLiteral("0 Red.svxDesign") };
    const QStringList whole
        = blue + ListerFolders::itemRows(2, QStringLiteral("Blue.svxDesign/big"), 400) + rest;
    for (const bool after : { false, true }) {
        const char *when = after ? "after the first batch" : "before any row";
        QTest::addRow("collapsed, %s", when) << "collapse" << after << blue + rest;
        QTest::addRow("opened again, %s", when) << "reopen" << after << whole;
        QTest::addRow("collapsed and opened, %s", when) << "collapse and open" << after << whole;
        QTest::addRow("listed again, %s", when) << "expand event" << after << whole;
        QTest::addRow("design collapsed, %s", when)
            << "collapse design" << after << QStringList { blue.first(), rest.last() };
        QTest::addRow("design removed, %s", when)
            << "remove design" << after << QStringList { QStringLiteral("0 Red.svxDesign") };
        QTest::addRow("folder row removed, %s", when)
            << "remove row" << after << QStringList { blue.first() } + rest;
        QTest::addRow("list cleared, %s", when) << "clear" << after << QStringList();
    }
}

void BackgroundListingTest::listingInterrupted()
{
    QFETCH(QString, action);
    QFETCH(bool, afterFirstBatch);
    QFETCH(QStringList, expected);
    m_folders.makeItems(QStringLiteral("Blue.svxDesign/big"), 400);
    m_folders.makeFile(QStringLiteral("Blue.svxDesign/main.css"));
    m_folders.makeFile(QStringLiteral("Red.svxDesign/main.css"));
    m_folders.makeItems(QStringLiteral("Red.svxDesign/other"), 60);

    FileLister list;
    list.setListingLimits(50, 40);
    list.listfiles(m_folders.root(), -1);
    list.setExpanded(0, true);
    list.setExpanded(1, true);
    QVERIFY(list.isListing());
    QCOMPARE(list.itemAtRow(1)->childCount(), 0);
    if (afterFirstBatch) {
        while (list.itemAtRow(1)->childCount() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QVERIFY(list.isListing());
    }

    if (action == QStringLiteral("collapse")) {
        list.setExpanded(1, false);
    } else if (action == QStringLiteral("reopen")) {
        list.setExpanded(1, false);
        list.setExpanded(1, true);
    } else if (action == QStringLiteral("collapse and open")) {
        list.Event_CollapseRow(1);
        list.Event_ExpandRow(1);
    } else if (action == QStringLiteral("expand event")) {
        list.Event_ExpandRow(1);
    } else if (action == QStringLiteral("collapse design")) {
        list.setExpanded(0, false);
    } else if (action == QStringLiteral("remove design")) {
        list.removeRow(0);
    } else if (action == QStringLiteral("remove row")) {
        list.removeRow(1);
    } else if (action == QStringLiteral("clear")) {
        list.removeAllRows();
    } else {
        QFAIL(qPrintable(action));
    }
    ListerFolders::settle(list);
    // Another big folder, listed after: any dropped result comes first.
    list.listfiles(m_folders.path(QStringLiteral("Red.svxDesign/other")), -1);
    ListerFolders::settle(list);

    QCOMPARE(m_folders.treeOf(list),
        expected + ListerFolders::itemRows(0, QStringLiteral("Red.svxDesign/other"), 60));
    for (int row = 0; row < list.rowCount(); ++row)
        QCOMPARE(list.rowOfItem(list.itemAtRow(row)), row);
    QVERIFY(list.viewport()->cursor().shape() != Qt::BusyCursor);
}

// A list that goes while a folder is still being read waits for the reading
// and takes nothing from it (a sanitizer build stops at once if it does).
void BackgroundListingTest::destroyedWhileListing()
{
    for (const bool afterFirstBatch : { false, true }) {
        m_folders.makeItems(QStringLiteral("big"), 300);
        auto *list = new FileLister;
        list->setListingLimits(10, 20);
        list->listfiles(m_folders.path(QStringLiteral("big")), -1);
        QVERIFY(list->isListing());
        QCOMPARE(list->viewport()->cursor().shape(), Qt::BusyCursor);
        while (afterFirstBatch && list->rowCount() == 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        delete list;
        QCoreApplication::processEvents();
    }
}

// Selecting a row inside a folder right after opening it, as a path given
// at start-up does, has the folder's rows added at once.
void BackgroundListingTest::finishingAListingNow()
{
    m_folders.makeItems(QStringLiteral("Blue.svxDesign/big"), 120);
    FileLister list;
    list.setListingLimits(50, 40);
    list.listfiles(m_folders.root(), -1);
    list.setExpanded(0, true);
    list.setExpanded(1, true);
    QVERIFY(list.isListing());
    list.finishListing(1);
    QVERIFY(!list.isListing());
    QCOMPARE(m_folders.treeOf(list),
        QStringList({ QStringLiteral("0 Blue.svxDesign"), QStringLiteral("1 Blue.svxDesign/big") })
            + ListerFolders::itemRows(2, QStringLiteral("Blue.svxDesign/big"), 120));

    // Partly added already: the rest follows, none twice.
    list.setExpanded(1, false);
    list.setExpanded(1, true);
    while (list.itemAtRow(1)->childCount() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QVERIFY(list.isListing());
    list.finishListing(1);
    QVERIFY(!list.isListing());
    ListerFolders::settle(list);
    QCOMPARE(list.rowCount(), 122);
    QCOMPARE(
        m_folders.treeOf(list).mid(2), ListerFolders::itemRows(2, QStringLiteral("Blue.svxDesign/big"), 120));

    // Finishing where nothing is on its way changes nothing.
    list.finishListing(0);
    list.finishListing(-1);
    QCOMPARE(list.rowCount(), 122);
}

// The rows of a big folder leave the tree at once when it closes, and are
// deleted over the next turns, or with the list (a sanitizer build reports
// any that are not).
void BackgroundListingTest::collapsingManyRows()
{
    m_folders.makeItems(QStringLiteral("Blue.svxDesign/big"), 120);
    m_folders.makeFile(QStringLiteral("Blue.svxDesign/main.css"));
    FileLister list;
    list.setListingLimits(50, 4);
    list.listfiles(m_folders.root(), -1);
    list.setExpanded(0, true);
    list.setExpanded(1, true);
    list.finishListing(1);
    QCOMPARE(list.rowCount(), 123);
    list.setSelectedRow(60);
    QCOMPARE(list.cellText(60, 0), QStringLiteral("item 59.txt"));

    list.setExpanded(1, false);
    QCOMPARE(m_folders.treeOf(list),
        QStringList({ QStringLiteral("0 Blue.svxDesign"), QStringLiteral("1 Blue.svxDesign/big"),
            QStringLiteral("1 Blue.svxDesign/main.css") }));
    QCOMPARE(list.itemAtRow(1)->childCount(), 0);
    QCOMPARE(list.selectedRow(), -1);

    // Opened again while the old rows are still being deleted, and closed
    // again with the list going at once.
    list.setExpanded(1, true);
    list.finishListing(1);
    QCOMPARE(m_folders.treeOf(list).mid(2, 120),
        ListerFolders::itemRows(2, QStringLiteral("Blue.svxDesign/big"), 120));
    QCoreApplication::processEvents();
    list.Event_CollapseRow(1);
    QCOMPARE(list.rowCount(), 3);
}

QTEST_MAIN(BackgroundListingTest)
#include "tst_backgroundlisting.moc"
