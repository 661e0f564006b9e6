/*
 * Tests FileLister, the tree list of files and folders, against real folders built by
 * ListerFolders. It covers which entries a listing shows and in what order, and how rows open and
 * close by reading the disk each time. It also covers what selection, signals and beeps follow,
 * how rows paint their background and how file icons are drawn and cached by type. Every test
 * starts from an emptied folder tree and a cleared ScriptedDialogs, through which the list's beeps
 * are counted. Rows are compared through rowsOf, which pairs each row's name with its path
 * relative to the root, as "name|relative/path".
 */
#include "ScriptedDialogs.h"
#include "designs/FileIcons.h"
#include "designs/FileLister.h"

#include "ListRowColours.h"
#include "ListerFolders.h"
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

private:
    // The folder tree under test; init empties it and fails the test if that fails.
    ListerFolders m_folders;
    ScriptedDialogs m_dialogs;
};

void TestFileLister::init()
{
    // A leftover tree from an earlier test would change every listing below.
    QVERIFY(m_folders.clear());
    m_dialogs.clear();
    setDialogs(&m_dialogs);
}

void TestFileLister::cleanup()
{
    setDialogs(nullptr);
}

void TestFileLister::listingSkipsHiddenItems()
{
    // .DS_Store and .git begin with a dot and are left out of the listing.
    m_folders.makeFile(QStringLiteral("folder/.DS_Store"));
    m_folders.makeFolder(QStringLiteral("folder/images"));
    m_folders.makeFile(QStringLiteral("folder/main.css"));
    m_folders.makeFile(QStringLiteral("folder/secret.txt"));
    m_folders.makeFolder(QStringLiteral("folder/.git"));
    // The desktop's invisible mark: names listed in the folder's ".hidden".
    QVERIFY(TestFiles::write(m_folders.path(QStringLiteral("folder/.hidden")), "secret.txt\n"));

    FileLister list;
    list.listfiles(m_folders.path(QStringLiteral("folder")), -1);

    // Only images and main.css remain after dot names and names in .hidden are skipped.
    QCOMPARE(m_folders.rowsOf(list),
        QStringList({ QStringLiteral("images|folder/images"), QStringLiteral("main.css|folder/main.css") }));
    QVERIFY(list.isFolderRow(0));
    QVERIFY(!list.isFolderRow(1));
    // A folder row holds no children until opened, yet still shows the open indicator.
    QCOMPARE(list.itemAtRow(0)->childCount(), 0);
    QCOMPARE(list.itemAtRow(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // Not a folder: nothing is added.
    list.listfiles(m_folders.path(QStringLiteral("folder/main.css")), -1);
    // A path that does not exist adds nothing either; the two earlier rows stay.
    list.listfiles(m_folders.path(QStringLiteral("no such folder")), -1);
    QCOMPARE(list.rowCount(), 2);
}

void TestFileLister::listingOrder_data()
{
    // created names ending in '/' become folders; expected is the listed order of column 0.
    QTest::addColumn<QStringList>("created");
    QTest::addColumn<QStringList>("expected");

    // Digit runs compare by numeric value: 1, 2, 10, 100.
    QTest::newRow("numbers by value") << QStringList { "img10.png", "img2.png", "img100.png", "img1.png" }
                                      << QStringList { "img1.png", "img2.png", "img10.png", "img100.png" };
    QTest::newRow("letter case ignored") << QStringList { "c.css", "B2.css", "b.css", "A.css" }
                                         << QStringList { "A.css", "b.css", "B2.css", "c.css" };
    // Folders are not grouped first; they sort by name among the files.
    QTest::newRow("folders among files")
        << QStringList { "Zeta/", "beta.txt", "alpha/" } << QStringList { "alpha", "beta.txt", "Zeta" };
    // x007 and x7 have equal value and x007 is placed first; 8 is greater than 7, so x08 comes
    // last.
    QTest::newRow("leading zeros") << QStringList { "x08", "x7", "x007" }
                                   << QStringList { "x007", "x7", "x08" };
    // Runs longer than a 64-bit integer still compare by value: twenty 9s before a 1 followed by
    // twenty zeros.
    QTest::newRow("numbers beyond 64 bits") << QStringList { "v100000000000000000000",
        "v99999999999999999999" } << QStringList { "v99999999999999999999", "v100000000000000000000" };
    // Names equal apart from case are ordered upper case first: READ.ME, Read.me, read.me.
    QTest::newRow("names differing only in case")
        << QStringList { "read.me", "Read.me", "READ.ME" } << QStringList { "READ.ME", "Read.me", "read.me" };
    // Space, hyphen and dot all come before the digit 2 here, so "page2.html" is last.
    QTest::newRow("number against punctuation") << QStringList { "page2.html", "page.html", "page-1.html",
        "page 3.html" } << QStringList { "page 3.html", "page-1.html", "page.html", "page2.html" };
}

void TestFileLister::listingOrder()
{
    QFETCH(QStringList, created);
    QFETCH(QStringList, expected);
    // std::as_const keeps the range-for from detaching the shared list.
    for (const QString &name : std::as_const(created)) {
        if (name.endsWith(QLatin1Char('/')))
            m_folders.makeFolder(name);
        else
            m_folders.makeFile(name);
    }

    FileLister list;
    list.listfiles(m_folders.root(), -1);

    QStringList names;
    for (int row = 0; row < list.rowCount(); ++row) {
        names << list.cellText(row, 0);
        // Each row is a folder row exactly when its name was created with a trailing '/'.
        QCOMPARE(list.isFolderRow(row), created.contains(names.last() + QLatin1Char('/')));
    }
    QCOMPARE(names, expected);
}

void TestFileLister::linksAreListedAsThemselves()
{
    m_folders.makeFile(QStringLiteral("real/inside.css"));
    m_folders.makeFile(QStringLiteral("target.css"));
    // A link to a folder and a link to a file, both at the root.
    QVERIFY(
        QFile::link(m_folders.path(QStringLiteral("real")), m_folders.path(QStringLiteral("folder link"))));
    QVERIFY(QFile::link(
        m_folders.path(QStringLiteral("target.css")), m_folders.path(QStringLiteral("file link.css"))));

    FileLister list;
    list.listfiles(m_folders.root(), -1);

    // Links are listed under their own names and paths, sorted among the other entries.
    QCOMPARE(m_folders.rowsOf(list),
        QStringList(
            { QStringLiteral("file link.css|file link.css"), QStringLiteral("folder link|folder link"),
                QStringLiteral("real|real"), QStringLiteral("target.css|target.css") }));
    // A link never opens into what it points to.
    QVERIFY(!list.isFolderRow(1));
    // The real folder behind the link still opens.
    QVERIFY(list.isFolderRow(2));
}

void TestFileLister::expandingListsContentsBeneath()
{
    m_folders.makeFile(QStringLiteral("Blue.svxDesign/Info.plist"));
    m_folders.makeFile(QStringLiteral("Blue.svxDesign/main.css"));
    m_folders.makeFile(QStringLiteral("Blue.svxDesign/images/b.png"));
    m_folders.makeFile(QStringLiteral("Blue.svxDesign/images/a.png"));
    m_folders.makeFile(QStringLiteral("Red.svxDesign/Info.plist"));

    FileLister list;
    list.listfiles(m_folders.root(), -1);
    // Only the two designs at first; their contents are not read yet.
    QCOMPARE(list.rowCount(), 2);

    list.setExpanded(0, true);
    QVERIFY(list.isExpanded(0));
    // Opening row 0 inserts its entries directly beneath it in sorted order, with images first.
    QCOMPARE(m_folders.rowsOf(list),
        QStringList({
            QStringLiteral("Blue.svxDesign|Blue.svxDesign"),
            QStringLiteral("images|Blue.svxDesign/images"),
            QStringLiteral("Info.plist|Blue.svxDesign/Info.plist"),
            QStringLiteral("main.css|Blue.svxDesign/main.css"),
            QStringLiteral("Red.svxDesign|Red.svxDesign"),
        }));

    // Row 1 is now images; its two files land under it and push Info.plist and main.css down two
    // rows.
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
    QCOMPARE(m_folders.rowsOf(list), expected);
    // Parent links follow the disk: a.png under images, Info.plist under Blue.svxDesign,
    // Red.svxDesign at top level.
    QCOMPARE(list.itemAtRow(2)->parent(), list.itemAtRow(1));
    QCOMPARE(list.itemAtRow(4)->parent(), list.itemAtRow(0));
    QCOMPARE(list.itemAtRow(6)->parent(), nullptr);
    for (int row = 0; row < list.rowCount(); ++row) {
        QVERIFY(QDir::isAbsolutePath(list.cellText(row, 1)));
        QVERIFY(QFileInfo::exists(list.cellText(row, 1)));
        // rowOfItem inverts itemAtRow for every visible row.
        QCOMPARE(list.rowOfItem(list.itemAtRow(row)), row);
    }

    // Opening the lower design keeps every row above it and adds beneath it.
    list.setExpanded(6, true);
    QCOMPARE(list.rowCount(), 8);
    QCOMPARE(m_folders.rowsOf(list).mid(0, 7), expected);
    QCOMPARE(m_folders.rowsOf(list).at(7), QStringLiteral("Info.plist|Red.svxDesign/Info.plist"));
    // No beep for any of the three openings, since each was a real folder.
    QCOMPARE(m_dialogs.beeps(), 0);
}

void TestFileLister::reopeningReadsTheFolderAfresh()
{
    m_folders.makeFile(QStringLiteral("Blue.svxDesign/main.css"));
    FileLister list;
    list.listfiles(m_folders.root(), -1);
    list.setExpanded(0, true);
    QCOMPARE(list.rowCount(), 2);

    // Closing drops the children rather than hiding them, so childCount returns to 0.
    list.setExpanded(0, false);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.itemAtRow(0)->childCount(), 0);

    m_folders.makeFile(QStringLiteral("Blue.svxDesign/added.js"));
    QVERIFY(QFile::remove(m_folders.path(QStringLiteral("Blue.svxDesign/main.css"))));
    // Reopening reads the folder again: added.js shows and main.css no longer does.
    list.setExpanded(0, true);
    QCOMPARE(m_folders.rowsOf(list),
        QStringList({ QStringLiteral("Blue.svxDesign|Blue.svxDesign"),
            QStringLiteral("added.js|Blue.svxDesign/added.js") }));

    // Expanding again without closing does not list the contents twice.
    list.Event_ExpandRow(0);
    QCOMPARE(list.rowCount(), 2);
}

void TestFileLister::expandingSomethingGoneBeeps_data()
{
    // openedBefore opens and closes the row first, so a folder read once is gone when asked again;
    // replaceByFile leaves a plain file under the folder's name.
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
    m_folders.makeFile(QStringLiteral("Blue.svxDesign/main.css"));
    m_folders.makeFile(QStringLiteral("Red.svxDesign/main.css"));
    FileLister list;
    list.listfiles(m_folders.root(), -1);
    if (openedBefore) {
        list.setExpanded(0, true);
        list.setExpanded(0, false);
    }

    // The folder goes after listing, so row 0 still claims a folder.
    QVERIFY(QDir(m_folders.path(QStringLiteral("Blue.svxDesign"))).removeRecursively());
    if (replaceByFile)
        m_folders.makeFile(QStringLiteral("Blue.svxDesign"));
    list.setExpanded(0, true);

    // Exactly one beep, no children, and Red.svxDesign still at row 1: the failed opening changes
    // no rows.
    QCOMPARE(m_dialogs.beeps(), 1);
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.itemAtRow(0)->childCount(), 0);
    QCOMPARE(list.cellText(1, 0), QStringLiteral("Red.svxDesign"));
}

