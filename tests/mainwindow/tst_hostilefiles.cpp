/*
 * Selects hostile items through the real main window and checks what it shows for each: the
 * preview's message, the picture if any, the text view, toolbar states and the size label.
 * initTestCase builds every fixture once, in the user designs folder, the installed designs folder
 * and a temporary folder holding an uninstalled design list and a link target; cleanupTestCase
 * gives the closed folders their permissions back. init opens a fresh window with default
 * preferences under a 60-second alarm, and cleanup closes it and cancels the alarm. The memory
 * check compares peaks, so it relies on running first.
 */
#include "CraftedPictures.h"
#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "SpecialFiles.h"
#include "TestFiles.h"
#include "app/App.h"
#include "app/Globals.h"
#include "designs/DesignDiscovery.h"
#include "designs/FileIcons.h"
#include "designs/FileLister.h"
#include "designs/rules/Classification.h"
#include "designs/rules/PictureCheck.h"
#include "mainwindow/BackdropCanvas.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/Window1.h"
#include "mainwindow/WindowSplitter.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace CraftedPictures;

namespace {

// Hostile fixtures, made here: what a design downloaded from anywhere may hold.
const char *const hostile = "Hostile.svxDesign";

// Made when first needed, after the memory of the bomb cases was measured.
bool makeLargePicture(const QString &path, QSize size, QImage::Format format)
{
    // An existing file is reused, so the 9000² and 5000² pictures are made once per run and shared
    // by the tests that need them.
    if (QFileInfo::exists(path))
        return true;
    QImage picture(size, format);
    picture.fill(QColor(40, 160, 60));
    return picture.save(path);
}

QColor shownColourAt(QWidget *widget, QPoint point)
{
    // What the window's backing store holds, as the screen would show it:
    // grab() would paint afresh and hide a missing repaint.
    const QPoint global = widget->mapTo(widget->window(), point);
    // mapTo gives a point in the window, which is where grabWindow's image places it.
    const QImage shown = widget->window()->screen()->grabWindow(widget->window()->winId()).toImage();
    return shown.pixelColor(global);
}

} // namespace

// Designs from anywhere: FIFOs, sockets and links to them, crafted picture
// headers (decompression bombs), damaged pictures, names that are not valid
// UTF-8, links to designs, folders that cannot be read. Each is selected
// through the real window: the window keeps answering, memory stays bounded,
// and the preview says why it shows no picture. A FIFO opened the ordinary
// way blocks for good, so every case runs under an alarm that ends the test
// program, a failure, instead of hanging the suite.
class HostileFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // QTest runs these in the order declared, so bombsAreNeverDecoded, whose peak measure needs a
    // process that has decoded nothing large yet, comes before every test that does.
    void bombsAreNeverDecoded_data();
    void bombsAreNeverDecoded();
    void nothingButRegularFilesIsOpened_data();
    void nothingButRegularFilesIsOpened();
    void thumbnailsThatAreNotFilesShowTheFolder_data();
    void thumbnailsThatAreNotFilesShowTheFolder();
    void picturesThatCannotBeShownSayWhy_data();
    void picturesThatCannotBeShownSayWhy();
    void largePicturesDecodeAwayFromTheWindow();
    void aNewerSelectionWinsOverAnOlderDecode();
    void picturesAreRefittedWhenThePreviewGrows_data();
    void picturesAreRefittedWhenThePreviewGrows();
    void clearingTheUserSelectionRepaintsTheSplash();
    void linksAreMarkedAndNameTheirTarget();
    void namesThatAreNotUtf8AreListedAndExplained();
    void aLinkToADesignIsListedAsADesign();
    void foldersThatCannotBeReadSayWhy_data();
    void foldersThatCannotBeReadSayWhy();

