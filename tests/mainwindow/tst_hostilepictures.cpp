#include "CraftedPictures.h"
#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "designs/FileLister.h"
#include "designs/rules/ToolbarStates.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace CraftedPictures;

namespace {

// Made when first needed, after the memory of the bomb cases was measured.
bool makeLargePicture(const QString &path, QSize size, QImage::Format format)
{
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
    const QImage shown = widget->window()->screen()->grabWindow(widget->window()->winId()).toImage();
    return shown.pixelColor(global);
}

} // namespace

// Pictures from designs downloaded from anywhere: crafted headers that declare
// sizes far beyond their bytes (decompression bombs), damaged pictures, and
// pictures too large to decode on the window's thread. Each is selected
// through the real window: the window keeps answering, memory stays bounded,
// the preview says why it shows no picture, and what it shows follows the
// latest selection and the preview's size. Every case runs under an alarm
// that ends the test program, a failure, instead of hanging the suite.
class HostilePicturesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void bombsAreNeverDecoded_data();
    void bombsAreNeverDecoded();
    void picturesThatCannotBeShownSayWhy_data();
    void picturesThatCannotBeShownSayWhy();
    void largePicturesDecodeAwayFromTheWindow();
    void aNewerSelectionWinsOverAnOlderDecode();
    void picturesAreRefittedWhenThePreviewGrows_data();
    void picturesAreRefittedWhenThePreviewGrows();
    void clearingTheUserSelectionRepaintsTheSplash();

private:
    QString message() const { return m_window->Canvas1->message(); }
    bool enabled(ToolbarItem item) const { return m_window->toolbarStates().isEnabled(item); }

    QTemporaryDir m_elsewhere;
    QString m_design;
    QString m_uninstalled;
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
};

void HostilePicturesTest::initTestCase()
{
    QVERIFY(m_elsewhere.isValid());
    QDir(Paths::applicationsFolder()).removeRecursively();
    QDir(Paths::userDesignsFolder()).removeRecursively();
    m_design = TestFiles::makeDesign(Paths::userDesignsFolder(), "Hostile.svxDesign");
    const QString file = m_design + '/';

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
    QVERIFY(TestFiles::write(file + "truncated.png", whole.left(whole.size() / 2)));
    QVERIFY(TestFiles::writePicture(file + "banner.png", { 1200, 400 }, "PNG", QColor(220, 30, 30)));

    const auto bombThumbnail = [](const QString &folder) {
        return TestFiles::write(TestFiles::makeDesign(folder, "BombThumb.svxDesign") + "/thumbnail.png",
            progressiveJpegDeclaring({ 40000, 40000 }, QImage::Format_RGB32));
    };
    m_uninstalled = m_elsewhere.filePath("uninstalled");
    for (const QString &folder :
        { Paths::userDesignsFolder(), MainWindowFixture::installedDesigns(), m_uninstalled })
        QVERIFY(bombThumbnail(folder));
    QVERIFY(TestFiles::writePicture(
        TestFiles::makeDesign(Paths::userDesignsFolder(), "Wide.svxDesign") + "/thumbnail.png",
        { 1600, 1000 }, "PNG", QColor(30, 30, 220)));
}

void HostilePicturesTest::init()
{
    // Whatever would block for good fails here instead.
    ::alarm(60);
    m_dialogs.clear();
    prefsDict() = PrefsDictionary();
    QVERIFY(m_window.open(m_dialogs));
}

void HostilePicturesTest::cleanup()
{
    m_window.close();
    ::alarm(0);
}

void HostilePicturesTest::bombsAreNeverDecoded_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("shown");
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
    QTest::newRow("bomb as a user design's thumbnail") << "ListBox2"
                                                       << "BombThumb.svxDesign" << bomb;
    QTest::newRow("bomb as an installed design's thumbnail") << "ListBox1"
                                                             << "BombThumb.svxDesign" << bomb;
    QTest::newRow("bomb as an uninstalled design's thumbnail") << "uninstalledList"
                                                               << "BombThumb.svxDesign" << bomb;
}

// Run first, while the process's peak is still the window's own: a decode of
// any of these would allocate gigabytes.
void HostilePicturesTest::bombsAreNeverDecoded()
{
    QFETCH(QString, list);
    QFETCH(QString, item);
    QFETCH(QString, shown);
    const long before = peakKilobytes();
    // The uninstalled list is shown as the user shows it, over the others.
    if (list == "uninstalledList")
        QVERIFY(m_window.openUninstalled(m_uninstalled));
    FileLister *lister = m_window->findChild<FileLister *>(list);
    QVERIFY(lister);
    QVERIFY(m_window.select(lister, item));
    QTRY_VERIFY(!m_window->decodingPicture());
    QCoreApplication::processEvents();
    const long after = peakKilobytes();
    qInfo("peak resident memory %ld kB before selecting, %ld kB after", before, after);
    QVERIFY2(after - before < 32 * 1024, qPrintable(QString("grew by %1 kB").arg(after - before)));
    QCOMPARE(message(), shown);
    QVERIFY(!m_window->Canvas1->picture());
    QVERIFY(!m_window->EditField1->isVisible());
}

void HostilePicturesTest::picturesThatCannotBeShownSayWhy_data()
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

