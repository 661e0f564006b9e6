#include "ScriptedDialogs.h"
#include "designs/FileIcons.h"
#include "designs/FileLister.h"

#include "ListRowColours.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QMimeDatabase>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

class TestFileLister : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void listingSkipsHiddenItems();
    void listingOrder_data();
    void listingOrder();
    void linksAreListedAsThemselves();
    void expandingListsContentsBeneath();
    void reopeningReadsTheFolderAfresh();
    void expandingSomethingGoneBeeps_data();
    void expandingSomethingGoneBeeps();
    void emptyFolderOpensQuietly();
    void selectionAndRemoval();
    void focusAndDoubleClick();
    void rowsPaintTheirOwnBackground();
    void gradientColour_data();
    void gradientColour();
    void iconPicture_data();
    void iconPicture();
    void iconsAreSharedPerType();
    void destroyedWithRowsShown();
    void bigFolderArrivesInBatches_data();
    void bigFolderArrivesInBatches();
    void listingInterrupted_data();
    void listingInterrupted();
    void destroyedWhileListing();
    void finishingAListingNow();
    void collapsingManyRows();

private:
    QString path(const QString &relative) const { return m_root.path() + QLatin1Char('/') + relative; }
    void makeFile(const QString &relative) { QVERIFY(TestFiles::write(path(relative), "x\n")); }
    void makeFolder(const QString &relative) { QVERIFY(QDir().mkpath(path(relative))); }
    // Every row's name and path, as "name|relative path".
    QStringList rowsOf(const FileLister &list) const;
    // Every row as its depth and relative path: "1 Blue.svxDesign/main.css".
    QStringList treeOf(const FileLister &list) const;
    // Files "item 1.txt" to "item <count>.txt" in folder, made in reverse order.
    void makeItems(const QString &folder, int count);
    // The rows treeOf() gives for those files, in natural order.
    static QStringList itemRows(int depth, const QString &folder, int count);
    // Waits until no rows are still to come; a listing started last and
    // waited for also lets any earlier result that was dropped arrive.
    void settle(FileLister &list);

    QTemporaryDir m_root;
    ScriptedDialogs m_dialogs;
};

void TestFileLister::init()
{
    QVERIFY(m_root.isValid());
    QVERIFY(TestFiles::removeNativeTree(QFile::encodeName(m_root.path())));
    QVERIFY(QDir().mkpath(m_root.path()));
    m_dialogs.clear();
    setDialogs(&m_dialogs);
}

void TestFileLister::cleanup()
{
    setDialogs(nullptr);
}

QStringList TestFileLister::rowsOf(const FileLister &list) const
{
    QStringList rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        QString relative = list.cellText(row, 1);
        if (relative.startsWith(m_root.path() + QLatin1Char('/')))
            relative = relative.mid(m_root.path().size() + 1);
        rows << list.cellText(row, 0) + QLatin1Char('|') + relative;
    }
    return rows;
}

QStringList TestFileLister::treeOf(const FileLister &list) const
{
    QStringList rows;
    for (int row = 0; row < list.rowCount(); ++row) {
        int depth = 0;
        for (const QTreeWidgetItem *item = list.itemAtRow(row)->parent(); item; item = item->parent())
            ++depth;
        rows << QString::number(depth) + QLatin1Char(' ')
                + list.cellText(row, 1).mid(m_root.path().size() + 1);
    }
    return rows;
}

void TestFileLister::makeItems(const QString &folder, int count)
{
    makeFolder(folder);
    for (int i = count; i >= 1; --i)
        makeFile(folder + QStringLiteral("/item %1.txt").arg(i));
}

QStringList TestFileLister::itemRows(int depth, const QString &folder, int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("%1 %2/item %3.txt").arg(depth).arg(folder).arg(i);
    return rows;
}

void TestFileLister::settle(FileLister &list)
{
    QTRY_VERIFY_WITH_TIMEOUT(!list.isListing(), 30000);
}