void TestFileLister::emptyFolderOpensQuietly()
{
    m_folders.makeFolder(QStringLiteral("Empty.svxDesign"));
    m_folders.makeFile(QStringLiteral("plain.css"));
    FileLister list;
    list.listfiles(m_folders.root(), -1);

    // An empty folder opens without a beep and adds no rows.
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
    m_folders.makeFile(QStringLiteral("Blue.svxDesign/main.css"));
    m_folders.makeFile(QStringLiteral("Blue.svxDesign/print.css"));
    m_folders.makeFile(QStringLiteral("Red.svxDesign/main.css"));
    FileLister list;
    // oldlistindex starts at 0 before any selection, not -1.
    QCOMPARE(list.oldlistindex(), 0);
    // Listing and opening below emit no Change; only the selection changes counted afterwards do.
    QSignalSpy changes(&list, &FileLister::Change);
    list.listfiles(m_folders.root(), -1);
    list.setExpanded(0, true);

    list.setSelectedRow(2);
    QCOMPARE(list.selectedRow(), 2);
    // oldlistindex follows the selected row, here main.css's sibling print.css at row 2.
    QCOMPARE(list.oldlistindex(), 2);
    QCOMPARE(changes.count(), 1);

    // Closing the folder takes the selected child with it.
    list.setExpanded(0, false);
    QCOMPARE(list.selectedRow(), -1);
    QCOMPARE(list.oldlistindex(), -1);
    // Losing the selection through a collapse is reported as a change too.
    QCOMPARE(changes.count(), 2);

    list.setSelectedRow(1);
    QCOMPARE(list.cellText(list.selectedRow(), 0), QStringLiteral("Red.svxDesign"));
    // -1 clears the selection, and oldlistindex follows to -1.
    list.setSelectedRow(-1);
    QCOMPARE(list.selectedRow(), -1);
    QCOMPARE(list.oldlistindex(), -1);

    // setCellText changes row 1's texts; later checks compare against these new texts.
    list.setCellText(1, 0, QStringLiteral("Green.svxDesign"));
    list.setCellText(1, 1, m_folders.path(QStringLiteral("Green.svxDesign")));
    QCOMPARE(list.cellText(1, 0), QStringLiteral("Green.svxDesign"));
    QCOMPARE(list.cellText(1, 1), m_folders.path(QStringLiteral("Green.svxDesign")));
    // A column or row past the end reads as an empty string.
    QCOMPARE(list.cellText(1, 2), QString());
    QCOMPARE(list.cellText(5, 0), QString());

    list.setExpanded(0, true);
    // Removing an opened row takes its children with it, leaving only Green.svxDesign.
    list.removeRow(0);
    QCOMPARE(m_folders.rowsOf(list), QStringList(QStringLiteral("Green.svxDesign|Green.svxDesign")));
    list.removeAllRows();
    QCOMPARE(list.rowCount(), 0);
}

