/*
 * Drives the whole App through start-up and exit, with ScriptedDialogs answering every dialog,
 * under KestrelboxApplication. init resets the dialog script, the in-memory preferences and the
 * preferences and applications folders, then lays out one bundled design and one user design. The
 * exit tests connect aboutToQuit to App::Event_Close and queue the ending with a zero-delay timer
 * so it runs inside exec. After exec returns they disconnect and inspect the placement,
 * preferences and rescue files. The remaining tests check the menus, the About box, the User's
 * Guide link and start-up on a small screen, mostly without an event loop.
 */
#include "ScriptedDialogs.h"
#include "SpecialFiles.h"
#include "TestFiles.h"
#include "app/App.h"
#include "app/Globals.h"
#include "app/KestrelboxApplication.h"
#include "app/aboutWindow.h"
#include "designs/FileLister.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"
#include "update/MakersSite.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <stdexcept>

// Launch and exit as a whole: the order of the start-up steps, the files
// written at exit and their order, the application menus.
class AppTest : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    // Registered as the https handler, so QDesktopServices invokes it by name with each URL; it
    // has to be a slot to be found that way.
    void openUrl(const QUrl &url) { m_openedUrls.append(url); }

private Q_SLOTS:
    // Runs before each test, so every test starts with no script, no stored preferences, no
    // preferences or placement file, and the same two designs.
    void init()
    {
        m_dialogs.clear();
        setDialogs(&m_dialogs);
        // Replaces the shared preferences object, so values loaded or changed by an earlier test
        // do not carry into the next.
        prefsDict() = PrefsDictionary();
        QDir(Paths::preferencesFolder()).removeRecursively();
        QDir(Paths::applicationsFolder()).removeRecursively();
        // One design inside the bundle's Contents/Designs and one in the user's designs folder
        // give ListBox1 and ListBox2 one row each, as the exit test checks.
        TestFiles::makeDesign(sandvox() + "/Contents/Designs", "Aurora.svxDesign");
        TestFiles::makeDesign(Paths::userDesignsFolder(), "Mine.svxDesign");
    }

    // Unhooks the dialogs after each test, so dialog requests made outside a test no longer reach
    // this test's script.
    void cleanup() { setDialogs(nullptr); }

    void exitWritesPlacementThenPendingWorkThenPreferences_data()
    {
        QTest::addColumn<bool>("useQuitCommand");
        QTest::newRow("Quit command") << true;
        QTest::newRow("close box") << false;
    }

    void exitWritesPlacementThenPendingWorkThenPreferences()
    {
        QFETCH(bool, useQuitCommand);
        App app;
        connect(qApp, &QCoreApplication::aboutToQuit, &app, &App::Event_Close);
        app.Event_Open();
        Window1 *window = app.mainWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->ListBox1->rowCount(), 1);
        QCOMPARE(window->ListBox2->rowCount(), 1);

        QStringList steps;
        // Each handler records whether the file that should already exist does, so the list proves
        // the order: placement written before closing, pending work saved before the preferences,
        // and preferences written last.
        connect(window, &Window1::closing, this,
            [&] { steps << (QFile::exists(placementFile()) ? "placement written" : "placement missing"); });
        connect(window, &Window1::pendingWorkSaved, this, [&] {
            steps << (QFile::exists(preferencesFile()) ? "preferences too early" : "pending work saved");
        });
        connect(&app, &App::preferencesSaved, this, [&] {
            steps << (QFile::exists(preferencesFile()) ? "preferences written" : "preferences missing");
        });

        // The quit is queued so that it fires inside exec; both the Quit item and the close box
        // must reach the same ending, with exit code 0.
        QTimer::singleShot(0, this, [&] {
            if (useQuitCommand)
                app.menuBar()->item("FileQuit")->trigger();
            else
                window->close();
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        // Disconnecting stops a later test's quit from calling Event_Close on this App after it
        // has been destroyed.
        disconnect(qApp, &QCoreApplication::aboutToQuit, &app, nullptr);

        QCOMPARE(steps, QStringList({ "placement written", "pending work saved", "preferences written" }));
        const QList<QByteArray> lines = TestFiles::read(placementFile()).split('\n');
        // Splitting one line that ends in a newline on "\n" gives two entries, the second empty; a
        // second line would make three.
        QCOMPARE(lines.size(), 2); // one line and its line end
        QVERIFY2(lines.first().startsWith("Kestrelbox;"), lines.first().constData());

        const QByteArray location = QFile::encodeName(sandvox());
        QByteArray expected;
        // The expected preferences are a length byte, the encoded bundle location, seven zero
        // bytes and a byte 1; e.g. a 40-byte location gives 1 + 40 + 7 + 1 = 49 bytes.
        expected.append(char(location.size())).append(location).append(QByteArray(7, '\0')).append('\1');
        QCOMPARE(TestFiles::read(preferencesFile()), expected);
        // Every scripted answer must have been used, so an expected question that never came fails
        // the test.
        QVERIFY(m_dialogs.unanswered().isEmpty());
    }

    // What a termination signal or the session manager's save request runs:
    // no questions, the edit written (or, when another program changed the
    // file meanwhile, kept in a rescue file), placement and preferences
    // written, exit code 0.
    void endingInOrderWritesOrRescuesWithoutAsking_data()
    {
        QTest::addColumn<bool>("changedByAnother");
        QTest::newRow("edit written") << false;
        QTest::newRow("file changed meanwhile: edit rescued") << true;
    }

    void endingInOrderWritesOrRescuesWithoutAsking()
    {
        QFETCH(bool, changedByAnother);
        App app;
        connect(qApp, &QCoreApplication::aboutToQuit, &app, &App::Event_Close);
        app.Event_Open();
        // Clears what start-up showed, so the check after exec sees only dialogs shown while
        // ending.
        m_dialogs.clear();
        Window1 *window = app.mainWindow();
        QVERIFY(window);
        const QString css = Paths::userDesignsFolder() + "/Mine.svxDesign/main.css";
        const QByteArray original = TestFiles::read(css);
        selectMainCss(window);
        QTest::keyClicks(window->EditField1, "/* mine */");
        // Overwriting the file after the window loaded it makes the disk differ from what the edit
        // was based on, which must send the edit to a rescue file.
        if (changedByAnother)
            QVERIFY(TestFiles::write(css, "their version\n"));
        const QString rescued = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + "/kestrelbox/rescued/main.css";
        // Removes any leftover rescue so that the existence check below reflects this run only.
        QFile::remove(rescued);

        QTimer::singleShot(0, &app, &App::endInOrder);
        QCOMPARE(QCoreApplication::exec(), 0);
        disconnect(qApp, &QCoreApplication::aboutToQuit, &app, nullptr);

        QVERIFY(m_dialogs.shown().isEmpty());
        QVERIFY(!window->isVisible());
        // The typed text went in at the start of the file, so the saved file is the comment
        // followed by the original content.
        QCOMPARE(
            TestFiles::read(css), changedByAnother ? QByteArray("their version\n") : "/* mine */" + original);
        QCOMPARE(QFile::exists(rescued), changedByAnother);
        if (changedByAnother)
            QCOMPARE(TestFiles::read(rescued), "/* mine */" + original);
        QVERIFY(TestFiles::read(placementFile()).startsWith("Kestrelbox;"));
        QVERIFY(QFile::exists(preferencesFile()));
    }

    void missingSandvoxDeclinedStillOpensTheWindow()
    {
        QDir(sandvox()).removeRecursively();
        // The one alert about the missing bundle is answered Cancel, so no file chooser may
        // follow.
        m_dialogs.answerAlert(AlertButton::Cancel);
        App app;
        app.Event_Open();
        QVERIFY(app.mainWindow() && app.mainWindow()->isVisible());
        QCOMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size(), 1);
        QVERIFY(m_dialogs.shownOfKind(ScriptedDialogs::Kind::ChooseFile).isEmpty());
        // With no bundle there are no bundled designs, but the user design is still listed and no
        // location is stored.
        QCOMPARE(app.mainWindow()->ListBox1->rowCount(), 0);
        QCOMPARE(app.mainWindow()->ListBox2->rowCount(), 1);
        QVERIFY(prefsDict().text(PrefKey::gSVLocation).isEmpty());
    }

    // A desktop without default applications is no fault of the user's: the
    // first sight is the window, not message boxes.
    void startUpIsQuietWithoutDesktopDefaults()
    {
        App app;
        app.Event_Open();
        QVERIFY(app.mainWindow() && app.mainWindow()->isVisible());
        QCOMPARE(Globals::gImageEditor, QString());
        QCOMPARE(Globals::gTextEditor, QString());
        QCOMPARE(m_dialogs.messages(), QStringList());
        QVERIFY(m_dialogs.shown().isEmpty());
    }

    // The offscreen platform's screen is 800 by 600, smaller than the window's
    // minimum width: the window opens with its title bar and menu bar on it.
    void mainWindowOpensOnASmallScreen()
    {
        App app;
        app.Event_Open();
        Window1 *window = app.mainWindow();
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect screen = window->screen()->availableGeometry();
        // Guards the premise: on a screen of another size the checks below would not test a window
        // wider than the screen.
        QCOMPARE(screen.size(), QSize(800, 600));
        const QRect frame = window->frameGeometry();
        QVERIFY2(screen.contains(frame.topLeft()),
            qPrintable(QString("frame at %1,%2").arg(frame.left()).arg(frame.top())));
        // The window is narrowed to its minimum width, never below it, even though that is still
        // wider than the screen.
        QCOMPARE(window->width(), window->minimumWidth());
        QVERIFY(frame.height() <= screen.height());
        const QPoint menuBar = app.menuBar()->mapToGlobal(QPoint(0, 0));
        QVERIFY(screen.contains(menuBar));
        // Both the top and the bottom pixel row of the menu bar are mapped to screen coordinates,
        // so the whole height of the bar must be on screen.
        QVERIFY(screen.contains(app.menuBar()->mapToGlobal(QPoint(0, app.menuBar()->height() - 1))));
    }

    // A FIFO in place of the preferences file and of the placement file: the
    // program starts, reading the first as missing, and ends without waiting
    // on either.
    void startsAndEndsWithFifosForItsFiles()
    {
        QVERIFY(QDir().mkpath(Paths::preferencesFolder()));
        QVERIFY(SpecialFiles::makeFifo(preferencesFile()));
        QVERIFY(SpecialFiles::makeFifo(placementFile()));
        // The checks at the end require that neither watchdog fired, which would mean the program
        // waited on that FIFO.
        SpecialFiles::FifoWatchdog preferencesWatch(preferencesFile(), 10);
        SpecialFiles::FifoWatchdog placementWatch(placementFile(), 10);

        App app;
        connect(qApp, &QCoreApplication::aboutToQuit, &app, &App::Event_Close);
        app.Event_Open();
        QVERIFY(app.mainWindow() && app.mainWindow()->isVisible());
        QCOMPARE(app.mainWindow()->ListBox1->rowCount(), 1);
        // Reading the preferences FIFO as missing must still leave the preferences open to
        // editing.
        QVERIFY(prefsDict().allowEdit());
        QTimer::singleShot(0, app.mainWindow(), &QWidget::close);
        QCOMPARE(QCoreApplication::exec(), 0);
        disconnect(qApp, &QCoreApplication::aboutToQuit, &app, nullptr);

        QVERIFY2(!preferencesWatch.fired(), "waited on the preferences FIFO");
        QVERIFY2(!placementWatch.fired(), "waited on the placement FIFO");
    }

    void menusHaveTheirItemsInOrder()
    {
        MenuBar1 menuBar;
        QStringList seen;
        // Records each menu's name and then its items, with "-" for separators, so one comparison
        // checks menus, items and their order.
        for (QAction *menuAction : menuBar.actions()) {
            seen << menuAction->menu()->objectName();
            for (QAction *item : menuAction->menu()->actions())
                seen << (item->isSeparator() ? "-" : item->objectName());
        }
        QCOMPARE(seen,
            QStringList({ "FileMenu", "FileQuit", "FilePreferences", "FileAboutKestrelbox", "FileSaveAs",
                "FileSaveItemAs", "FileHistory", "FileCompareWith", "-", "FileInstallDesign", "FileInstall",
                "FileExportDesign", "EditMenu", "EditUndo", "EditRedo", "-", "EditCut", "EditCopy",
                "EditPaste", "-", "EditSelectAll", "-", "EditFind", "EditGoToLine", "ViewMenu",
                "ViewSyntaxColouring", "ViewLineNumbers", "ViewSpellChecking", "-", "ViewShowPage",
                "HelpMenu", "HelpUsersGuide" }));
    }

    void menuItemsEnableThemselvesOrWaitForTheWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("enabled");
        // The enabled column is the state a fresh menu bar gives each item before any window
        // exists; items that need a window or a selection start disabled.
        QTest::newRow("quit") << "FileQuit"
                              << "&Quit" << QKeySequence(QKeySequence::Quit) << true;
        QTest::newRow("preferences") << "FilePreferences"
                                     << "Preferences..." << QKeySequence("Ctrl+,") << true;
        QTest::newRow("about") << "FileAboutKestrelbox"
                               << "About Kestrelbox" << QKeySequence() << true;
        QTest::newRow("save copy") << "FileSaveAs"
                                   << "Save Copy of Theme..." << QKeySequence() << false;
        QTest::newRow("save item") << "FileSaveItemAs"
                                   << "Save Item As..." << QKeySequence() << false;
        QTest::newRow("history") << "FileHistory"
                                 << "History…" << QKeySequence() << true;
        QTest::newRow("compare with") << "FileCompareWith"
                                      << "Compare With…" << QKeySequence() << true;
        QTest::newRow("install design") << "FileInstallDesign"
                                        << "Install Design…" << QKeySequence() << true;
        QTest::newRow("install") << "FileInstall"
                                 << "Install" << QKeySequence() << false;
        QTest::newRow("export design") << "FileExportDesign"
                                       << "Export Design…" << QKeySequence() << false;
        QTest::newRow("undo") << "EditUndo"
                              << "Undo" << QKeySequence(QKeySequence::Undo) << false;
        QTest::newRow("redo") << "EditRedo"
                              << "Redo" << QKeySequence(QKeySequence::Redo) << false;
        QTest::newRow("cut") << "EditCut"
                             << "Cut" << QKeySequence(QKeySequence::Cut) << false;
        QTest::newRow("go to line") << "EditGoToLine"
                                    << "Go to Line…" << QKeySequence("Ctrl+L") << false;
        QTest::newRow("syntax colouring") << "ViewSyntaxColouring"
                                          << "Syntax Colouring" << QKeySequence() << true;
        QTest::newRow("line numbers") << "ViewLineNumbers"
                                      << "Line Numbers" << QKeySequence() << true;
        QTest::newRow("spell checking") << "ViewSpellChecking"
                                        << "Check Spelling While Typing" << QKeySequence() << true;
        QTest::newRow("show page") << "ViewShowPage"
                                   << "Show Page" << QKeySequence("Ctrl+Shift+P") << true;
        QTest::newRow("copy") << "EditCopy"
                              << "Copy" << QKeySequence(QKeySequence::Copy) << false;
        QTest::newRow("paste") << "EditPaste"
                               << "Paste" << QKeySequence(QKeySequence::Paste) << true;
        QTest::newRow("select all") << "EditSelectAll"
                                    << "Select All" << QKeySequence(QKeySequence::SelectAll) << false;
        QTest::newRow("find") << "EditFind"
                              << "Find" << QKeySequence(QKeySequence::Find) << false;
        QTest::newRow("guide") << "HelpUsersGuide"
                               << "User's Guide" << QKeySequence() << true;
    }

    void menuItemsEnableThemselvesOrWaitForTheWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, enabled);
        MenuBar1 menuBar;
        QAction *item = menuBar.item(name);
        QVERIFY(item);
        QCOMPARE(item->text(), text);
        QCOMPARE(item->shortcut(), shortcut);
        QCOMPARE(item->isEnabled(), enabled);
        // Flipping the state and then calling resetEnabling shows that the reset restores the
        // default instead of keeping the last state set.
        item->setEnabled(!enabled);
        menuBar.resetEnabling();
        QCOMPARE(item->isEnabled(), enabled);
    }

    void aboutTwiceShowsOneWindow()
    {
        App app;
        // Triggering the item twice must leave one visible About window, reused rather than
        // duplicated, with its fixed title and size.
        app.menuBar()->item("FileAboutKestrelbox")->trigger();
        app.menuBar()->item("FileAboutKestrelbox")->trigger();
        int aboutBoxes = 0;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<aboutWindow *>(widget) && widget->isVisible()) {
                ++aboutBoxes;
                QCOMPARE(widget->windowTitle(), QString("About Kestrelbox"));
                QCOMPARE(widget->size(), QSize(291, 200));
            }
        }
        QCOMPARE(aboutBoxes, 1);
    }

    // The build defines the version once (the project's VERSION); the
    // application carries it and the About box shows what it carries.
    void aboutBoxShowsTheBuildsVersion()
    {
        // The application must already carry the build's version when the test starts; the dot
        // check rules out an empty or bare-number version.
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(KESTRELBOX_VERSION));
        QVERIFY(QStringLiteral(KESTRELBOX_VERSION).contains(QLatin1Char('.')));
        // The version is changed only while the window is constructed, showing that the label
        // reads it then; it is put back at once for later tests.
        QCoreApplication::setApplicationVersion("9.8.7");
        aboutWindow about;
        QCoreApplication::setApplicationVersion(KESTRELBOX_VERSION);
        const auto *version = about.findChild<QLabel *>("StaticText3");
        QVERIFY(version);
        QCOMPARE(version->text(), QString("v9.8.7"));
    }

    void usersGuideOpensTheMakersPage()
    {
        // The build's own address, not the one the test environment sets.
        const QByteArray testSite = qgetenv("KESTRELBOX_SITE_URL");
        // Unsetting the variable makes MakersSite::siteUrl return the build's own address, both
        // for the trigger and for the expected URL below.
        qunsetenv("KESTRELBOX_SITE_URL");
        QDesktopServices::setUrlHandler("https", this, "openUrl");
        App app;
        app.menuBar()->item("HelpUsersGuide")->trigger();
        QDesktopServices::unsetUrlHandler("https");
        // Built before the variable is restored, so it uses the same address the menu item used.
        const QUrl guide(MakersSite::siteUrl() + "/KestrelboxGuide");
        qputenv("KESTRELBOX_SITE_URL", testSite);
        QCOMPARE(m_openedUrls, QList<QUrl>({ guide }));
    }

    // An unexpected error ends the program without questions: a text edit
    // not yet saved is kept in a new rescue file (never over an older one),
    // and the message names it.
    void unexpectedErrorIsReportedThenTheProgramEnds()
    {
        App app;
        app.Event_Open();
        m_dialogs.clear(); // what start-up showed is not this test's business
        Window1 *window = app.mainWindow();
        QVERIFY(window);
        const QString css = Paths::userDesignsFolder() + "/Mine.svxDesign/main.css";
        const QByteArray original = TestFiles::read(css);
        selectMainCss(window);
        QTest::keyClicks(window->EditField1, "/* mine */");
        const QString rescued
            = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/kestrelbox/rescued";
        // An older rescue already holds main.css, so the new rescue has to take the next free
        // name, "main 2.css", and leave the old one alone.
        QVERIFY(TestFiles::write(rescued + "/main.css", "an older rescue\n"));

        // Thrown from a queued call inside exec; the test expects this to end exec with status 1
        // after exactly one message.
        QTimer::singleShot(0, this, [] { throw std::runtime_error("disk on fire"); });
        QCOMPARE(QCoreApplication::exec(), 1);
        QCOMPARE(m_dialogs.messages().size(), 1);
        const QString message = m_dialogs.messages().first();
        QVERIFY(message.contains("disk on fire"));
        QVERIFY2(message.contains(QDir::toNativeSeparators(rescued + "/main 2.css")), qPrintable(message));
        QCOMPARE(TestFiles::read(rescued + "/main 2.css"), "/* mine */" + original);
        QCOMPARE(TestFiles::read(rescued + "/main.css"), QByteArray("an older rescue\n"));
        // The edited file itself stays untouched, because the unsaved edit is only rescued, never
        // written over the original.
        QCOMPARE(TestFiles::read(css), original);
        // The error is reported by the message alone; no alert asks the user anything.
        QVERIFY(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).isEmpty());
        QVERIFY(!window->isVisible());
    }