void TestFileLister::listingSkipsHiddenItems()
{
    makeFile(QStringLiteral("folder/.DS_Store"));
    makeFolder(QStringLiteral("folder/images"));
    makeFile(QStringLiteral("folder/main.css"));
    makeFile(QStringLiteral("folder/secret.txt"));
    makeFolder(QStringLiteral("folder/.git"));
    // The desktop's invisible mark: names listed in the folder's ".hidden".
    QVERIFY(TestFiles::write(path(QStringLiteral("folder/.hidden")), "secret.txt\n"));

    FileLister list;
    list.listfiles(path(QStringLiteral("folder")), -1);

    QCOMPARE(rowsOf(list),
        QStringList({ QStringLiteral("images|folder/images"), QStringLiteral("main.css|folder/main.css") }));
    QVERIFY(list.isFolderRow(0));
    QVERIFY(!list.isFolderRow(1));
    QCOMPARE(list.itemAtRow(0)->childCount(), 0);
    QCOMPARE(list.itemAtRow(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // Not a folder: nothing is added.
    list.listfiles(path(QStringLiteral("folder/main.css")), -1);
    list.listfiles(path(QStringLiteral("no such folder")), -1);
    QCOMPARE(list.rowCount(), 2);
}

void TestFileLister::listingOrder_data()
{
    QTest::addColumn<QStringList>("created");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("numbers by value") << QStringList { "img10.png", "img2.png", "img100.png", "img1.png" }
                                      << QStringList { "img1.png", "img2.png", "img10.png", "img100.png" };
    QTest::newRow("letter case ignored") << QStringList { "c.css", "B2.css", "b.css", "A.css" }
                                         << QStringList { "A.css", "b.css", "B2.css", "c.css" };
    QTest::newRow("folders among files")
        << QStringList { "Zeta/", "beta.txt", "alpha/" } << QStringList { "alpha", "beta.txt", "Zeta" };
    QTest::newRow("leading zeros") << QStringList { "x08", "x7", "x007" }
                                   << QStringList { "x007", "x7", "x08" };
    QTest::newRow("numbers beyond 64 bits") << QStringList { "v100000000000000000000",
        "v99999999999999999999" } << QStringList { "v99999999999999999999", "v100000000000000000000" };
    QTest::newRow("names differing only in case")
        << QStringList { "read.me", "Read.me", "READ.ME" } << QStringList { "READ.ME", "Read.me", "read.me" };
    QTest::newRow("number against punctuation") << QStringList { "page2.html", "page.html", "page-1.html",
        "page 3.html" } << QStringList { "page 3.html", "page-1.html", "page.html", "page2.html" };
}

void TestFileLister::listingOrder()
{
    QFETCH(QStringList, created);
    QFETCH(QStringList, expected);
    for (const QString &name : std::as_const(created)) {
        if (name.endsWith(QLatin1Char('/')))
            makeFolder(name);
        else
            makeFile(name);
    }

    FileLister list;
    list.listfiles(m_root.path(), -1);

    QStringList names;
    for (int row = 0; row < list.rowCount(); ++row) {
        names << list.cellText(row, 0);
        QCOMPARE(list.isFolderRow(row), created.contains(names.last() + QLatin1Char('/')));
    }
    QCOMPARE(names, expected);
}

void TestFileLister::linksAreListedAsThemselves()
{
    makeFile(QStringLiteral("real/inside.css"));
    makeFile(QStringLiteral("target.css"));
    QVERIFY(QFile::link(path(QStringLiteral("real")), path(QStringLiteral("folder link"))));
    QVERIFY(QFile::link(path(QStringLiteral("target.css")), path(QStringLiteral("file link.css"))));

    FileLister list;
    list.listfiles(m_root.path(), -1);

    QCOMPARE(rowsOf(list),
        QStringList(
            { QStringLiteral("file link.css|file link.css"), QStringLiteral("folder link|folder link"),
                QStringLiteral("real|real"), QStringLiteral("target.css|target.css") }));
    // A link never opens into what it points to.
    QVERIFY(!list.isFolderRow(1));
    QVERIFY(list.isFolderRow(2));
}

void TestFileLister::expandingListsContentsBeneath()
{
    makeFile(QStringLiteral("Blue.svxDesign/Info.plist"));
    makeFile(QStringLiteral("Blue.svxDesign/main.css"));
    makeFile(QStringLiteral("Blue.svxDesign/images/b.png"));
    makeFile(QStringLiteral("Blue.svxDesign/images/a.png"));
    makeFile(QStringLiteral("Red.svxDesign/Info.plist"));

    FileLister list;
    list.listfiles(m_root.path(), -1);
    QCOMPARE(list.rowCount(), 2);

    list.setExpanded(0, true);
    QVERIFY(list.isExpanded(0));
    QCOMPARE(rowsOf(list),
        QStringList({
            QStringLiteral("Blue.svxDesign|Blue.svxDesign"),
            QStringLiteral("images|Blue.svxDesign/images"),
            QStringLiteral("Info.plist|Blue.svxDesign/Info.plist"),
            QStringLiteral("main.css|Blue.svxDesign/main.css"),
            QStringLiteral("Red.svxDesign|Red.svxDesign"),
        }));

    list.setExpanded(1, true);
    const QStringList expected = {
        QStringLiteral("Blue.svxDesign|Blue.svxDesign"),
        QStringLiteral("images|Blue.svxDesign/images"),
        QStringLiteral("a.png|Blue.svxDesign/images/a.png"),
        QStringLiteral("b.png|Blue.svxDesign/images/b.png"),
        QStringLiteral("Info.plist|Blue.svxDesign/Info.plist"),
        QStringLiteral("main.css|Blue.svxDesign/main.css"),
        QStringLiteral("Red.svxDesign|Red.svxDesign"),
    };
    QCOMPARE(rowsOf(list), expected);
    QCOMPARE(list.itemAtRow(2)->parent(), list.itemAtRow(1));
    QCOMPARE(list.itemAtRow(4)->parent(), list.itemAtRow(0));
    QCOMPARE(list.itemAtRow(6)->parent(), nullptr);
    for (int row = 0; row < list.rowCount(); ++row) {
        QVERIFY(QDir::isAbsolutePath(list.cellText(row, 1)));
        QVERIFY(QFileInfo::exists(list.cellText(row, 1)));
        QCOMPARE(list.rowOfItem(list.itemAtRow(row)), row);
    }

    // Opening the lower design keeps every row above it and adds beneath it.
    list.setExpanded(6, true);
    QCOMPARE(list.rowCount(), 8);
    QCOMPARE(rowsOf(list).mid(0, 7), expected);
    QCOMPARE(rowsOf(list).at(7), QStringLiteral("Info.plist|Red.svxDesign/Info.plist"));
    QCOMPARE(m_dialogs.beeps(), 0);
}

void TestFileLister::reopeningReadsTheFolderAfresh()
{
    makeFile(QStringLiteral("Blue.svxDesign/main.css"));
    FileLister list;
    list.listfiles(m_root.path(), -1);
    list.setExpanded(0, true);
    QCOMPARE(list.rowCount(), 2);

    list.setExpanded(0, false);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.itemAtRow(0)->childCount(), 0);

    makeFile(QStringLiteral("Blue.svxDesign/added.js"));
    QVERIFY(QFile::remove(path(QStringLiteral("Blue.svxDesign/main.css"))));
    list.setExpanded(0, true);
    QCOMPARE(rowsOf(list),
        QStringList({ QStringLiteral("Blue.svxDesign|Blue.svxDesign"),
            QStringLiteral("added.js|Blue.svxDesign/added.js") }));

    // Expanding again without closing does not list the contents twice.
    list.Event_ExpandRow(0);
    QCOMPARE(list.rowCount(), 2);
}

void TestFileLister::expandingSomethingGoneBeeps_data()
{
    QTest::addColumn<bool>("openedBefore");
    QTest::addColumn<bool>("replaceByFile");

    QTest::newRow("deleted") << false << false;
    QTest::newRow("deleted after an earlier opening") << true << false;
    QTest::newRow("replaced by a file") << false << true;
}

void TestFileLister::expandingSomethingGoneBeeps()
{
    QFETCH(bool, openedBefore);
    QFETCH(bool, replaceByFile);
    makeFile(QStringLiteral("Blue.svxDesign/main.css"));
    makeFile(QStringLiteral("Red.svxDesign/main.css"));
    FileLister list;
    list.listfiles(m_root.path(), -1);
    if (openedBefore) {
        list.setExpanded(0, true);
        list.setExpanded(0, false);
    }

    QVERIFY(QDir(path(QStringLiteral("Blue.svxDesign"))).removeRecursively());
    if (replaceByFile)
        makeFile(QStringLiteral("Blue.svxDesign"));
    list.setExpanded(0, true);

    QCOMPARE(m_dialogs.beeps(), 1);
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.itemAtRow(0)->childCount(), 0);
    QCOMPARE(list.cellText(1, 0), QStringLiteral("Red.svxDesign"));
}

