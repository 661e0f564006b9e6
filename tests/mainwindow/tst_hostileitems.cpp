#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "SpecialFiles.h"
#include "TestFiles.h"
#include "designs/FileIcons.h"
#include "designs/FileLister.h"
#include "designs/rules/ToolbarStates.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Items of designs downloaded from anywhere that are not what they seem:
// FIFOs, sockets, devices and links to them, thumbnails that are no files,
// links inside and out of a design, names that are not valid UTF-8, a design
// that is a link, folders that cannot be read. Each is selected through the
// real window: nothing but a regular file is ever opened, and the window says
// what the item is. A FIFO opened the ordinary way blocks for good, so every
// case runs under an alarm that ends the test program, a failure, instead of
// hanging the suite.
class HostileItemsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void nothingButRegularFilesIsOpened_data();
    void nothingButRegularFilesIsOpened();
    void thumbnailsThatAreNotFilesShowTheFolder_data();
    void thumbnailsThatAreNotFilesShowTheFolder();
    void linksAreMarkedAndNameTheirTarget();
    void namesThatAreNotUtf8AreListedAndExplained();
    void aLinkToADesignIsListedAsADesign();
    void foldersThatCannotBeReadSayWhy_data();
    void foldersThatCannotBeReadSayWhy();

private:
    QTemporaryDir m_elsewhere;
    QString m_design;
    QString m_uninstalled;
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
};

