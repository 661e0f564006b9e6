/*
 * Drives picture replacement end to end through the main window. MainWindowFixture opens the
 * window with ScriptedDialogs answering the file chooser, the size question, progress and alerts.
 * Each test queues its answers before pressing the "Replace" toolbar action or sending a drop to
 * the preview canvas. init rebuilds, for every test, a user design whose images folder holds a 100
 * × 50 blue logo.png, plus an installed design with the same picture. Each test then reads the
 * real files back, along with the record of dialogs shown.
 */
#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "app/Globals.h"
#include "designs/FileLister.h"
#include "images/ImageReplacement.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "prefs/FileTypes1.h"
#include "prefs/rules/PrefsDictionary.h"

#include "CraftedPictures.h"
#include "TestFiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDropEvent>
#include <QImageReader>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

// QTest columns and QFETCH need a registered meta-type, so AlertButton can serve as a column of
// replaceWithEachAnswer_data.
Q_DECLARE_METATYPE(AlertButton)

namespace {

// Encodes a filled ARGB picture as PNG bytes in memory. With noise, every pixel, alpha included,
// gets random bits from the fixed seed 7. The bytes are therefore the same on each run and
// compress badly, which is how tests get large files from small sizes.
QByteArray png(const QSize &size, const QColor &colour, bool noise = false)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(colour);
    if (noise) {
        QRandomGenerator random(7);
        for (int y = 0; y < size.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(picture.scanLine(y));
            for (int x = 0; x < size.width(); ++x)
                line[x] = random.generate();
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "png");
    return bytes;
}

// Lists every entry, hidden and system ones too, sorted by name. Any temporary file, backup or
// link left by a replacement therefore shows up in the comparisons.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Replacing a picture of a user design from the main window, with the file
// chooser and the size question answered by script, on real files.
class ImageReplacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // File types are built once for the whole process, before any window opens.
    void initTestCase() { FileTypes1::buildFileTypes(); }

    void init()
    {
        // Clearing the dialogs drops the queued answers and the record of what was shown, so each
        // test sees only its own. The new QTemporaryDir replaces the last one, which removes its
        // folder when destroyed.
        m_dialogs.clear();
        m_root = std::make_unique<QTemporaryDir>();
        // Both folders are wiped so that designs written by earlier tests cannot show up in the
        // lists.
        QDir(Paths::applicationsFolder()).removeRecursively();
        QDir(Paths::userDesignsFolder()).removeRecursively();
        m_design = TestFiles::makeDesign(Paths::userDesignsFolder(), "Mine.svxDesign");
        m_images = m_design + "/images";
        m_old = png(QSize(100, 50), Qt::blue);
        QVERIFY(TestFiles::write(m_images + "/logo.png", m_old));
        const QString shipped
            = TestFiles::makeDesign(MainWindowFixture::installedDesigns(), "Shipped.svxDesign");
        QVERIFY(TestFiles::write(shipped + "/logo.png", m_old));
        // Preferences go back to a default dictionary before the window reads them.
        prefsDict() = PrefsDictionary();

        // The window opens last, so its lists show the designs just written.
        QVERIFY(m_window.open(m_dialogs));
    }

    void cleanup()
    {
        // The window may already be gone, so it is closed only when present. The global current
        // list is then cleared so no pointer into this window's lists outlives it.
        if (m_window.window())
            m_window->close();
        m_window.close();
        Globals::theBox = nullptr;
    }