private:
    // Path of the hostile design in the user designs folder.
    static QString userDesign() { return Paths::userDesignsFolder() + '/' + hostile; }
    // The list of that name; the uninstalled list is first shown as the user
    // shows it, over the others. Null when it could not be shown.
    FileLister *shownList(const QString &name);
    QString message() const { return m_window->Canvas1->message(); }
    bool enabled(ToolbarItem item) const { return m_window->toolbarStates().isEnabled(item); }

    // Temporary folder outside the designs folders; it holds the uninstalled list and a linked
    // design's target, and is removed with the test object.
    QTemporaryDir m_elsewhere;
    // Folder the uninstalled list is opened from, set in initTestCase.
    QString m_uninstalled;
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
};

void HostileFilesTest::initTestCase()
{
    QVERIFY(m_elsewhere.isValid());
    // Both folders are cleared first so nothing from an earlier run is listed among the fixtures.
    QDir(Paths::applicationsFolder()).removeRecursively();
    QDir(Paths::userDesignsFolder()).removeRecursively();
    const QString design = TestFiles::makeDesign(Paths::userDesignsFolder(), hostile);
    const QString file = design + '/';

    QVERIFY(TestFiles::write(file + "main.css", "body {}\n"));
    // A FIFO, a hidden FIFO with links to it under a stylesheet's and a picture's name, a socket
    // named as a picture, a link to a device and a link within the design; the links to .pipe and
    // main.css are relative, so they resolve within the design folder.
    QVERIFY(SpecialFiles::makeFifo(file + "fifo.css"));
    QVERIFY(SpecialFiles::makeFifo(file + ".pipe"));
    QVERIFY(QFile::link(".pipe", file + "link-to-fifo.css"));
    QVERIFY(QFile::link(".pipe", file + "link-to-fifo.png"));
    QVERIFY(SpecialFiles::makeSocket(file + "socket.png"));
    // Reading /dev/zero never reaches an end, so opening it the ordinary way would never finish.
    QVERIFY(QFile::link("/dev/zero", file + "device.jpg"));
    QVERIFY(QFile::link("main.css", file + "inside-link.css"));

    // Each crafted file declares a size in its header far beyond what the window may decode; the
    // smallest, the 16000² greyscale PNG, would take 16000 × 16000 × 4 = 1024 MB at four bytes a
    // pixel.
    QVERIFY(TestFiles::write(
        file + "bomb.jpg", progressiveJpegDeclaring({ 40000, 40000 }, QImage::Format_RGB32)));
    QVERIFY(TestFiles::write(
        file + "grey-bomb.jpg", progressiveJpegDeclaring({ 40000, 40000 }, QImage::Format_Grayscale8)));
    QVERIFY(
        TestFiles::write(file + "huge-grey.png", pngDeclaring({ 16000, 16000 }, QImage::Format_Grayscale8)));
    QVERIFY(TestFiles::write(file + "huge.png", pngDeclaring({ 20000, 20000 }, QImage::Format_RGB32)));
    QVERIFY(TestFiles::write(file + "screen.gif", gifWithScreen(65535)));
    QVERIFY(TestFiles::write(file + "huge.bmp", bmpHeaderOnly(30000, 30000)));
    QVERIFY(TestFiles::write(file + "huge.tga", tgaHeaderOnly(60000, 60000)));
    const QByteArray whole = encoded(noise({ 300, 200 }, QImage::Format_RGB32), "PNG");
    // Half of a valid 300 × 200 PNG: the header still gives the size, but the pixels end early.
    QVERIFY(TestFiles::write(file + "truncated.png", whole.left(whole.size() / 2)));

    // A solid red banner, small enough to show, whose colour later tests look for on screen.
    QImage banner(1200, 400, QImage::Format_RGB32);
    banner.fill(QColor(220, 30, 30));
    QVERIFY(banner.save(file + "banner.png"));

    // Makes a design folder and returns its path with a trailing slash, ready for a file name.
    const auto thumbnailDesign = [](const QString &folder, const char *name) {
        return TestFiles::makeDesign(folder, QString::fromUtf8(name)) + '/';
    };
    // The same three thumbnail cases go into both the user and installed lists; the uninstalled
    // list gets two of them below.
    for (const QString &folder : { Paths::userDesignsFolder(), MainWindowFixture::installedDesigns() }) {
        QVERIFY(SpecialFiles::makeFifo(thumbnailDesign(folder, "FifoTiff.svxDesign") + "thumbnail.tiff"));
        QVERIFY(SpecialFiles::makeFifo(thumbnailDesign(folder, "FifoPng.svxDesign") + "thumbnail.png"));
        QVERIFY(TestFiles::write(thumbnailDesign(folder, "BombThumb.svxDesign") + "thumbnail.png",
            progressiveJpegDeclaring({ 40000, 40000 }, QImage::Format_RGB32)));
    }
    // A normal, wide thumbnail that the refitting test can watch grow.
    QImage wide(1600, 1000, QImage::Format_RGB32);
    wide.fill(QColor(30, 30, 220));
    QVERIFY(wide.save(thumbnailDesign(Paths::userDesignsFolder(), "Wide.svxDesign") + "thumbnail.png"));

    m_uninstalled = m_elsewhere.filePath("uninstalled");
    QVERIFY(SpecialFiles::makeFifo(thumbnailDesign(m_uninstalled, "FifoPng.svxDesign") + "thumbnail.png"));
    QVERIFY(TestFiles::write(thumbnailDesign(m_uninstalled, "BombThumb.svxDesign") + "thumbnail.png",
        progressiveJpegDeclaring({ 40000, 40000 }, QImage::Format_RGB32)));

    // Names that are not valid UTF-8, as an archive from another system makes them.
    const QByteArray users = QFile::encodeName(Paths::userDesignsFolder());
    // Made with POSIX calls on byte strings, so the name's bytes reach the file system unchanged.
    QVERIFY(::mkdir((users + "/Caf\xE9.svxDesign").constData(), 0755) == 0);
    const QByteArray lone = QFile::encodeName(design) + "/lone\xFF.css";
    const int descriptor = ::open(lone.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(descriptor >= 0);
    // Five bytes, the whole of "a {}\n".
    QCOMPARE(::write(descriptor, "a {}\n", 5), ssize_t(5));
    ::close(descriptor);

    // A design that is a link to a design folder kept elsewhere.
    const QString real = TestFiles::makeDesign(m_elsewhere.filePath("real"), "Elsewhere.svxDesign");
    // The link's target lies in the temporary folder, outside every designs folder.
    QVERIFY(QFile::link(real, Paths::userDesignsFolder() + "/Linked.svxDesign"));

    // Folders nobody may read.
    const QString closed = TestFiles::makeDesign(Paths::userDesignsFolder(), "Closed.svxDesign");
    // No permissions at all, so not even the owner can list the design.
    QVERIFY(QFile::setPermissions(closed, QFileDevice::Permissions()));
    QVERIFY(QDir().mkpath(file + "locked"));
    QVERIFY(TestFiles::write(file + "locked/inside.css", "p {}\n"));
    // The file is written before the folder is closed, so the locked folder is not empty.
    QVERIFY(QFile::setPermissions(file + "locked", QFileDevice::Permissions()));
}

void HostileFilesTest::cleanupTestCase()
{
    // The throwaway home is removed after the test; closed folders would stop that.
    QFile::setPermissions(Paths::userDesignsFolder() + "/Closed.svxDesign",
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The same owner permissions for the locked folder inside the hostile design.
    QFile::setPermissions(
        userDesign() + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void HostileFilesTest::init()
{
    // Whatever would block for good fails here instead.
    ::alarm(60);
    // Scripted answers and preferences start empty for each test, and each test gets a freshly
    // opened window.
    m_dialogs.clear();
    prefsDict() = PrefsDictionary();
    QVERIFY(m_window.open(m_dialogs));
}

void HostileFilesTest::cleanup()
{
    // The window closes before the alarm is cancelled, so a close that blocks is caught as well.
    m_window.close();
    ::alarm(0);
}

FileLister *HostileFilesTest::shownList(const QString &name)
{
    // Lists are found by object name, as the data tables give them.
    FileLister *list = m_window->findChild<FileLister *>(name);
    // The uninstalled list stays hidden until it is opened from m_uninstalled; a failure to open
    // returns null, which each test turns into a failure.
    if (list == m_window->uninstalledList && list->isHidden() && !m_window.openUninstalled(m_uninstalled))
        return nullptr;
    return list;
}

void HostileFilesTest::bombsAreNeverDecoded_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("shown");
    // The size in the message comes from the header, with × between the sides.
    const QString tooLarge = "This picture is too large to preview (%1).";
    const QString bomb = tooLarge.arg("40000 × 40000");
    QTest::newRow("progressive JPEG, 40000 × 40000") << "ListBox2"
                                                     << "Hostile.svxDesign/bomb.jpg" << bomb;
    QTest::newRow("greyscale progressive JPEG") << "ListBox2"
                                                << "Hostile.svxDesign/grey-bomb.jpg" << bomb;
    QTest::newRow("GIF with a 65535² screen")
        << "ListBox2"
        << "Hostile.svxDesign/screen.gif" << tooLarge.arg("65535 × 65535");
    // Qt's readers refuse these headers themselves, without telling the size.
    const QString damaged = "This picture is damaged or in a format Kestrelbox can't read.";
    QTest::newRow("header-only BMP") << "ListBox2"
                                     << "Hostile.svxDesign/huge.bmp" << damaged;
    QTest::newRow("header-only TGA") << "ListBox2"
                                     << "Hostile.svxDesign/huge.tga" << damaged;
    // The JPEG bomb saved as thumbnail.png, in each of the three lists, must be refused the same
    // way as a selected file.
    QTest::newRow("bomb as a user design's thumbnail") << "ListBox2"
                                                       << "BombThumb.svxDesign" << bomb;
    QTest::newRow("bomb as an installed design's thumbnail") << "ListBox1"
                                                             << "BombThumb.svxDesign" << bomb;
    QTest::newRow("bomb as an uninstalled design's thumbnail") << "uninstalledList"
                                                               << "BombThumb.svxDesign" << bomb;
}

// Run first, while the process's peak is still the window's own: a decode of
// any of these would allocate gigabytes.
void HostileFilesTest::bombsAreNeverDecoded()
{
    QFETCH(QString, list);
    QFETCH(QString, item);
    QFETCH(QString, shown);
    FileLister *lister = shownList(list);
    QVERIFY(lister);
    // The difference between the two readings shows whether selecting allocated much at any
    // moment, even briefly.
    const long before = peakKilobytes();
    QVERIFY(m_window.select(lister, item));
    QTRY_VERIFY(!m_window->decodingPicture());
    // Pending events are handled so a decode result queued for the window is delivered before the
    // second reading.
    QCoreApplication::processEvents();
    const long after = peakKilobytes();
    qInfo("peak resident memory %ld kB before selecting, %ld kB after", before, after);
    // 32 × 1024 kB is 32 MiB, far below the 6.4 GB a 40000² decode at four bytes a pixel would
    // take.
    QVERIFY2(after - before < 32 * 1024, qPrintable(QString("grew by %1 kB").arg(after - before)));
    QCOMPARE(message(), shown);
    // No picture, and the text view stays hidden: a picture's row is never shown as text.
    QVERIFY(!m_window->Canvas1->picture());
    QVERIFY(!m_window->EditField1->isVisible());
}

void HostileFilesTest::nothingButRegularFilesIsOpened_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("kind");
    // kind is the word the notice must use; a link is reported by what it leads to.
    QTest::newRow("FIFO") << "ListBox2"
                          << "Hostile.svxDesign/fifo.css"
                          << "named pipe";
    QTest::newRow("link to a FIFO") << "ListBox2"
                                    << "Hostile.svxDesign/link-to-fifo.css"
                                    << "named pipe";
    QTest::newRow("link to a FIFO named as a picture") << "ListBox2"
                                                       << "Hostile.svxDesign/link-to-fifo.png"
                                                       << "named pipe";
    QTest::newRow("socket named as a picture") << "ListBox2"
                                               << "Hostile.svxDesign/socket.png"
                                               << "socket";
    QTest::newRow("link to a device") << "ListBox2"
                                      << "Hostile.svxDesign/device.jpg"
                                      << "device";
}

void HostileFilesTest::nothingButRegularFilesIsOpened()
{
    QFETCH(QString, list);
    QFETCH(QString, item);
    QFETCH(QString, kind);
    FileLister *lister = shownList(list);
    QVERIFY(lister);
    QVERIFY(m_window.select(lister, item));
    // The row is an other file, shown as one that cannot be read, and why.
    QVERIFY(!enabled(ToolbarItem::EditImage));
    QVERIFY(!enabled(ToolbarItem::Replace));
    QVERIFY(m_window->EditField1->isVisible());
    QVERIFY(m_window->EditField1->isReadOnly());
    QVERIFY2(m_window->EditField1->notice().contains("not a regular file"),
        qPrintable(m_window->EditField1->notice()));
    QVERIFY2(m_window->EditField1->notice().contains(kind), qPrintable(m_window->EditField1->notice()));
    QCOMPARE(m_window->EditField1->toPlainText(), QString());
    // The window's type is whatever Classification gives for the row's column-1 text, whatever the
    // file really is.
    QCOMPARE(m_window->getType(),
        Classification::getType(m_window->ListBox2->cellText(m_window->ListBox2->selectedRow(), 1)));
    // Copying the selected item as a picture opens nothing either.
    m_window->ListBox2->setFocus();
    // Were the copy to open the FIFO, it would block and the alarm would end the run.
    m_window->_EditCopy_Action();
}

void HostileFilesTest::thumbnailsThatAreNotFilesShowTheFolder_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("design");
    for (const char *list : { "ListBox1", "ListBox2" }) {
        // Rows are named after the list and which thumbnail is a FIFO.
        QTest::addRow("%s, thumbnail.tiff a FIFO", list) << list << "FifoTiff.svxDesign";
        QTest::addRow("%s, thumbnail.png a FIFO", list) << list << "FifoPng.svxDesign";
    }
    QTest::newRow("uninstalledList, thumbnail.png a FIFO") << "uninstalledList"
                                                           << "FifoPng.svxDesign";
}

void HostileFilesTest::thumbnailsThatAreNotFilesShowTheFolder()
{
    QFETCH(QString, list);
    QFETCH(QString, design);
    FileLister *lister = shownList(list);
    QVERIFY(lister);
    QVERIFY(m_window.select(lister, design));
    // Checked at once, without waiting: the FIFO is turned away before any decode starts.
    QVERIFY(!m_window->decodingPicture());
    if (list == "uninstalledList") {
        // That list shows a design's thumbnail or leaves the preview as it was.
        QCOMPARE(m_window->Canvas1->picture(), Pictures::kstlsplash());
    } else {
        QCOMPARE(m_window->Canvas1->picture(), Pictures::folderLRG());
    }
    QVERIFY(!m_window->EditField1->isVisible());
}

void HostileFilesTest::picturesThatCannotBeShownSayWhy_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("sizeLabel");
    const QString tooLarge = "This picture is too large to preview (%1).";
    const QString damaged = "This picture is damaged or in a format Kestrelbox can't read.";
    // Decoded whole into four bytes a pixel before scaling: 324 MB.
    QTest::newRow("9000 × 9000 greyscale PNG")
        << "big-grey.png" << tooLarge.arg("9000 × 9000") << "Actual Image Size: 9000 x 9000";
    QTest::newRow("16000 × 16000 greyscale PNG")
        << "huge-grey.png" << tooLarge.arg("16000 × 16000") << "Actual Image Size: 16000 x 16000";
    QTest::newRow("20000 × 20000 colour PNG")
        << "huge.png" << tooLarge.arg("20000 × 20000") << "Actual Image Size: 20000 x 20000";
    QTest::newRow("truncated PNG") << "truncated.png" << damaged << "Actual Image Size: 300 x 200";
    QTest::newRow("progressive JPEG bomb")
        << "bomb.jpg" << tooLarge.arg("40000 × 40000") << "Actual Image Size: 40000 x 40000";
}