void TestFileLister::focusAndDoubleClick()
{
    m_folders.makeFolder(QStringLiteral("Blue.svxDesign"));
    FileLister list;
    list.listfiles(m_folders.root(), -1);
    QSignalSpy focus(&list, &FileLister::GotFocus);
    QSignalSpy doubleClicks(&list, &FileLister::DoubleClick);
    // A focus-in event sent directly emits GotFocus without the widget being shown.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&list, &focusIn);
    QCOMPARE(focus.count(), 1);

    list.show();
    // Mouse events need the widget on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // Clicks land at the centre of row 0's rectangle in viewport coordinates.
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
    m_folders.makeFile(QStringLiteral("a.css"));
    m_folders.makeFile(QStringLiteral("b.css"));
    FileLister list;
    // The heading is stored and read back unchanged.
    list.setHeading(QStringLiteral("User designs (browse/edit)"));
    QCOMPARE(list.heading(), QStringLiteral("User designs (browse/edit)"));
    list.resize(300, 200);
    list.listfiles(m_folders.root(), -1);
    // Row 1 is selected so both row looks are on screen together.
    list.setSelectedRow(1);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    const QRect unselected = list.visualItemRect(list.itemAtRow(0));
    const QRect selected = list.visualItemRect(list.itemAtRow(1));
    // Both rows take the fixed height from ListRowColours.
    QCOMPARE(unselected.height(), ListRowColours::rowHeight);
    QCOMPARE(selected.height(), ListRowColours::rowHeight);

    // Sample at the right end of the rows, away from icon and text.
    const QImage shot = list.viewport()->grab().toImage();
    // 4 pixels in from the right edge.
    const int x = shot.width() - 4;
    QCOMPARE(shot.pixelColor(x, unselected.top() + 10), ListRowColours::unselected);
    // The selected row's top line is exactly the gradient's first colour; lower lines are compared
    // with near() since blending may shift them slightly.
    QCOMPARE(shot.pixelColor(x, selected.top()), ListRowColours::selectedLine(0));
    for (const int y : { 10, 19 }) {
        const QColor seen = shot.pixelColor(x, selected.top() + y);
        QVERIFY2(ListRowColours::near(seen, ListRowColours::selectedLine(y)), qPrintable(seen.name()));
    }
    // Below the last row the list keeps its row colour.
    QCOMPARE(shot.pixelColor(x, shot.height() - 4), ListRowColours::unselected);
    // The palette's highlighted text colour is black.
    QCOMPARE(list.palette().color(QPalette::HighlightedText), QColor(Qt::black));
}