void TestFileLister::emptyFolderOpensQuietly()
{
    makeFolder(QStringLiteral("Empty.svxDesign"));
    makeFile(QStringLiteral("plain.css"));
    FileLister list;
    list.listfiles(m_root.path(), -1);

    list.setExpanded(0, true);
    QVERIFY(list.isExpanded(0));
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(m_dialogs.beeps(), 0);

    // A plain file's row does not open; asking it to beeps.
    list.Event_ExpandRow(1);
    QCOMPARE(m_dialogs.beeps(), 1);
    QCOMPARE(list.rowCount(), 2);
}

void TestFileLister::selectionAndRemoval()
{
    makeFile(QStringLiteral("Blue.svxDesign/main.css"));
    makeFile(QStringLiteral("Blue.svxDesign/print.css"));
    makeFile(QStringLiteral("Red.svxDesign/main.css"));
    FileLister list;
    QCOMPARE(list.oldlistindex(), 0);
    QSignalSpy changes(&list, &FileLister::Change);
    list.listfiles(m_root.path(), -1);
    list.setExpanded(0, true);

    list.setSelectedRow(2);
    QCOMPARE(list.selectedRow(), 2);
    QCOMPARE(list.oldlistindex(), 2);
    QCOMPARE(changes.count(), 1);

    // Closing the folder takes the selected child with it.
    list.setExpanded(0, false);
    QCOMPARE(list.selectedRow(), -1);
    QCOMPARE(list.oldlistindex(), -1);
    QCOMPARE(changes.count(), 2);

    list.setSelectedRow(1);
    QCOMPARE(list.cellText(list.selectedRow(), 0), QStringLiteral("Red.svxDesign"));
    list.setSelectedRow(-1);
    QCOMPARE(list.selectedRow(), -1);
    QCOMPARE(list.oldlistindex(), -1);

    list.setCellText(1, 0, QStringLiteral("Green.svxDesign"));
    list.setCellText(1, 1, path(QStringLiteral("Green.svxDesign")));
    QCOMPARE(list.cellText(1, 0), QStringLiteral("Green.svxDesign"));
    QCOMPARE(list.cellText(1, 1), path(QStringLiteral("Green.svxDesign")));
    QCOMPARE(list.cellText(1, 2), QString());
    QCOMPARE(list.cellText(5, 0), QString());

    list.setExpanded(0, true);
    list.removeRow(0);
    QCOMPARE(rowsOf(list), QStringList(QStringLiteral("Green.svxDesign|Green.svxDesign")));
    list.removeAllRows();
    QCOMPARE(list.rowCount(), 0);
}