void HostileFilesTest::picturesThatCannotBeShownSayWhy()
{
    QFETCH(QString, item);
    // The 9000² picture is written only for its own row, then kept for later rows and tests.
    if (item == "big-grey.png")
        QVERIFY(makeLargePicture(userDesign() + '/' + item, { 9000, 9000 }, QImage::Format_Grayscale8));
    QFETCH(QString, shown);
    QFETCH(QString, sizeLabel);
    QVERIFY(m_window.select(m_window->ListBox2, QString(hostile) + '/' + item));
    QTRY_VERIFY(!m_window->decodingPicture());
    QTRY_COMPARE(message(), shown);
    QVERIFY(!m_window->Canvas1->picture());
    // The size label still shows what the header declares, even for the truncated PNG.
    QCOMPARE(m_window->StaticText3->text(), sizeLabel);
    // Never shown as text, and an other file to the toolbar and the menus.
    QVERIFY(!m_window->EditField1->isVisible());
    QVERIFY(!enabled(ToolbarItem::EditImage));
    QVERIFY(!enabled(ToolbarItem::Replace));
    // Text editing stays on while the picture actions are off, and getType gives no type.
    QVERIFY(enabled(ToolbarItem::EditText));
    QCOMPARE(m_window->getType(), QString());
    // What is painted is the reason, not a picture: the canvas is not blank.
    const QImage painted = m_window->Canvas1->grab().toImage();
    // The pixel at (1, 1) is taken as the background; any other colour means something was painted
    // over it.
    const QColor background = painted.pixelColor(1, 1);
    bool hasText = false;
    for (int y = 0; y < painted.height() && !hasText; y += 1)
        for (int x = 0; x < painted.width() && !hasText; x += 1)
            hasText = painted.pixelColor(x, y) != background;
    QVERIFY(hasText);
}