void TestFileLister::gradientColour_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("height");
    QTest::addColumn<QColor>("expected");

    // The gradient runs from (170,180,194) at y=0 to (130,143,160) at y=height.
    QTest::newRow("top") << 0 << 20 << QColor(170, 180, 194);
    // y=10 of 20 is halfway: (170+130)/2=150, (180+143)/2=161.5, (194+160)/2=177.
    QTest::newRow("middle") << 10 << 20 << QColor(150, 161, 177);
    QTest::newRow("bottom") << 20 << 20 << QColor(130, 143, 160);
    // y=5 of 21 is 5/21≈0.238 of the way: red 170−40·0.238≈160.5, green 180−37·0.238≈171.2, blue
    // 194−34·0.238≈185.9, within one unit of the expected colour.
    QTest::newRow("quarter of an odd height") << 5 << 21 << QColor(160, 171, 185);
    // Zero height must still give the top colour.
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
    // Each item is drawn twice: once with the platform's theme and once with a theme name set
    // below.
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("themed");

    for (const bool themed : { true, false }) {
        const char *theme = themed ? "theme" : "no theme";
        QTest::addRow("file, %s", theme) << QStringLiteral("main.css") << themed;
        QTest::addRow("folder, %s", theme) << QStringLiteral("images") << themed;
        QTest::addRow("design, %s", theme) << QStringLiteral("Blue.svxDesign") << themed;
        QTest::addRow("unknown extension, %s", theme) << QStringLiteral("data.qqqzz") << themed;
        // gone.png is never created, so its picture comes from the name alone.
        QTest::addRow("missing item, %s", theme) << QStringLiteral("gone.png") << themed;
    }
}