void HostileItemsTest::initTestCase()
{
    QVERIFY(m_elsewhere.isValid());
    QDir(Paths::applicationsFolder()).removeRecursively();
    QDir(Paths::userDesignsFolder()).removeRecursively();
    m_design = TestFiles::makeDesign(Paths::userDesignsFolder(), "Hostile.svxDesign");
    const QString file = m_design + '/';

    QVERIFY(TestFiles::write(file + "main.css", "body {}\n"));
    QVERIFY(SpecialFiles::makeFifo(file + "fifo.css"));
    QVERIFY(SpecialFiles::makeFifo(file + ".pipe"));
    QVERIFY(QFile::link(".pipe", file + "link-to-fifo.css"));
    QVERIFY(QFile::link(".pipe", file + "link-to-fifo.png"));
    QVERIFY(SpecialFiles::makeSocket(file + "socket.png"));
    QVERIFY(QFile::link("/dev/zero", file + "device.jpg"));
    QVERIFY(QFile::link("main.css", file + "inside-link.css"));

    const auto thumbnailDesign = [](const QString &folder, const char *name) {
        return TestFiles::makeDesign(folder, QString::fromUtf8(name)) + '/';
    };
    for (const QString &folder : { Paths::userDesignsFolder(), MainWindowFixture::installedDesigns() }) {
        QVERIFY(SpecialFiles::makeFifo(thumbnailDesign(folder, "FifoTiff.svxDesign") + "thumbnail.tiff"));
        QVERIFY(SpecialFiles::makeFifo(thumbnailDesign(folder, "FifoPng.svxDesign") + "thumbnail.png"));
    }
    m_uninstalled = m_elsewhere.filePath("uninstalled");
    QVERIFY(SpecialFiles::makeFifo(thumbnailDesign(m_uninstalled, "FifoPng.svxDesign") + "thumbnail.png"));

    // Names that are not valid UTF-8, as an archive from another system makes them.
    const QByteArray users = QFile::encodeName(Paths::userDesignsFolder());
    QVERIFY(::mkdir((users + "/Caf\xE9.svxDesign").constData(), 0755) == 0);
    const QByteArray lone = QFile::encodeName(m_design) + "/lone\xFF.css";
    const int descriptor = ::open(lone.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(descriptor >= 0);
    QCOMPARE(::write(descriptor, "a {}\n", 5), ssize_t(5));
    ::close(descriptor);

    // A design that is a link to a design folder kept elsewhere.
    const QString real = TestFiles::makeDesign(m_elsewhere.filePath("real"), "Elsewhere.svxDesign");
    QVERIFY(QFile::link(real, Paths::userDesignsFolder() + "/Linked.svxDesign"));

    // Folders nobody may read.
    const QString closed = TestFiles::makeDesign(Paths::userDesignsFolder(), "Closed.svxDesign");
    QVERIFY(QFile::setPermissions(closed, QFileDevice::Permissions()));
    QVERIFY(QDir().mkpath(file + "locked"));
    QVERIFY(TestFiles::write(file + "locked/inside.css", "p {}\n"));
    QVERIFY(QFile::setPermissions(file + "locked", QFileDevice::Permissions()));
}

void HostileItemsTest::cleanupTestCase()
{
    // The throwaway home is removed after the test; closed folders would stop that.
    QFile::setPermissions(Paths::userDesignsFolder() + "/Closed.svxDesign",
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(
        m_design + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void HostileItemsTest::init()
{
    // Whatever would block for good fails here instead.
    ::alarm(60);
    m_dialogs.clear();
    prefsDict() = PrefsDictionary();
    QVERIFY(m_window.open(m_dialogs));
}

void HostileItemsTest::cleanup()
{
    m_window.close();
    ::alarm(0);
}

void HostileItemsTest::nothingButRegularFilesIsOpened_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("type"); // by the name alone: nothing is opened to look
    QTest::newRow("FIFO") << "ListBox2"
                          << "Hostile.svxDesign/fifo.css"
                          << "named pipe"
                          << "css";
    QTest::newRow("link to a FIFO") << "ListBox2"
                                    << "Hostile.svxDesign/link-to-fifo.css"
                                    << "named pipe"
                                    << "css";
    QTest::newRow("link to a FIFO named as a picture") << "ListBox2"
                                                       << "Hostile.svxDesign/link-to-fifo.png"
                                                       << "named pipe" << QString();
    QTest::newRow("socket named as a picture") << "ListBox2"
                                               << "Hostile.svxDesign/socket.png"
                                               << "socket" << QString();
    QTest::newRow("link to a device") << "ListBox2"
                                      << "Hostile.svxDesign/device.jpg"
                                      << "device" << QString();
}

void HostileItemsTest::nothingButRegularFilesIsOpened()
{
    QFETCH(QString, list);
    QFETCH(QString, item);
    QFETCH(QString, kind);
    QFETCH(QString, type);
    FileLister *lister = m_window->findChild<FileLister *>(list);
    QVERIFY(lister);
    QVERIFY(m_window.select(lister, item));
    // The row is an other file, shown as one that cannot be read, and why.
    QVERIFY(!m_window->toolbarStates().isEnabled(ToolbarItem::EditImage));
    QVERIFY(!m_window->toolbarStates().isEnabled(ToolbarItem::Replace));
    QVERIFY(m_window->EditField1->isVisible());
    QVERIFY(m_window->EditField1->isReadOnly());
    QVERIFY2(m_window->EditField1->notice().contains("not a regular file"),
        qPrintable(m_window->EditField1->notice()));
    QVERIFY2(m_window->EditField1->notice().contains(kind), qPrintable(m_window->EditField1->notice()));
    QCOMPARE(m_window->EditField1->toPlainText(), QString());
    QCOMPARE(m_window->getType(), type);
    // Copying the selected item as a picture opens nothing either.
    m_window->ListBox2->setFocus();
    m_window->_EditCopy_Action();
}

void HostileItemsTest::thumbnailsThatAreNotFilesShowTheFolder_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("design");
    for (const char *list : { "ListBox1", "ListBox2" }) {
        QTest::addRow("%s, thumbnail.tiff a FIFO", list) << list << "FifoTiff.svxDesign";
        QTest::addRow("%s, thumbnail.png a FIFO", list) << list << "FifoPng.svxDesign";
    }
    QTest::newRow("uninstalledList, thumbnail.png a FIFO") << "uninstalledList"
                                                           << "FifoPng.svxDesign";
}

void HostileItemsTest::thumbnailsThatAreNotFilesShowTheFolder()
{
    QFETCH(QString, list);
    QFETCH(QString, design);
    // The uninstalled list is shown as the user shows it, over the others.
    if (list == "uninstalledList")
        QVERIFY(m_window.openUninstalled(m_uninstalled));
    FileLister *lister = m_window->findChild<FileLister *>(list);
    QVERIFY(lister);
    QVERIFY(m_window.select(lister, design));
    QVERIFY(!m_window->decodingPicture());
    if (list == "uninstalledList") {
        // That list shows a design's thumbnail or leaves the preview as it was.
        QCOMPARE(m_window->Canvas1->picture(), Pictures::kstlsplash());
    } else {
        QCOMPARE(m_window->Canvas1->picture(), Pictures::folderLRG());
    }
    QVERIFY(!m_window->EditField1->isVisible());
}

void HostileItemsTest::linksAreMarkedAndNameTheirTarget()
{
    QVERIFY(m_window.select(m_window->ListBox2, "Hostile.svxDesign/main.css"));
    const QImage plain = m_window->ListBox2->itemAtRow(m_window->ListBox2->selectedRow())
                             ->icon(0)
                             .pixmap(FileIcons::pictureSize, FileIcons::rowIconHeight)
                             .toImage();
    QCOMPARE(m_window->StaticText3->text(), QString());
    QVERIFY(m_window.select(m_window->ListBox2, "Hostile.svxDesign/inside-link.css"));
    const QImage linked = m_window->ListBox2->itemAtRow(m_window->ListBox2->selectedRow())
                              ->icon(0)
                              .pixmap(FileIcons::pictureSize, FileIcons::rowIconHeight)
                              .toImage();
    QVERIFY(!plain.isNull());
    QVERIFY(linked != plain);
    QVERIFY2(m_window->StaticText3->text().contains("link to " + m_design + "/main.css"),
        qPrintable(m_window->StaticText3->text()));
    // A link inside the design behaves as the file does.
    QCOMPARE(m_window->EditField1->toPlainText(), QString("body {}\n"));
}

void HostileItemsTest::namesThatAreNotUtf8AreListedAndExplained()
{
    const QString replacement(QChar::ReplacementCharacter);
    FileLister *list = m_window->ListBox2;
    QVERIFY(m_window.select(list, "Caf" + replacement + ".svxDesign"));
    QVERIFY2(
        m_window->Canvas1->message().contains("is not valid text"), qPrintable(m_window->Canvas1->message()));
    QVERIFY(m_window->Canvas1->message().contains("Caf" + replacement + ".svxDesign"));
    QVERIFY(!m_window->EditField1->isVisible());

    QVERIFY(m_window.select(list, QString("Hostile.svxDesign/lone") + replacement + ".css"));
    QVERIFY2(
        m_window->Canvas1->message().contains("is not valid text"), qPrintable(m_window->Canvas1->message()));
    QVERIFY(!m_window->EditField1->isVisible());
    // The rows around it are still what they are.
    QVERIFY(m_window.select(list, "Hostile.svxDesign/main.css"));
    QCOMPARE(m_window->EditField1->toPlainText(), QString("body {}\n"));
}

void HostileItemsTest::aLinkToADesignIsListedAsADesign()
{
    FileLister *list = m_window->ListBox2;
    QVERIFY(m_window.select(list, "Linked.svxDesign"));
    const int row = list->selectedRow();
    QVERIFY(list->isFolderRow(row));
    QCOMPARE(m_window->Canvas1->picture(), Pictures::folderLRG());
    QVERIFY(m_window->toolbarStates().isEnabled(ToolbarItem::Duplicate));
    QCOMPARE(m_window->getType(), QString("theme"));
    QVERIFY2(m_window->StaticText3->text().contains("link to"), qPrintable(m_window->StaticText3->text()));
    QVERIFY(m_window.select(list, "Linked.svxDesign/Info.plist"));
    QVERIFY(m_window->EditField1->toPlainText().contains("Elsewhere"));
}

void HostileItemsTest::foldersThatCannotBeReadSayWhy_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("name");
    QTest::newRow("design folder") << "Closed.svxDesign"
                                   << "Closed.svxDesign";
    QTest::newRow("folder in a design") << QString("Hostile.svxDesign/locked") << "locked";
}

void HostileItemsTest::foldersThatCannotBeReadSayWhy()
{
    QFETCH(QString, item);
    QFETCH(QString, name);
    QVERIFY(m_window.select(m_window->ListBox2, item));
    QCOMPARE(m_window->Canvas1->message(),
        QString("“%1” can't be read. You don't have permission to read it (its permissions are 0000).")
            .arg(name));
    QVERIFY(!m_window->Canvas1->picture());
    // Opening its row lists nothing rather than what a privileged user could see.
    m_window->ListBox2->setExpanded(m_window->ListBox2->selectedRow(), true);
    const int row = m_window->ListBox2->selectedRow();
    QVERIFY(row + 1 >= m_window->ListBox2->rowCount()
        || !m_window->ListBox2->cellText(row + 1, 1).startsWith(m_window->ListBox2->cellText(row, 1) + '/'));
}

QTEST_MAIN(HostileItemsTest)
#include "tst_hostileitems.moc"