void TestFileLister::focusAndDoubleClick()
{
    makeFolder(QStringLiteral("Blue.svxDesign"));
    FileLister list;
    list.listfiles(m_root.path(), -1);
    QSignalSpy focus(&list, &FileLister::GotFocus);
    QSignalSpy doubleClicks(&list, &FileLister::DoubleClick);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&list, &focusIn);
    QCOMPARE(focus.count(), 1);

    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    const QRect rect = list.visualItemRect(list.itemAtRow(0));
    // A double click arrives as a click followed by the double-click event.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(doubleClicks.count(), 1);
    // The double click is the owner's; it does not also open the folder.
    QVERIFY(!list.isExpanded(0));
}

void TestFileLister::rowsPaintTheirOwnBackground()
{
    makeFile(QStringLiteral("a.css"));
    makeFile(QStringLiteral("b.css"));
    FileLister list;
    list.setHeading(QStringLiteral("User designs (browse/edit)"));
    QCOMPARE(list.heading(), QStringLiteral("User designs (browse/edit)"));
    list.resize(300, 200);
    list.listfiles(m_root.path(), -1);
    list.setSelectedRow(1);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    const QRect unselected = list.visualItemRect(list.itemAtRow(0));
    const QRect selected = list.visualItemRect(list.itemAtRow(1));
    QCOMPARE(unselected.height(), ListRowColours::rowHeight);
    QCOMPARE(selected.height(), ListRowColours::rowHeight);

    // Sample at the right end of the rows, away from icon and text.
    const QImage shot = list.viewport()->grab().toImage();
    const int x = shot.width() - 4;
    QCOMPARE(shot.pixelColor(x, unselected.top() + 10), ListRowColours::unselected);
    QCOMPARE(shot.pixelColor(x, selected.top()), ListRowColours::selectedLine(0));
    for (const int y : { 10, 19 }) {
        const QColor seen = shot.pixelColor(x, selected.top() + y);
        QVERIFY2(ListRowColours::near(seen, ListRowColours::selectedLine(y)), qPrintable(seen.name()));
    }
    // Below the last row the list keeps its row colour.
    QCOMPARE(shot.pixelColor(x, shot.height() - 4), ListRowColours::unselected);
    QCOMPARE(list.palette().color(QPalette::HighlightedText), QColor(Qt::black));
}