private:
    // Shows the user design's style sheet, with the text view focused at its start.
    static void selectMainCss(Window1 *window)
    {
        window->ListBox2->setFocus();
        // Expands the first design so that its files appear as rows that can be searched.
        window->ListBox2->setExpanded(0, true);
        int row = 0;
        // Scans column 1 for the style sheet; if no row matches, row ends at rowCount and the
        // check below fails.
        while (
            row < window->ListBox2->rowCount() && !window->ListBox2->cellText(row, 1).endsWith("/main.css"))
            ++row;
        window->ListBox2->setSelectedRow(row);
        QVERIFY(window->currentTextFile().endsWith("/main.css"));
        window->EditField1->setFocus();
        // The cursor goes to the start, so text typed by the tests lands before the original
        // content.
        window->EditField1->moveCursor(QTextCursor::Start);
    }

    // The bundle that init fills with a design and that the preferences file stores the location
    // of.
    static QString sandvox() { return Paths::applicationsFolder() + "/Sandvox.app"; }
    static QString placementFile() { return Paths::preferencesFolder() + "/Kestrelbox_WindowData"; }
    static QString preferencesFile() { return Paths::preferencesFolder() + "/Kestrelbox Preferences"; }

    // Installed as the dialog handler in init; it records what was shown and supplies the scripted
    // answers.
    ScriptedDialogs m_dialogs;
    // URLs passed to openUrl, in the order they were opened.
    QList<QUrl> m_openedUrls;
};

int main(int argc, char *argv[])
{
    // The application object is built before qExec, so every test runs under the program's own
    // application class, as the exit status test relies on.
    KestrelboxApplication application(argc, argv);
    AppTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app.moc"