void TestFileLister::iconPicture()
{
    QFETCH(QString, item);
    QFETCH(bool, themed);
    m_folders.makeFolder(QStringLiteral("images"));
    m_folders.makeFolder(QStringLiteral("Blue.svxDesign"));
    m_folders.makeFile(QStringLiteral("main.css"));
    m_folders.makeFile(QStringLiteral("data.qqqzz"));

    FileIcons::instance(); // picks a theme when the platform has none
    const QString theme = QIcon::themeName();
    // Themed rows need a theme that has a folder icon; without one they are skipped.
    if (themed && !QIcon::hasThemeIcon(QStringLiteral("folder")))
        QSKIP("no icon theme installed");
    // Switches to a theme name the test relies on not being installed, so the lookup without a
    // theme is exercised.
    if (!themed)
        QIcon::setThemeName(QStringLiteral("kestrelbox-no-such-theme"));
    // Cleared so icons cached under the previous theme are not reused.
    FileIcons::instance().clear();
    const QImage picture = getIcon(m_folders.path(item));
    // Theme and cache are restored for the rows that follow, before any check can fail.
    QIcon::setThemeName(theme);
    FileIcons::instance().clear();

    // Every picture is 32×32 premultiplied ARGB, painted only inside the 16×16 square at (10,7), x
    // 10 to 25 and y 7 to 22; more than 20 painted pixels rules out a blank image.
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
    m_folders.makeFile(QStringLiteral("one.css"));
    m_folders.makeFile(QStringLiteral("two.CSS"));
    m_folders.makeFile(QStringLiteral("page.html"));
    // The type comes from the name alone: this "picture" holds text.
    m_folders.makeFile(QStringLiteral("text.png"));
    FileIcons &icons = FileIcons::instance();

    // one.css and two.CSS return images with the same cache key: the suffix's case does not split
    // the type.
    QCOMPARE(getIcon(m_folders.path(QStringLiteral("one.css"))).cacheKey(),
        getIcon(m_folders.path(QStringLiteral("two.CSS"))).cacheKey());
    // Types differ in picture only where an icon theme draws them; without
    // one every file has the same drawn stand-in.
    if (QIcon::hasThemeIcon(QStringLiteral("folder"))) {
        QVERIFY(getIcon(m_folders.path(QStringLiteral("one.css"))).cacheKey()
            != getIcon(m_folders.path(QStringLiteral("page.html"))).cacheKey());
    }
    QCOMPARE(icons.typeName(QStringLiteral("text.png"), false), QStringLiteral("image/png"));
    // The second argument marks a folder, so a design name gives inode/directory.
    QCOMPARE(icons.typeName(QStringLiteral("Blue.svxDesign"), true), QStringLiteral("inode/directory"));
    // A folder is drawn by the names the MIME database gives its type, known
    // without reading the database.
    const QMimeType folder = QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory"));
    QVERIFY(folder.isValid());
    // folderIconNames lists the icon name, then the generic icon name, that the database gives
    // inode/directory.
    QCOMPARE(FileIcons::folderIconNames(), QStringList({ folder.iconName(), folder.genericIconName() }));
}