void TestFileLister::gradientColour_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("height");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("top") << 0 << 20 << QColor(170, 180, 194);
    QTest::newRow("middle") << 10 << 20 << QColor(150, 161, 177);
    QTest::newRow("bottom") << 20 << 20 << QColor(130, 143, 160);
    QTest::newRow("quarter of an odd height") << 5 << 21 << QColor(160, 171, 185);
    QTest::newRow("no height") << 0 << 0 << QColor(170, 180, 194);
}

void TestFileLister::gradientColour()
{
    QFETCH(int, y);
    QFETCH(int, height);
    QFETCH(QColor, expected);
    const QColor colour = selectionGradientColour(y, height);
    // Truncating or rounding the components may differ by one unit.
    QVERIFY2(qAbs(colour.red() - expected.red()) <= 1, qPrintable(colour.name()));
    QVERIFY2(qAbs(colour.green() - expected.green()) <= 1, qPrintable(colour.name()));
    QVERIFY2(qAbs(colour.blue() - expected.blue()) <= 1, qPrintable(colour.name()));
}

void TestFileLister::iconPicture_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("themed");

    for (const bool themed : { true, false }) {
        const char *theme = themed ? "theme" : "no theme";
        QTest::addRow("file, %s", theme) << QStringLiteral("main.css") << themed;
        QTest::addRow("folder, %s", theme) << QStringLiteral("images") << themed;
        QTest::addRow("design, %s", theme) << QStringLiteral("Blue.svxDesign") << themed;
        QTest::addRow("unknown extension, %s", theme) << QStringLiteral("data.qqqzz") << themed;
        QTest::addRow("missing item, %s", theme) << QStringLiteral("gone.png") << themed;
    }
}

void TestFileLister::iconPicture()
{
    QFETCH(QString, item);
    QFETCH(bool, themed);
    makeFolder(QStringLiteral("images"));
    makeFolder(QStringLiteral("Blue.svxDesign"));
    makeFile(QStringLiteral("main.css"));
    makeFile(QStringLiteral("data.qqqzz"));

    FileIcons::instance(); // picks a theme when the platform has none
    const QString theme = QIcon::themeName();
    if (themed && !QIcon::hasThemeIcon(QStringLiteral("folder")))
        QSKIP("no icon theme installed");
    if (!themed)
        QIcon::setThemeName(QStringLiteral("kestrelbox-no-such-theme"));
    FileIcons::instance().clear();
    const QImage picture = getIcon(path(item));
    QIcon::setThemeName(theme);
    FileIcons::instance().clear();

    QCOMPARE(picture.size(), QSize(32, 32));
    QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
    const QRect square(10, 7, 16, 16);
    int painted = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(picture.pixel(x, y)) == 0)
                continue;
            QVERIFY2(square.contains(x, y), qPrintable(QStringLiteral("painted at %1,%2").arg(x).arg(y)));
            ++painted;
        }
    }
    QVERIFY(painted > 20);
}