void HostileFilesTest::largePicturesDecodeAwayFromTheWindow()
{
    // 5000² at four bytes a pixel is 100 MB, within the budget, so this one is decoded and scaled
    // down.
    QVERIFY(makeLargePicture(userDesign() + "/large.png", { 5000, 5000 }, QImage::Format_RGB32));
    QVERIFY(m_window.select(m_window->ListBox2, QString(hostile) + "/large.png"));
    // Within the budget: previewed, scaled, with its own size in the label,
    // and decoded while the window goes on.
    QCOMPARE(m_window->StaticText3->text(), QString("Actual Image Size: 5000 x 5000"));
    // Checked straight after selecting: the decode is still running and the preview says it is
    // loading.
    QVERIFY(m_window->decodingPicture());
    QCOMPARE(message(), QString("Loading the picture…"));
    // Up to 30 seconds for the decode to come back.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->Canvas1->picture(), 30000);
    const Picture shown = m_window->Canvas1->picture();
    QVERIFY(shown->width() <= m_window->Canvas1->width());
    QVERIFY(shown->height() <= m_window->Canvas1->height());
    QVERIFY(enabled(ToolbarItem::EditImage));
    QVERIFY(enabled(ToolbarItem::Replace));
    QVERIFY(!enabled(ToolbarItem::EditText));
    QCOMPARE(m_window->getType(), QString("image"));
}