// Generates main(); the member defined after it still runs as one of the class's test slots.
QTEST_MAIN(TestFileLister)

// Destroying a list empties its model after the list's own part is gone; the
// model's signals then must not reach the list (a Debug or sanitizer build
// stops at once when they do).
void TestFileLister::destroyedWithRowsShown()
{
    m_folders.makeFile(QStringLiteral("Blue.svxDesign/main.css"));
    m_folders.makeFile(QStringLiteral("Blue.svxDesign/images/logo.png"));
    m_folders.makeFile(QStringLiteral("Red.svxDesign/main.css"));
    auto *list = new FileLister;
    list->listfiles(m_folders.root(), -1);
    list->setExpanded(0, true);
    // Opens images, the first child of Blue.svxDesign, giving five rows: Blue.svxDesign, images,
    // logo.png, main.css, Red.svxDesign.
    list->setExpanded(list->rowOfItem(list->itemAtRow(0)->child(0)), true);
    // Row 2 (logo.png) is selected, a row two opened levels deep.
    list->setSelectedRow(2);
    QCOMPARE(list->rowCount(), 5);
    list->show();

    int announcements = 0;
    // The connections are tied to the test object, not the list, so they still fire while the list
    // is being destroyed.
    connect(list->model(), &QAbstractItemModel::rowsRemoved, this, [&] { ++announcements; });
    connect(list->model(), &QAbstractItemModel::modelReset, this, [&] { ++announcements; });
    // Deleted with nested rows, a selection and a shown window all in place.
    delete list;
    // The case this guards: the model did announce its emptying while the list died.
    QVERIFY(announcements > 0);
}

#include "tst_filelister.moc"