void TestFileLister::iconsAreSharedPerType()
{
    makeFile(QStringLiteral("one.css"));
    makeFile(QStringLiteral("two.CSS"));
    makeFile(QStringLiteral("page.html"));
    // The type comes from the name alone: this "picture" holds text.
    makeFile(QStringLiteral("text.png"));
    FileIcons &icons = FileIcons::instance();

    QCOMPARE(getIcon(path(QStringLiteral("one.css"))).cacheKey(),
        getIcon(path(QStringLiteral("two.CSS"))).cacheKey());
    // Types differ in picture only where an icon theme draws them; without
    // one every file has the same drawn stand-in.
    if (QIcon::hasThemeIcon(QStringLiteral("folder"))) {
        QVERIFY(getIcon(path(QStringLiteral("one.css"))).cacheKey()
            != getIcon(path(QStringLiteral("page.html"))).cacheKey());
    }
    QCOMPARE(icons.typeName(QStringLiteral("text.png"), false), QStringLiteral("image/png"));
    QCOMPARE(icons.typeName(QStringLiteral("Blue.svxDesign"), true), QStringLiteral("inode/directory"));
    // A folder is drawn by the names the MIME database gives its type, known
    // without reading the database.
    const QMimeType folder = QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory"));
    QVERIFY(folder.isValid());
    QCOMPARE(FileIcons::folderIconNames(), QStringList({ folder.iconName(), folder.genericIconName() }));
}

// A folder over the limit is read in the background and its rows arrive a
// batch per turn of the event loop, by the same rules and in the same order
// as a small folder's.
void TestFileLister::bigFolderArrivesInBatches_data()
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