void HostileFilesTest::aNewerSelectionWinsOverAnOlderDecode()
{
    QVERIFY(makeLargePicture(userDesign() + "/large.png", { 5000, 5000 }, QImage::Format_RGB32));
    // The large decode is still running when the banner is selected.
    QVERIFY(m_window.select(m_window->ListBox2, QString(hostile) + "/large.png"));
    QVERIFY(m_window.select(m_window->ListBox2, QString(hostile) + "/banner.png"));
    // The banner is shown straight away, before the older decode is done.
    const Picture banner = m_window->Canvas1->picture();
    QVERIFY(banner);
    QCOMPARE(banner->pixelColor(0, 0), QColor(220, 30, 30));
    // Once the old decode has finished and its result could have been delivered, the banner must
    // still be the picture shown, with its own size in the label.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->decodingPicture(), 30000);
    QCoreApplication::processEvents();
    QCOMPARE(m_window->Canvas1->picture(), banner);
    QCOMPARE(m_window->StaticText3->text(), QString("Actual Image Size: 1200 x 400"));
}

void HostileFilesTest::picturesAreRefittedWhenThePreviewGrows_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QSize>("picture");
    // A plain picture and a design thumbnail, both larger than the first preview, so growing the
    // preview calls for a larger decode.
    QTest::newRow("picture") << QString(hostile) + "/banner.png" << QSize(1200, 400);
    QTest::newRow("design thumbnail") << "Wide.svxDesign" << QSize(1600, 1000);
}