void HostilePicturesTest::picturesThatCannotBeShownSayWhy()
{
    QFETCH(QString, item);
    if (item == "big-grey.png")
        QVERIFY(makeLargePicture(m_design + '/' + item, { 9000, 9000 }, QImage::Format_Grayscale8));
    QFETCH(QString, shown);
    QFETCH(QString, sizeLabel);
    QVERIFY(m_window.select(m_window->ListBox2, "Hostile.svxDesign/" + item));
    QTRY_VERIFY(!m_window->decodingPicture());
    QTRY_COMPARE(message(), shown);
    QVERIFY(!m_window->Canvas1->picture());
    QCOMPARE(m_window->StaticText3->text(), sizeLabel);
    // Never shown as text, and an other file to the toolbar and the menus.
    QVERIFY(!m_window->EditField1->isVisible());
    QVERIFY(!enabled(ToolbarItem::EditImage));
    QVERIFY(!enabled(ToolbarItem::Replace));
    QVERIFY(enabled(ToolbarItem::EditText));
    QCOMPARE(m_window->getType(), QString());
    // What is painted is the reason, not a picture: the canvas is not blank.
    const QImage painted = m_window->Canvas1->grab().toImage();
    const QColor background = painted.pixelColor(1, 1);
    bool hasText = false;
    for (int y = 0; y < painted.height() && !hasText; y += 1)
        for (int x = 0; x < painted.width() && !hasText; x += 1)
            hasText = painted.pixelColor(x, y) != background;
    QVERIFY(hasText);
}

void HostilePicturesTest::largePicturesDecodeAwayFromTheWindow()
{
    QVERIFY(makeLargePicture(m_design + "/large.png", { 5000, 5000 }, QImage::Format_RGB32));
    QVERIFY(m_window.select(m_window->ListBox2, "Hostile.svxDesign/large.png"));
    // Within the budget: previewed, scaled, with its own size in the label,
    // and decoded while the window goes on.
    QCOMPARE(m_window->StaticText3->text(), QString("Actual Image Size: 5000 x 5000"));
    QVERIFY(m_window->decodingPicture());
    QCOMPARE(message(), QString("Loading the picture…"));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->Canvas1->picture(), 30000);
    const Picture shown = m_window->Canvas1->picture();
    QVERIFY(shown->width() <= m_window->Canvas1->width());
    QVERIFY(shown->height() <= m_window->Canvas1->height());
    QVERIFY(enabled(ToolbarItem::EditImage));
    QVERIFY(enabled(ToolbarItem::Replace));
    QVERIFY(!enabled(ToolbarItem::EditText));
    QCOMPARE(m_window->getType(), QString("image"));
}

void HostilePicturesTest::aNewerSelectionWinsOverAnOlderDecode()
{
    QVERIFY(makeLargePicture(m_design + "/large.png", { 5000, 5000 }, QImage::Format_RGB32));
    QVERIFY(m_window.select(m_window->ListBox2, "Hostile.svxDesign/large.png"));
    QVERIFY(m_window.select(m_window->ListBox2, "Hostile.svxDesign/banner.png"));
    const Picture banner = m_window->Canvas1->picture();
    QVERIFY(banner);
    QCOMPARE(banner->pixelColor(0, 0), QColor(220, 30, 30));
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->decodingPicture(), 30000);
    QCoreApplication::processEvents();
    QCOMPARE(m_window->Canvas1->picture(), banner);
    QCOMPARE(m_window->StaticText3->text(), QString("Actual Image Size: 1200 x 400"));
}

void HostilePicturesTest::picturesAreRefittedWhenThePreviewGrows_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("picture") << QString("Hostile.svxDesign/banner.png") << QSize(1200, 400);
    QTest::newRow("design thumbnail") << "Wide.svxDesign" << QSize(1600, 1000);
}

void HostilePicturesTest::picturesAreRefittedWhenThePreviewGrows()
{
    QFETCH(QString, item);
    QFETCH(QSize, picture);
    QVERIFY(m_window.select(m_window->ListBox2, item));
    QVERIFY(m_window->Canvas1->picture());
    const QSize small = m_window->Canvas1->picture()->size();
    QVERIFY(small.width() <= m_window->Canvas1->width());

    m_window->resize(m_window->size() + QSize(700, 500));
    QTRY_VERIFY(m_window->Canvas1->width() > small.width() + 600);
    QTRY_VERIFY(!m_window->decodingPicture());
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

void HostilePicturesTest::clearingTheUserSelectionRepaintsTheSplash()
{
    QVERIFY(m_window.select(m_window->ListBox2, "Hostile.svxDesign/banner.png"));
    const QPoint middle(m_window->Canvas1->width() / 2, m_window->Canvas1->height() / 2);
    QTRY_COMPARE(shownColourAt(m_window->Canvas1, middle), QColor(220, 30, 30));
    m_window->ListBox2->setSelectedRow(-1);
    QCOMPARE(m_window->Canvas1->picture(), Pictures::kstlsplash());
    // The splash sits on black: the corner shows it once the canvas is repainted.
    QTRY_COMPARE(shownColourAt(m_window->Canvas1, QPoint(1, 1)), QColor(Qt::black));
    QVERIFY(shownColourAt(m_window->Canvas1, middle) != QColor(220, 30, 30));
}

QTEST_MAIN(HostilePicturesTest)
#include "tst_hostilepictures.moc"