    // Run first, while the process's peak memory is still the window's own.
    void resizingRefusesWhatIsOverTheBudget_data()
    {
        QTest::addColumn<QString>("chosenName");
        QTest::addColumn<QByteArray>("chosen");
        QTest::addColumn<QByteArray>("old"); // empty: the usual 100 × 50 picture
        QTest::addColumn<QString>("reason");
        using namespace CraftedPictures;
        // Each row crafts a file whose header declares a huge size. A full decode of 30000 × 30000
        // at four bytes a pixel would need about 3.4 GiB, far beyond the growth the test allows.
        QTest::newRow("PNG declaring 30000 × 30000")
            << "bomb.png" << pngDeclaring({ 30000, 30000 }, QImage::Format_RGB32) << QByteArray()
            << "the chosen picture is too large to resize (30000 × 30000).";
        // The GIF reader gives the first frame's size, 1 × 1, but allocates the whole screen.
        QTest::newRow("GIF with a screen of 12000 × 12000")
            << "bomb.gif" << gifWithScreen(12000) << QByteArray()
            << "the chosen picture is too large to resize (12000 × 12000).";
        QTest::newRow("progressive JPEG declaring 10000 × 10000")
            << "bomb.jpg" << progressiveJpegDeclaring({ 10000, 10000 }, QImage::Format_RGB32) << QByteArray()
            << "the chosen picture is too large to resize (10000 × 10000).";
        // Here the chosen picture is small, but the picture being replaced declares 8000 × 8000,
        // so resizing to its size is what goes over. The message names both sizes.
        QTest::newRow("picture being replaced declares 8000 × 8000")
            << "small.png" << png(QSize(240, 90), Qt::green)
            << pngDeclaring({ 8000, 8000 }, QImage::Format_ARGB32)
            << "a picture of 240 × 90 is too large to resize to 8000 × 8000.";
    }