void HostileFilesTest::picturesAreRefittedWhenThePreviewGrows()
{
    QFETCH(QString, item);
    QFETCH(QSize, picture);
    QVERIFY(m_window.select(m_window->ListBox2, item));
    QVERIFY(m_window->Canvas1->picture());
    const QSize small = m_window->Canvas1->picture()->size();
    QVERIFY(small.width() <= m_window->Canvas1->width());

    // Growing the window by 700 × 500 must widen the canvas by more than 600.
    m_window->resize(m_window->size() + QSize(700, 500));
    QTRY_VERIFY(m_window->Canvas1->width() > small.width() + 600);
    QTRY_VERIFY(!m_window->decodingPicture());
    // The refitted decode must be more than 300 wider than the first.
    QTRY_VERIFY(m_window->Canvas1->picture()->width() > small.width() + 300);
    const QSize refitted = m_window->Canvas1->picture()->size();
    // Never decoded larger than the preview shows it, nor than the picture is.
    QVERIFY(refitted.width() <= m_window->Canvas1->width());
    QVERIFY(refitted.height() <= m_window->Canvas1->height());
    QVERIFY(refitted.width() <= picture.width());
    // The preview paints the new decode across its new width.
    const QImage painted = m_window->Canvas1->grab().toImage();
    const QColor colour = m_window->Canvas1->picture()->pixelColor(0, 0);
    const int row = painted.height() / 2;
    int paintedWidth = 0;
    for (int x = 0; x < painted.width(); ++x)
        paintedWidth += painted.pixelColor(x, row) == colour ? 1 : 0;
    QVERIFY2(paintedWidth >= refitted.width() - 2, qPrintable(QString::number(paintedWidth)));
}