void TestFileLister::bigFolderArrivesInBatches()
{
    QFETCH(int, items);
    QFETCH(int, readAtOnce);
    QFETCH(int, rowsPerTurn);
    QFETCH(bool, inBackground);
    makeItems(QStringLiteral("folder"), items);
    makeFile(QStringLiteral("folder/secret.txt"));
    QVERIFY(TestFiles::write(path(QStringLiteral("folder/.hidden")), "secret.txt\n"));
    makeFile(QStringLiteral("folder/Sub/inside.css"));
    makeFolder(QStringLiteral("real"));
    QVERIFY(QFile::link(path(QStringLiteral("real")), path(QStringLiteral("folder/Link.svxDesign"))));
    QVERIFY(TestFiles::writeNative(QFile::encodeName(path(QStringLiteral("folder/"))) + "caf\xe9.txt", "x"));

    // The same folder listed at once is what the background listing must give.
    FileLister atOnce;
    atOnce.listfiles(path(QStringLiteral("folder")), -1);
    const QStringList expected = rowsOf(atOnce);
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
    list.listfiles(path(QStringLiteral("folder")), -1);
    QCOMPARE(list.isListing(), inBackground);
    QCOMPARE(list.rowCount(), inBackground ? 0 : items + 3);
    settle(list);

    QCOMPARE(rowsOf(list), expected);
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
void TestFileLister::listingInterrupted_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("afterFirstBatch");
    QTest::addColumn<QStringList>("expected");

    const QStringList blue = { QStringLiteral("0 Blue.svxDesign"), QStringLiteral("1 Blue.svxDesign/big") };
    const QStringList rest
        = { QStringLiteral("1 Blue.svxDesign/main.css"), QStringLiteral("0 Red.svxDesign") };
    const QStringList whole = blue + itemRows(2, QStringLiteral("Blue.svxDesign/big"), 400) + rest;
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

void TestFileLister::listingInterrupted()
{
    QFETCH(QString, action);
    QFETCH(bool, afterFirstBatch);
    QFETCH(QStringList, expected);
    makeItems(QStringLiteral("Blue.svxDesign/big"), 400);
    makeFile(QStringLiteral("Blue.svxDesign/main.css"));
    makeFile(QStringLiteral("Red.svxDesign/main.css"));
    makeItems(QStringLiteral("Red.svxDesign/other"), 60);

    FileLister list;
    list.setListingLimits(50, 40);
    list.listfiles(m_root.path(), -1);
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
    settle(list);
    // Another big folder, listed after: any dropped result comes first.
    list.listfiles(path(QStringLiteral("Red.svxDesign/other")), -1);
    settle(list);

    QCOMPARE(treeOf(list), expected + itemRows(0, QStringLiteral("Red.svxDesign/other"), 60));
    for (int row = 0; row < list.rowCount(); ++row)
        QCOMPARE(list.rowOfItem(list.itemAtRow(row)), row);
    QVERIFY(list.viewport()->cursor().shape() != Qt::BusyCursor);
}

// A list that goes while a folder is still being read waits for the reading
// and takes nothing from it (a sanitizer build stops at once if it does).
void TestFileLister::destroyedWhileListing()
{
    for (const bool afterFirstBatch : { false, true }) {
        makeItems(QStringLiteral("big"), 300);
        auto *list = new FileLister;
        list->setListingLimits(10, 20);
        list->listfiles(path(QStringLiteral("big")), -1);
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
void TestFileLister::finishingAListingNow()
{
    makeItems(QStringLiteral("Blue.svxDesign/big"), 120);
    FileLister list;
    list.setListingLimits(50, 40);
    list.listfiles(m_root.path(), -1);
    list.setExpanded(0, true);
    list.setExpanded(1, true);
    QVERIFY(list.isListing());
    list.finishListing(1);
    QVERIFY(!list.isListing());
    QCOMPARE(treeOf(list),
        QStringList({ QStringLiteral("0 Blue.svxDesign"), QStringLiteral("1 Blue.svxDesign/big") })
            + itemRows(2, QStringLiteral("Blue.svxDesign/big"), 120));

    // Partly added already: the rest follows, none twice.
    list.setExpanded(1, false);
    list.setExpanded(1, true);
    while (list.itemAtRow(1)->childCount() == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QVERIFY(list.isListing());
    list.finishListing(1);
    QVERIFY(!list.isListing());
    settle(list);
    QCOMPARE(list.rowCount(), 122);
    QCOMPARE(treeOf(list).mid(2), itemRows(2, QStringLiteral("Blue.svxDesign/big"), 120));

    // Finishing where nothing is on its way changes nothing.
    list.finishListing(0);
    list.finishListing(-1);
    QCOMPARE(list.rowCount(), 122);
}

// The rows of a big folder leave the tree at once when it closes, and are
// deleted over the next turns, or with the list (a sanitizer build reports
// any that are not).
void TestFileLister::collapsingManyRows()
{
    makeItems(QStringLiteral("Blue.svxDesign/big"), 120);
    makeFile(QStringLiteral("Blue.svxDesign/main.css"));
    FileLister list;
    list.setListingLimits(50, 4);
    list.listfiles(m_root.path(), -1);
    list.setExpanded(0, true);
    list.setExpanded(1, true);
    list.finishListing(1);
    QCOMPARE(list.rowCount(), 123);
    list.setSelectedRow(60);
    QCOMPARE(list.cellText(60, 0), QStringLiteral("item 59.txt"));

    list.setExpanded(1, false);
    QCOMPARE(treeOf(list),
        QStringList({ QStringLiteral("0 Blue.svxDesign"), QStringLiteral("1 Blue.svxDesign/big"),
            QStringLiteral("1 Blue.svxDesign/main.css") }));
    QCOMPARE(list.itemAtRow(1)->childCount(), 0);
    QCOMPARE(list.selectedRow(), -1);

    // Opened again while the old rows are still being deleted, and closed
    // again with the list going at once.
    list.setExpanded(1, true);
    list.finishListing(1);
    QCOMPARE(treeOf(list).mid(2, 120), itemRows(2, QStringLiteral("Blue.svxDesign/big"), 120));
    QCoreApplication::processEvents();
    list.Event_CollapseRow(1);
    QCOMPARE(list.rowCount(), 3);
}

QTEST_MAIN(TestFileLister)

// Destroying a list empties its model after the list's own part is gone; the
// model's signals then must not reach the list (a Debug or sanitizer build
// stops at once when they do).
void TestFileLister::destroyedWithRowsShown()
{
    makeFile(QStringLiteral("Blue.svxDesign/main.css"));
    makeFile(QStringLiteral("Blue.svxDesign/images/logo.png"));
    makeFile(QStringLiteral("Red.svxDesign/main.css"));
    auto *list = new FileLister;
    list->listfiles(m_root.path(), -1);
    list->setExpanded(0, true);
    list->setExpanded(list->rowOfItem(list->itemAtRow(0)->child(0)), true);
    list->setSelectedRow(2);
    QCOMPARE(list->rowCount(), 5);
    list->show();

    int announcements = 0;
    connect(list->model(), &QAbstractItemModel::rowsRemoved, this, [&] { ++announcements; });
    connect(list->model(), &QAbstractItemModel::modelReset, this, [&] { ++announcements; });
    delete list;
    // The case this guards: the model did announce its emptying while the list died.
    QVERIFY(announcements > 0);
}

#include "tst_filelister.moc"