    void resizingRefusesWhatIsOverTheBudget()
    {
        QFETCH(QString, chosenName);
        QFETCH(QByteArray, chosen);
        QFETCH(QByteArray, old);
        QFETCH(QString, reason);
        // An empty "old" keeps the picture init wrote. Otherwise logo.png and m_old are replaced
        // together, so the later comparisons still hold.
        if (!old.isEmpty()) {
            m_old = old;
            QVERIFY(TestFiles::write(m_images + "/logo.png", m_old));
        }
        const QString path = m_root->filePath(chosenName);
        QVERIFY(TestFiles::write(path, chosen));
        selectLogo();
        // The path answers the chooser and Action answers the size question with Resize. The
        // refusal therefore comes after the question, which is shown exactly once.
        m_dialogs.answerPath(path);
        m_dialogs.answerAlert(AlertButton::Action);

        // The difference between the peaks before and after bounds the most that replacing
        // allocated at any one moment.
        const long before = CraftedPictures::peakKilobytes();
        m_window->Toolbar11_Action("Replace");
        const long after = CraftedPictures::peakKilobytes();
        qInfo("peak resident memory %ld kB before replacing, %ld kB after", before, after);

        QCOMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Question).size(), 1);
        QCOMPARE(m_dialogs.messages(),
            QStringList(
                { QString("“logo.png” could not be replaced: %1 Nothing was changed.").arg(reason) }));
        // 32 * 1024 kB is 32 MiB.
        QVERIFY2(after - before < 32 * 1024, qPrintable(QString("grew by %1 kB").arg(after - before)));
        // Nothing is written on refusal: there is no backup, logo.png keeps its bytes and the
        // chosen file is untouched.
        QCOMPARE(entriesOf(m_images), QStringList({ "logo.png" }));
        QCOMPARE(TestFiles::read(m_images + "/logo.png"), m_old);
        QCOMPARE(TestFiles::read(path), chosen);
    }

    // A picture file far larger than memory should hold: a small picture
    // followed by hundreds of megabytes, which picture readers ignore.
    void largeFileIsCopiedInPieces()
    {
        // 200 MiB in all; past the small PNG, the enlarged file reads as zero bytes.
        constexpr qint64 size = qint64(200) * 1024 * 1024;
        const QString chosen = m_root->filePath("large.png");
        QVERIFY(TestFiles::write(chosen, png(QSize(100, 50), Qt::green)));
        QFile padded(chosen);
        QVERIFY(padded.resize(size)); // sparse: the test takes no memory or disk for it
        // The SHA-1 of the whole chosen file is taken before replacing. The copy can then be
        // compared byte for byte without holding either file in memory.
        QCryptographicHash chosenHash(QCryptographicHash::Sha1);
        QVERIFY(padded.open(QIODevice::ReadOnly) && chosenHash.addData(&padded));
        padded.close();

        selectLogo();
        // The chosen picture has the old one's 100 × 50 size, so no question is queued or asked.
        m_dialogs.answerPath(chosen);
        const long before = CraftedPictures::peakKilobytes();
        m_window->Toolbar11_Action("Replace");
        const long after = CraftedPictures::peakKilobytes();
        qInfo("peak resident memory %ld kB before replacing, %ld kB after", before, after);

        QVERIFY2(m_dialogs.messages().isEmpty(), qPrintable(m_dialogs.messages().join('\n')));
        QVERIFY2(after - before < 32 * 1024, qPrintable(QString("grew by %1 kB").arg(after - before)));
        // The copy ran as work with progress, off the window's thread.
        const QList<ScriptedDialogs::Shown> progress = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Progress);
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.first().message, QString("Replacing “logo.png”…"));
        // More than 100 progress reports show the copy went in many pieces. The last report covers
        // the whole file: 209,715,200 of 209,715,200 bytes.
        QVERIFY(m_dialogs.progressReports().size() > 100);
        QCOMPARE(m_dialogs.progressReports().last(), QString("1/1 %1/%1").arg(size));

        // The old picture is kept under the backup rule's name, logo_original.png.
        QCOMPARE(entriesOf(m_images), QStringList({ "logo.png", "logo_original.png" }));
        QCOMPARE(TestFiles::read(m_images + "/logo_original.png"), m_old);
        QFile copied(m_images + "/logo.png");
        QCOMPARE(copied.size(), size);
        QCryptographicHash copiedHash(QCryptographicHash::Sha1);
        QVERIFY(copied.open(QIODevice::ReadOnly) && copiedHash.addData(&copied));
        QCOMPARE(copiedHash.result(), chosenHash.result());
    }

    void cancelledCopyChangesNothing()
    {
        const QString chosen = m_root->filePath("noisy.png");
        // The noisy PNG is large already, and 4 MiB of padding follows it, so the copy needs more
        // than one progress step and can be cancelled part way.
        const QByteArray noisy = png(QSize(100, 50), Qt::white, true) + QByteArray(4 * 1024 * 1024, 'x');
        QVERIFY(TestFiles::write(chosen, noisy));
        selectLogo();
        m_dialogs.answerPath(chosen);
        // The scripted progress dialog cancels after its first report. The setting goes back to -1
        // as soon as the action returns.
        m_dialogs.cancelProgressAfter(1);
        m_window->Toolbar11_Action("Replace");
        m_dialogs.cancelProgressAfter(-1);

        // Two reports are recorded. The cancelled copy then leaves no message, no backup and the
        // old bytes in place.
        QCOMPARE(m_dialogs.progressReports().size(), 2);
        QVERIFY(m_dialogs.messages().isEmpty());
        QCOMPARE(entriesOf(m_images), QStringList({ "logo.png" }));
        QCOMPARE(TestFiles::read(m_images + "/logo.png"), m_old);
    }

    void replaceWithEachAnswer_data()
    {
        QTest::addColumn<QSize>("newSize");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<AlertButton>("answer");
        QTest::addColumn<QString>("outcome"); // copied, resized, unchanged
        // Action stands for Resize, Cancel (also the Escape key) for Don't Resize, which copies
        // the file as it is, and Alternate for Cancel, which changes nothing. Equal sizes ask
        // nothing, and that row queues no answer.
        QTest::newRow("equal size") << QSize(100, 50) << false << AlertButton::Cancel << "copied";
        QTest::newRow("Resize") << QSize(240, 90) << true << AlertButton::Action << "resized";
        QTest::newRow("Don't Resize (Escape)") << QSize(240, 90) << true << AlertButton::Cancel << "copied";
        QTest::newRow("Cancel") << QSize(240, 90) << true << AlertButton::Alternate << "unchanged";
    }

    void replaceWithEachAnswer()
    {
        QFETCH(QSize, newSize);
        QFETCH(bool, asked);
        QFETCH(AlertButton, answer);
        QFETCH(QString, outcome);
        // The chosen file has the old picture's very name, in another folder.
        const QString chosen = m_root->filePath("elsewhere/logo.png");
        // The chosen file shares the name logo.png, so the backup and the copy must be named from
        // the picture being replaced, whatever the chosen file is called.
        const QByteArray chosenBytes = png(newSize, Qt::green);
        QVERIFY(TestFiles::write(chosen, chosenBytes));

        selectLogo();
        m_dialogs.answerPath(chosen);
        if (asked)
            m_dialogs.answerAlert(answer);
        m_window->Toolbar11_Action("Replace");

        const QList<ScriptedDialogs::Shown> choosers
            = m_dialogs.shownOfKind(ScriptedDialogs::Kind::ChooseFile);
        QCOMPARE(choosers.size(), 1);
        QCOMPARE(choosers.first().title, QString("Select a replacement image"));
        const QList<ScriptedDialogs::Shown> questions
            = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Question);
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked) {
            // The question offers these three buttons in this order, with a caution icon. Its
            // explanation gives the replaced picture's size first.
            QCOMPARE(questions.first().buttons, QStringList({ "Resize", "Don't Resize", "Cancel" }));
            QCOMPARE(questions.first().icon, AlertIcon::Caution);
            QCOMPARE(questions.first().explanation,
                QString("Image being replaced = 100 x 50.\nSelected replacement image = %1 x %2.")
                    .arg(newSize.width())
                    .arg(newSize.height()));
        }
        QVERIFY(m_dialogs.messages().isEmpty());
        // No answer may be left over, so every scripted answer was really asked for.
        QVERIFY(m_dialogs.unanswered().isEmpty());
        // The file work runs away from the window's thread.
        QCOMPARE(
            m_dialogs.shownOfKind(ScriptedDialogs::Kind::Progress).size(), outcome == "unchanged" ? 0 : 1);

        // The chosen file is only ever read.
        QCOMPARE(entriesOf(m_root->filePath("elsewhere")), QStringList({ "logo.png" }));
        QCOMPARE(TestFiles::read(chosen), chosenBytes);

        const QString logo = m_images + "/logo.png";
        if (outcome == "unchanged") {
            QCOMPARE(entriesOf(m_images), QStringList({ "logo.png" }));
            QCOMPARE(TestFiles::read(logo), m_old);
            return;
        }
        QCOMPARE(entriesOf(m_images), QStringList({ "logo.png", "logo_original.png" }));
        QCOMPARE(TestFiles::read(m_images + "/logo_original.png"), m_old);
        if (outcome == "copied") {
            QCOMPARE(TestFiles::read(logo), chosenBytes);
        } else {
            // A resize keeps the old picture's PNG format and its 100 × 50 size. The centre of an
            // all-green picture stays exactly green.
            QImageReader reader(logo);
            QCOMPARE(reader.format(), QByteArray("png"));
            const QImage resized = reader.read();
            QCOMPARE(resized.size(), QSize(100, 50));
            QCOMPARE(resized.pixelColor(50, 25), QColor(Qt::green));
        }
        // The list shows the folder afresh and selects the new picture.
        FileLister *list = m_window->ListBox2;
        // Column 1 holds the full path. The selected row must be the new logo.png, and the backup
        // must be listed too.
        QCOMPARE(list->cellText(list->selectedRow(), 1), logo);
        QVERIFY(MainWindowFixture::rowOfPath(list, m_images + "/logo_original.png") >= 0);
    }

    void secondReplacementKeepsTheFirstBackup()
    {
        // Two replacements in a row: the first backup keeps its name, and the second backup takes
        // the next free number, " 2".
        const QByteArray first = png(QSize(100, 50), Qt::green);
        const QByteArray second = png(QSize(100, 50), Qt::red);
        QVERIFY(TestFiles::write(m_root->filePath("first.png"), first));
        QVERIFY(TestFiles::write(m_root->filePath("second.png"), second));
        // An unrelated file named like the chosen one lies in the image folder.
        QVERIFY(TestFiles::write(m_images + "/second.png", "unrelated"));

        selectLogo();
        m_dialogs.answerPath(m_root->filePath("first.png"));
        m_window->Toolbar11_Action("Replace");
        selectLogo();
        m_dialogs.answerPath(m_root->filePath("second.png"));
        m_window->Toolbar11_Action("Replace");

        // second.png in the images folder keeps its "unrelated" bytes, so the chosen file's name
        // does not decide what is written.
        QCOMPARE(entriesOf(m_images),
            QStringList({ "logo.png", "logo_original 2.png", "logo_original.png", "second.png" }));
        QCOMPARE(TestFiles::read(m_images + "/logo_original.png"), m_old);
        QCOMPARE(TestFiles::read(m_images + "/logo_original 2.png"), first);
        QCOMPARE(TestFiles::read(m_images + "/logo.png"), second);
        QCOMPARE(TestFiles::read(m_images + "/second.png"), QByteArray("unrelated"));
        FileLister *list = m_window->ListBox2;
        QCOMPARE(list->cellText(list->selectedRow(), 1), m_images + "/logo.png");
    }

    void choosingTheOldPictureItselfLosesNothing()
    {
        selectLogo();
        // Choosing logo.png itself must lose nothing: both logo.png and its backup hold the old
        // bytes afterwards.
        m_dialogs.answerPath(m_images + "/logo.png");
        m_window->Toolbar11_Action("Replace");
        QCOMPARE(TestFiles::read(m_images + "/logo.png"), m_old);
        QCOMPARE(TestFiles::read(m_images + "/logo_original.png"), m_old);
    }

    void nothingSelected()
    {
        // The user list is made current and its selection cleared. Replace then beeps once and
        // says why, without opening the chooser.
        Globals::theBox = m_window->ListBox2;
        m_window->ListBox2->setSelectedRow(-1);
        m_window->Toolbar11_Action("Replace");
        QCOMPARE(m_dialogs.beeps(), 1);
        QCOMPARE(m_dialogs.messages(), QStringList({ "Please select an image to replace." }));
        QVERIFY(m_dialogs.shownOfKind(ScriptedDialogs::Kind::ChooseFile).isEmpty());
    }

    void folderOrDesignSelectedDoesNothing()
    {
        // selectLogo opens the design and its images folder, so both rows exist in the list.
        // Selecting either row and pressing Replace shows no dialog and writes nothing.
        selectLogo();
        FileLister *list = m_window->ListBox2;
        for (const QString &path : { m_images, m_design }) {
            list->setSelectedRow(MainWindowFixture::rowOfPath(list, path));
            m_window->Toolbar11_Action("Replace");
        }
        QVERIFY(m_dialogs.shown().isEmpty());
        QCOMPARE(entriesOf(m_images), QStringList({ "logo.png" }));
    }

    void dropConditions_data()
    {
        QTest::addColumn<QString>("list"); // user, installed
        QTest::addColumn<QString>("selected"); // logo, css
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("replaced");
        // Only a picture of a user design takes a drop, and when several files are dropped, only
        // the first one is copied.
        QTest::newRow("one picture on a user design's picture") << "user"
                                                                << "logo" << 1 << true;
        QTest::newRow("several pictures: the first is used") << "user"
                                                             << "logo" << 3 << true;
        QTest::newRow("installed list current") << "installed"
                                                << "logo" << 1 << false;
        QTest::newRow("a style sheet selected") << "user"
                                                << "css" << 1 << false;
        QTest::newRow("no file in the drag") << "user"
                                             << "logo" << 0 << false;
    }

    void dropConditions()
    {
        QFETCH(QString, list);
        QFETCH(QString, selected);
        QFETCH(int, files);
        QFETCH(bool, replaced);
        QList<QUrl> urls;
        // Each dropped file gets its own hue, i × 100, so the copied picture can be recognised as
        // drop0.png.
        for (int i = 0; i < files; ++i) {
            const QString path = m_root->filePath(QString("drop%1.png").arg(i));
            QVERIFY(TestFiles::write(path, png(QSize(100, 50), QColor::fromHsv(i * 100, 255, 255))));
            urls << QUrl::fromLocalFile(path);
        }
        // With no local file, the drag carries only a remote URL, which the canvas refuses at the
        // enter event.
        if (files == 0)
            urls << QUrl("https://kestrelbox.example/picture.png");

        selectLogo();
        if (selected == "css")
            QVERIFY(m_window.selectPath(m_window->ListBox2, m_design + "/main.css"));
        const QString shipped = MainWindowFixture::installedDesigns() + "/Shipped.svxDesign";
        if (list == "installed") {
            // Selecting in the installed list makes it the current list, as Globals::theBox shows.
            QVERIFY(m_window.selectPath(m_window->ListBox1, shipped + "/logo.png"));
            QCOMPARE(Globals::theBox, m_window->ListBox1);
        }

        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window->Canvas1, &enter);
        // The enter event is accepted exactly when the drag holds at least one local file.
        QCOMPARE(enter.isAccepted(), files > 0);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_window->Canvas1, &drop);
        // Pending events are processed before the checks, so the drop's handling has finished.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        // Nothing is asked; the file work runs with progress, away from the window.
        const QList<ScriptedDialogs::Shown> progress = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Progress);
        // Every dialog shown must be a progress dialog.
        QCOMPARE(m_dialogs.shown().size(), progress.size());
        QCOMPARE(progress.size(), replaced ? 1 : 0);
        if (replaced) {
            QCOMPARE(entriesOf(m_images), QStringList({ "logo.png", "logo_original.png" }));
            QCOMPARE(TestFiles::read(m_images + "/logo.png"), TestFiles::read(m_root->filePath("drop0.png")));
        } else {
            QCOMPARE(entriesOf(m_images), QStringList({ "logo.png" }));
            QCOMPARE(TestFiles::read(m_images + "/logo.png"), m_old);
            // A refused drop leaves the style sheet, the installed design's picture and that
            // design's three entries as they were.
            QCOMPARE(TestFiles::read(m_design + "/main.css"), QByteArray("body { color: #333; }\n"));
            QCOMPARE(TestFiles::read(shipped + "/logo.png"), m_old);
            QCOMPARE(entriesOf(shipped), QStringList({ "Info.plist", "logo.png", "main.css" }));
        }
    }

    void previewAcceptsOnlyPictureFiles()
    {
        // "d.png/" becomes a folder whose name ends like a picture's.
        for (const char *name : { "a.PNG", "b.jpeg", "c.css", "d.png/" }) {
            const QString path = m_root->filePath(name);
            QVERIFY(path.endsWith('/') ? QDir().mkpath(path) : TestFiles::write(path, "x"));
        }
        const QUrl remote("https://kestrelbox.example/a.png");
        // Matching ignores case, and one local picture is enough even after a remote URL. A style
        // sheet, a folder, or a remote URL on its own is refused.
        QVERIFY(PreviewCanvas::acceptsDrop({ QUrl::fromLocalFile(m_root->filePath("a.PNG")) }));
        QVERIFY(PreviewCanvas::acceptsDrop({ remote, QUrl::fromLocalFile(m_root->filePath("b.jpeg")) }));
        QVERIFY(!PreviewCanvas::acceptsDrop({ QUrl::fromLocalFile(m_root->filePath("c.css")) }));
        QVERIFY(!PreviewCanvas::acceptsDrop({ QUrl::fromLocalFile(m_root->filePath("d.png")) }));
        QVERIFY(!PreviewCanvas::acceptsDrop({ remote }));
    }

    void transparencySurvivesAResize()
    {
        // 60 × 60, left half clear and right half red, is resized to the 100 × 50 logo once Resize
        // is answered. (5, 25) lies in the clear half and (95, 25) in the red half, far from the
        // blended middle.
        QImage picture(60, 60, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        for (int y = 0; y < 60; ++y) {
            for (int x = 30; x < 60; ++x)
                picture.setPixelColor(x, y, Qt::red);
        }
        const QString chosen = m_root->filePath("clear.png");
        QVERIFY(picture.save(chosen));
        selectLogo();
        m_dialogs.answerPath(chosen);
        m_dialogs.answerAlert(AlertButton::Action);
        m_window->Toolbar11_Action("Replace");
        const QImage resized(m_images + "/logo.png");
        QCOMPARE(resized.size(), QSize(100, 50));
        QVERIFY(resized.hasAlphaChannel());
        QCOMPARE(resized.pixelColor(5, 25).alpha(), 0);
        QCOMPARE(resized.pixelColor(95, 25), QColor(Qt::red));
    }

    void fullDiskHalfWayLosesNothing_data()
    {
        QTest::addColumn<bool>("resize");
        QTest::newRow("as it is") << false;
        QTest::newRow("resized") << true;
    }

    void fullDiskHalfWayLosesNothing()
    {
        QFETCH(bool, resize);
        // A new picture far larger than the room left: writing it fails.
        const QString chosen = m_root->filePath("big.png");
        // The resized row chooses 300 × 300, so the sizes differ and the question is asked. The
        // noisy bytes are checked below to exceed the 16 KiB limit.
        const QByteArray big = png(resize ? QSize(300, 300) : QSize(100, 50), Qt::white, true);
        QVERIFY(TestFiles::write(chosen, big));
        if (resize) {
            // Stretched to a noisy old picture's size, the result is large too.
            m_old = png(QSize(200, 200), Qt::black, true);
            QVERIFY(TestFiles::write(m_images + "/logo.png", m_old));
        }
        selectLogo();
        m_dialogs.answerPath(chosen);
        if (resize)
            m_dialogs.answerAlert(AlertButton::Action);

        // RLIMIT_FSIZE caps how large a file this process may write. SIGXFSZ is ignored, so
        // crossing the cap makes the write fail with an error instead of killing the test.
        rlimit saved {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // The limit is 16 KiB, below the chosen picture's size. Both the limit and the old signal
        // handler are restored right after the action, so later writes are unaffected.
        limited.rlim_cur = 16 * 1024;
        QVERIFY(big.size() > qsizetype(limited.rlim_cur));
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        m_window->Toolbar11_Action("Replace");
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        // Exactly one message, and the folder holds only the untouched logo.png: no backup or
        // half-written file remains.
        QCOMPARE(m_dialogs.messages().size(), 1);
        QVERIFY2(m_dialogs.messages().first().contains("Nothing was changed"),
            qPrintable(m_dialogs.messages().first()));
        QCOMPARE(entriesOf(m_images), QStringList({ "logo.png" }));
        QCOMPARE(TestFiles::read(m_images + "/logo.png"), m_old);
        QCOMPARE(TestFiles::read(chosen), big);
    }

    void aFifoNamedLikeAPictureIsIgnored()
    {
        const QString fifo = m_root->filePath("pipe.png");
        // A named pipe, mode 0600, is named like a PNG. Choosing it must leave logo.png alone and
        // ask no size question.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        selectLogo();
        m_dialogs.answerPath(fifo);
        m_window->Toolbar11_Action("Replace");
        QCOMPARE(entriesOf(m_images), QStringList({ "logo.png" }));
        QCOMPARE(TestFiles::read(m_images + "/logo.png"), m_old);
        QVERIFY(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Question).isEmpty());
    }

    void aLinkIsNeverWrittenThrough()
    {
        // logo.png becomes a symbolic link to a file outside the design that holds the old bytes.
        const QString outside = m_root->filePath("outside.png");
        QVERIFY(TestFiles::write(outside, m_old));
        QVERIFY(QFile::remove(m_images + "/logo.png"));
        QVERIFY(QFile::link(outside, m_images + "/logo.png"));
        const QString chosen = m_root->filePath("new.png");
        QVERIFY(TestFiles::write(chosen, png(QSize(100, 50), Qt::green)));
        selectLogo();
        m_dialogs.answerPath(chosen);
        // The outside file keeps its bytes, the link stays a link with no backup beside it, and
        // one message is shown.
        m_window->Toolbar11_Action("Replace");
        QCOMPARE(TestFiles::read(outside), m_old);
        QCOMPARE(entriesOf(m_images), QStringList({ "logo.png" }));
        QVERIFY(QFileInfo(m_images + "/logo.png").isSymLink());
        QCOMPARE(m_dialogs.messages().size(), 1);
    }

private:
    // Opens the design and its images folder in the user list and selects logo.png there.
    void selectLogo() { QVERIFY(m_window.selectPath(m_window->ListBox2, m_images + "/logo.png")); }

    // Holds the answers queued for the chooser, questions and progress, and records what was
    // shown, the beeps and the messages.
    ScriptedDialogs m_dialogs;
    // Recreated by init, and holds the chosen files outside the design.
    std::unique_ptr<QTemporaryDir> m_root;
    MainWindowFixture m_window;
    QString m_design;
    QString m_images;
    // The bytes logo.png must still hold after a refused or cancelled replacement. Tests that
    // rewrite logo.png update this value as well.
    QByteArray m_old;
};

QTEST_MAIN(ImageReplacementTest)
#include "tst_imagereplacement.moc"