void HostileFilesTest::clearingTheUserSelectionRepaintsTheSplash()
{
    QVERIFY(m_window.select(m_window->ListBox2, QString(hostile) + "/banner.png"));
    // Middle of the canvas, where the red banner sits.
    const QPoint middle(m_window->Canvas1->width() / 2, m_window->Canvas1->height() / 2);
    QTRY_COMPARE(shownColourAt(m_window->Canvas1, middle), QColor(220, 30, 30));
    // Clearing the selection puts the splash back at once; the checks on screen then wait for the
    // repaint.
    m_window->ListBox2->setSelectedRow(-1);
    QCOMPARE(m_window->Canvas1->picture(), Pictures::kstlsplash());
    // The splash sits on black: the corner shows it once the canvas is repainted.
    QTRY_COMPARE(shownColourAt(m_window->Canvas1, QPoint(1, 1)), QColor(Qt::black));
    // The banner's red is gone from the middle too.
    QVERIFY(shownColourAt(m_window->Canvas1, middle) != QColor(220, 30, 30));
}

void HostileFilesTest::linksAreMarkedAndNameTheirTarget()
{
    QVERIFY(m_window.select(m_window->ListBox2, QString(hostile) + "/main.css"));
    // The row's icon, drawn at the list's picture size, for comparison with a link's.
    const QImage plain = m_window->ListBox2->itemAtRow(m_window->ListBox2->selectedRow())
                             ->icon(0)
                             .pixmap(FileIcons::pictureSize, FileIcons::rowIconHeight)
                             .toImage();
    // A plain file's label is empty.
    QCOMPARE(m_window->StaticText3->text(), QString());
    QVERIFY(m_window.select(m_window->ListBox2, QString(hostile) + "/inside-link.css"));
    const QImage linked = m_window->ListBox2->itemAtRow(m_window->ListBox2->selectedRow())
                              ->icon(0)
                              .pixmap(FileIcons::pictureSize, FileIcons::rowIconHeight)
                              .toImage();
    QVERIFY(!plain.isNull());
    // A link's icon differs from the plain file's, and its label names the target as a full path
    // though the link holds main.css alone.
    QVERIFY(linked != plain);
    QVERIFY2(m_window->StaticText3->text().contains("link to " + userDesign() + "/main.css"),
        qPrintable(m_window->StaticText3->text()));
    // A link inside the design behaves as the file does.
    QCOMPARE(m_window->EditField1->toPlainText(), QString("body {}\n"));
}

