#include "CraftedArchives.h"
#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "archives/ArchiveInstall.h"
#include "designs/FileLister.h"
#include "mainwindow/DesignLists.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"

#include <QAction>
#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

using CraftedArchives::Format;

// The archive commands on the real window: File ▸ Install Design…, Install
// from the uninstalled list, an archive dropped on a list, and Export Design…
class TestArchiveWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void installDesignSelectsTheNewDesign_data();
    void installDesignSelectsTheNewDesign();
    void refusedArchiveSaysWhyAndChangesNothing();
    void installsFromTheUninstalledList();
    void installsWhatIsDropped();
    void exportsTheSelectedDesign();

private:
    QString userDesign(const QString &name) const
    {
        return Paths::userDesignsFolder() + QLatin1Char('/') + name;
    }
    // Waits until the user list shows path selected.
    bool selectedInUserList(const QString &path) const;

    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
    QTemporaryDir m_elsewhere;
};

void TestArchiveWindow::init()
{
    QVERIFY(SampleDesigns::makeWindowDesigns());
    QVERIFY(m_elsewhere.isValid());
    QVERIFY(m_window.openAfresh(m_dialogs));
}

void TestArchiveWindow::cleanup()
{
    m_window.close();
    m_dialogs.clear();
}

bool TestArchiveWindow::selectedInUserList(const QString &path) const
{
    FileLister *user = m_window->ListBox2;
    return QTest::qWaitFor(
        [&] { return user->isVisible() && DesignLists::selectedPath(user) == path; }, 10000);
}

void TestArchiveWindow::installDesignSelectsTheNewDesign_data()
{
    QTest::addColumn<QByteArray>("design");
    QTest::addColumn<QString>("installedAs");
    QTest::newRow("new name") << QByteArray("Gull") << "Gull.svxDesign";
    QTest::newRow("taken name") << QByteArray("alpha") << "alpha copy.svxDesign";
}

void TestArchiveWindow::installDesignSelectsTheNewDesign()
{
    QFETCH(QByteArray, design);
    QFETCH(QString, installedAs);
    const QString archive = m_elsewhere.path() + "/download.tar.gz";
    QVERIFY(CraftedArchives::write(archive, Format::TarGz, CraftedArchives::design(design, "download/")));
    const QStringList alphaBefore = TestFiles::snapshot(userDesign("alpha.svxDesign"));
    m_dialogs.answerPath(archive);
    m_window->menus()->FileInstallDesign->trigger();
    QVERIFY(selectedInUserList(userDesign(installedAs)));
    QCOMPARE(
        TestFiles::read(userDesign(installedAs) + "/main.css"), QByteArray("body { color: #334455; }\n"));
    QCOMPARE(TestFiles::snapshot(userDesign("alpha.svxDesign")), alphaBefore);
    const auto choosers = m_dialogs.shownOfKind(ScriptedDialogs::Kind::ChooseFile);
    QCOMPARE(choosers.size(), 1);
    QVERIFY(choosers.constFirst().nameFilters.join(' ').contains("*.tar.xz"));
    QCOMPARE(m_dialogs.messages(), QStringList());
    QVERIFY(m_dialogs.unanswered().isEmpty());
}

void TestArchiveWindow::refusedArchiveSaysWhyAndChangesNothing()
{
    const QString archive = m_elsewhere.path() + "/hostile.zip";
    QVERIFY(CraftedArchives::write(archive, Format::Zip,
        CraftedArchives::design("Gull")
            + QList { CraftedArchives::linkItem("Gull.svxDesign/x", "../../..") }));
    const QStringList before = TestFiles::snapshot(Paths::userDesignsFolder());
    m_dialogs.answerPath(archive);
    m_window->menus()->FileInstallDesign->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.messages().size(), 1, 10000);
    QVERIFY2(m_dialogs.messages().constFirst().contains("leads outside"),
        qPrintable(m_dialogs.messages().constFirst()));
    QCOMPARE(TestFiles::snapshot(Paths::userDesignsFolder()), before);
}

void TestArchiveWindow::installsFromTheUninstalledList()
{
    const QString downloads = m_elsewhere.path() + "/Downloads";
    QVERIFY(QFileInfo::exists(TestFiles::makeDesign(downloads, "Beta.svxDesign")));
    QVERIFY(TestFiles::write(downloads + "/Beta.svxDesign/extra.css", "a { }\n"));
    QVERIFY(m_window.openUninstalled(downloads));
    FileLister *uninstalled = m_window->uninstalledList;
    QVERIFY(MainWindowFixture::select(uninstalled, "Beta.svxDesign/extra.css"));
    m_window->Event_EnableMenuItems();
    QVERIFY(m_window->menus()->FileInstall->isEnabled());
    m_window->menus()->FileInstall->trigger();
    // A design of that name is installed already: the copy takes a free name.
    QVERIFY(selectedInUserList(userDesign("Beta copy.svxDesign")));
    QCOMPARE(TestFiles::read(userDesign("Beta copy.svxDesign") + "/extra.css"), QByteArray("a { }\n"));
    // What was installed is left where it was.
    QVERIFY(QFileInfo::exists(downloads + "/Beta.svxDesign/extra.css"));
    QCOMPARE(m_dialogs.messages(), QStringList());
}

void TestArchiveWindow::installsWhatIsDropped()
{
    const QString archive = m_elsewhere.path() + "/Tern.zip";
    QVERIFY(CraftedArchives::write(archive, Format::Zip, CraftedArchives::design("Tern")));
    QWidget *target = m_window->ListBox1->viewport();
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(archive), QUrl::fromLocalFile(m_elsewhere.path()) });
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
    QVERIFY(selectedInUserList(userDesign("Tern.svxDesign")));

    // Something that installs nothing is refused at the door.
    QMimeData other;
    other.setUrls({ QUrl::fromLocalFile(m_elsewhere.path()) });
    QDragEnterEvent refused(at, Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &refused);
    QVERIFY(!refused.isAccepted());
}

void TestArchiveWindow::exportsTheSelectedDesign()
{
    QVERIFY(MainWindowFixture::select(m_window->ListBox2, "alpha.svxDesign/images/stripe.css"));
    m_window->Event_EnableMenuItems();
    QVERIFY(m_window->menus()->FileExportDesign->isEnabled());
    const QString zip = m_elsewhere.path() + "/shared";
    m_dialogs.answerPath(zip);
    m_window->menus()->FileExportDesign->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(zip + ".zip"), 10000);
    const auto saves = m_dialogs.shownOfKind(ScriptedDialogs::Kind::SaveFile);
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.constFirst().suggestedName, QStringLiteral("alpha.zip"));
    // What was exported installs as the design it came from.
    const QString unpacked = m_elsewhere.path() + "/unpacked";
    QVERIFY(QDir().mkpath(unpacked));
    const auto result = ArchiveInstall::install(zip + ".zip", unpacked);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(CraftedArchives::listing(QFile::encodeName(unpacked + "/alpha.svxDesign")),
        CraftedArchives::listing(QFile::encodeName(userDesign("alpha.svxDesign"))));
    QCOMPARE(m_dialogs.messages(), QStringList());
}

QTEST_MAIN(TestArchiveWindow)
#include "tst_archivewindow.moc"