void HostileFilesTest::namesThatAreNotUtf8AreListedAndExplained()
{
    // The listed name shows U+FFFD where the bytes were not valid UTF-8.
    const QString replacement(QChar::ReplacementCharacter);
    FileLister *list = m_window->ListBox2;
    // A design folder and a file with such names each say so in the preview rather than opening.
    QVERIFY(m_window.select(list, "Caf" + replacement + ".svxDesign"));
    QVERIFY2(message().contains("is not valid text"), qPrintable(message()));
    QVERIFY(message().contains("Caf" + replacement + ".svxDesign"));
    QVERIFY(!m_window->EditField1->isVisible());

    QVERIFY(m_window.select(list, QString(hostile) + "/lone" + replacement + ".css"));
    QVERIFY2(message().contains("is not valid text"), qPrintable(message()));
    QVERIFY(!m_window->EditField1->isVisible());
    // The rows around it are still what they are.
    QVERIFY(m_window.select(list, QString(hostile) + "/main.css"));
    QCOMPARE(m_window->EditField1->toPlainText(), QString("body {}\n"));
}

void HostileFilesTest::aLinkToADesignIsListedAsADesign()
{
    FileLister *list = m_window->ListBox2;
    QVERIFY(m_window.select(list, "Linked.svxDesign"));
    const int row = list->selectedRow();
    // Listed as a folder row with the folder picture, and Duplicate is enabled as for any design.
    QVERIFY(list->isFolderRow(row));
    QCOMPARE(m_window->Canvas1->picture(), Pictures::folderLRG());
    QVERIFY(enabled(ToolbarItem::Duplicate));
    QCOMPARE(m_window->getType(), QString("theme"));
    QVERIFY2(m_window->StaticText3->text().contains("link to"), qPrintable(m_window->StaticText3->text()));
    QVERIFY(m_window.select(list, "Linked.svxDesign/Info.plist"));
    // Files inside the linked design open from its target: Info.plist carries the name it was made
    // under elsewhere.
    QVERIFY(m_window->EditField1->toPlainText().contains("Elsewhere"));
}

void HostileFilesTest::foldersThatCannotBeReadSayWhy_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("name");
    QTest::newRow("design folder") << "Closed.svxDesign"
                                   << "Closed.svxDesign";
    QTest::newRow("folder in a design") << QString(hostile) + "/locked"
                                        << "locked";
}

void HostileFilesTest::foldersThatCannotBeReadSayWhy()
{
    QFETCH(QString, item);
    QFETCH(QString, name);
    QVERIFY(m_window.select(m_window->ListBox2, item));
    // The message names the folder and the permissions set in initTestCase.
    QCOMPARE(message(),
        QString("“%1” can't be read. You don't have permission to read it (its permissions are 0000).")
            .arg(name));
    QVERIFY(!m_window->Canvas1->picture());
    // Opening its row lists nothing rather than what a privileged user could see.
    m_window->ListBox2->setExpanded(m_window->ListBox2->selectedRow(), true);
    const int row = m_window->ListBox2->selectedRow();
    QVERIFY(row + 1 >= m_window->ListBox2->rowCount()
        || !m_window->ListBox2->cellText(row + 1, 1).startsWith(m_window->ListBox2->cellText(row, 1) + '/'));
}

QTEST_MAIN(HostileFilesTest)
#include "tst_hostilefiles.moc"
