#include "TestFiles.h"
#include "app/App.h"
#include "app/Globals.h"
#include "designs/DesignDiscovery.h"
#include "designs/FileLister.h"
#include "designs/ToolbarStates.h"
#include "find/findWindow.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/TextView.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "platform/ScriptedDialogs.h"
#include "prefs/PrefsDictionary.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

// Selecting rows shows pictures, thumbnails and text; edits go back to the
// file at the right moments, byte for byte, and never silently over someone
// else's change or into a failed write.
class TextEditingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dialogs.clear();
        setDialogs(&m_dialogs);
        prefsDict() = PrefsDictionary();
        QDir(Paths::applicationsFolder()).removeRecursively();
        QDir(Paths::userDesignsFolder()).removeRecursively();

        const QString installed = Paths::applicationsFolder() + "/Sandvox.app/Contents/Designs";
        QVERIFY(picture(
            TestFiles::makeDesign(installed, "Both.svxDesign") + "/thumbnail.tiff", { 200, 150 }, "TIFF"));
        QVERIFY(picture(installed + "/Both.svxDesign/thumbnail.png", { 180, 135 }, "PNG"));
        QVERIFY(picture(
            TestFiles::makeDesign(installed, "PngOnly.svxDesign") + "/thumbnail.png", { 160, 120 }, "PNG"));
        TestFiles::makeDesign(installed, "None.svxDesign");
        QVERIFY(picture(installed + "/None.svxDesign/banner.png", { 1200, 400 }, "PNG"));

        const QString mine = TestFiles::makeDesign(Paths::userDesignsFolder(), "Mine.svxDesign");
        QVERIFY(TestFiles::write(mine + "/main.css", "body {\n\tcolor: red;\n}\n"));
        QVERIFY(TestFiles::write(mine + "/page.html", "<p>cat Cat CAT</p>\n"));
        QVERIFY(TestFiles::write(mine + "/crlf.css",
            "\xEF\xBB\xBF"
            "a {\r\n  color: blue;\r\n}\r\n"));
        QVERIFY(picture(mine + "/banner.png", { 1200, 400 }, "PNG"));

        m_app = std::make_unique<App>();
        m_app->Event_Open();
        m_window = m_app->mainWindow();
        QVERIFY(m_window);
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void cleanup()
    {
        m_app.reset();
        setDialogs(nullptr);
    }

    void editsAreWrittenWhenTheSelectionChanges()
    {
        select(m_window->ListBox2, "Mine.svxDesign/main.css");
        QVERIFY(m_window->EditField1->isVisible());
        QVERIFY(!m_window->EditField1->isReadOnly());
        QCOMPARE(m_window->EditField1->toPlainText(), QString("body {\n      color: red;\n}\n"));
        type("X");
        select(m_window->ListBox2, "Mine.svxDesign/page.html");
        QCOMPARE(TestFiles::read(userFile("main.css")), QByteArray("Xbody {\n      color: red;\n}\n"));
        QVERIFY(m_window->currentTextFile().endsWith("page.html"));
    }

    void unchangedFilesAreNeverWritten()
    {
        const QFileInfo before(userFile("main.css"));
        select(m_window->ListBox2, "Mine.svxDesign/main.css");
        m_window->ListBox2->setFocus();
        select(m_window->ListBox2, "Mine.svxDesign/page.html");
        m_window->close();
        const QFileInfo after(userFile("main.css"));
        QCOMPARE(after.lastModified(), before.lastModified());
        QCOMPARE(TestFiles::read(userFile("main.css")), QByteArray("body {\n\tcolor: red;\n}\n"));
    }

    void closingTheWindowWritesPendingEdits()
    {
        select(m_window->ListBox2, "Mine.svxDesign/page.html");
        type("<!-- note -->");
        m_window->close();
        QCOMPARE(TestFiles::read(userFile("page.html")), QByteArray("<!-- note --><p>cat Cat CAT</p>\n"));
    }

    void editsAfterTheFirstFocusLossAreWrittenToo()
    {
        select(m_window->ListBox2, "Mine.svxDesign/page.html");
        type("A");
        m_window->ListBox2->setFocus(); // the view loses the focus: first write
        QCOMPARE(TestFiles::read(userFile("page.html")), QByteArray("A<p>cat Cat CAT</p>\n"));
        type("B");
        select(m_window->ListBox2, "Mine.svxDesign/main.css");
        QCOMPARE(TestFiles::read(userFile("page.html")), QByteArray("BA<p>cat Cat CAT</p>\n"));
    }

    void lineEndsAndByteOrderMarkSurviveAnEdit()
    {
        select(m_window->ListBox2, "Mine.svxDesign/crlf.css");
        type("/* x */");
        select(m_window->ListBox2, "Mine.svxDesign/page.html");
        QCOMPARE(TestFiles::read(userFile("crlf.css")),
            QByteArray("\xEF\xBB\xBF"
                       "/* x */a {\r\n  color: blue;\r\n}\r\n"));
    }

    void readOnlyWhereEditingIsNotAllowed_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("allowEdit");
        QTest::newRow("installed design") << true << true;
        QTest::newRow("user design, editing off") << false << false;
    }

    void readOnlyWhereEditingIsNotAllowed()
    {
        QFETCH(bool, installed);
        QFETCH(bool, allowEdit);
        prefsDict().setAllowEdit(allowEdit);
        FileLister *list = installed ? m_window->ListBox1 : m_window->ListBox2;
        const QString file = installed
            ? Paths::applicationsFolder() + "/Sandvox.app/Contents/Designs/None.svxDesign/main.css"
            : userFile("main.css");
        const QByteArray original = TestFiles::read(file);
        select(list, installed ? "None.svxDesign/main.css" : "Mine.svxDesign/main.css");
        QVERIFY(m_window->EditField1->isVisible());
        QVERIFY(m_window->EditField1->isReadOnly());
        type("typed");
        QTest::keyClick(m_window->EditField1, Qt::Key_Tab);
        select(list, installed ? "None.svxDesign/Info.plist" : "Mine.svxDesign/page.html");
        m_window->close();
        QCOMPARE(TestFiles::read(file), original);
    }

    void aFileChangedByAnotherProgramIsNotOverwrittenWithoutAsking_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace it") << true;
        QTest::newRow("keep the other version") << false;
    }

    void aFileChangedByAnotherProgramIsNotOverwrittenWithoutAsking()
    {
        QFETCH(bool, replace);
        select(m_window->ListBox2, "Mine.svxDesign/page.html");
        QVERIFY(TestFiles::write(userFile("page.html"), "<p>their longer version</p>\n"));
        type("mine ");
        m_dialogs.answerAlert(replace ? AlertButton::Action : AlertButton::Alternate);
        select(m_window->ListBox2, "Mine.svxDesign/main.css");

        const QList<ScriptedDialogs::Shown> alerts = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert);
        QCOMPARE(alerts.size(), 1);
        QVERIFY(alerts.first().message.contains("page.html"));
        const QByteArray mine = "mine <p>cat Cat CAT</p>\n";
        QCOMPARE(TestFiles::read(userFile("page.html")),
            replace ? mine : QByteArray("<p>their longer version</p>\n"));
        if (!replace)
            QCOMPARE(QGuiApplication::clipboard()->text().toUtf8(), mine);
        QVERIFY(m_dialogs.unanswered().isEmpty());
    }

    void aFailedWriteIsReportedAndLosesNothing()
    {
        select(m_window->ListBox2, "Mine.svxDesign/page.html");
        type("a much longer edit that cannot fit under the limit ");
        // Root ignores permissions, so the write is made to fail by a file-size
        // limit, which stops root as well.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
        select(m_window->ListBox2, "Mine.svxDesign/main.css");
        setrlimit(RLIMIT_FSIZE, &old);

        QCOMPARE(TestFiles::read(userFile("page.html")), QByteArray("<p>cat Cat CAT</p>\n"));
        QCOMPARE(m_dialogs.messages().size(), 1);
        QVERIFY(m_dialogs.messages().first().contains("page.html"));
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("a much longer edit"));
        QVERIFY(
            QDir(QFileInfo(userFile("page.html")).path()).entryList(QDir::Files | QDir::Hidden).size() <= 6);
    }

    void tabTypesSixSpacesAndNeverMovesTheFocus()
    {
        select(m_window->ListBox2, "Mine.svxDesign/page.html");
        m_window->EditField1->setFocus();
        QTest::keyClick(m_window->EditField1, Qt::Key_Tab);
        QVERIFY(m_window->EditField1->toPlainText().startsWith("      <p>"));
        QVERIFY(m_window->EditField1->hasFocus());
        QTextCursor cursor = m_window->EditField1->textCursor();
        cursor.setPosition(6);
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        m_window->EditField1->setTextCursor(cursor);
        const QString before = m_window->EditField1->toPlainText();
        QTest::keyClick(m_window->EditField1, Qt::Key_Tab);
        QCOMPARE(m_window->EditField1->toPlainText(), before);
        QVERIFY(m_window->EditField1->hasFocus());
    }

    void findWindowAndFindNext()
    {
        select(m_window->ListBox2, "Mine.svxDesign/page.html");
        m_window->_EditFind_Action();
        QPointer<findWindow> find = m_window->findDialog();
        QVERIFY(find && find->isVisible());
        QVERIFY(find->PushButton2->isEnabled());
        find->EditField1->setText("cat");
        find->PushButton1->click();
        QVERIFY(find.isNull() || !find->isVisible());
        QCOMPARE(m_window->EditField1->textCursor().selectedText(), QString("cat"));
        QCOMPARE(m_window->EditField1->textCursor().selectionStart(), 3);
        QTest::keyClick(m_window->EditField1, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(m_window->EditField1->textCursor().selectionStart(), 7);
        QTest::keyClick(m_window->EditField1, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(m_window->EditField1->textCursor().selectionStart(), 11);
        QTest::keyClick(m_window->EditField1, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(m_dialogs.beeps(), 1);
        QCOMPARE(m_window->EditField1->textCursor().selectionStart(), 11);

        prefsDict().setAllowEdit(false);
        m_window->_EditFind_Action();
        QVERIFY(m_window->findDialog() != find);
        QVERIFY(m_window->findDialog()->EditField1->text().isEmpty());
        QVERIFY(!m_window->findDialog()->PushButton2->isEnabled());
        m_window->findDialog()->EditField1->setText("cat");
        m_window->findDialog()->EditField2->setText("dog");
        m_window->findDialog()->PushButton4->click();
        QCOMPARE(m_window->EditField1->toPlainText(), QString("<p>dog Cat CAT</p>\n"));
        QVERIFY(m_window->textEdited());
    }

    void comingBackShowsTheFileAsItIsOnDisk()
    {
        select(m_window->ListBox2, "Mine.svxDesign/main.css");
        QVERIFY(TestFiles::write(userFile("main.css"), "p { margin: 0; }\n"));
        m_window->Event_Activate();
        QCOMPARE(m_window->EditField1->toPlainText(), QString("p { margin: 0; }\n"));
    }

    // Coming back to the program while another list is current leaves that
    // list's toolbar, preview and text as they were.
    void comingBackLeavesAnotherCurrentListAlone_data()
    {
        QTest::addColumn<QString>("installedRow");
        QTest::newRow("installed design") << "Both.svxDesign";
        QTest::newRow("installed text file") << "None.svxDesign/main.css";
    }

    void comingBackLeavesAnotherCurrentListAlone()
    {
        QFETCH(QString, installedRow);
        select(m_window->ListBox2, "Mine.svxDesign/page.html");
        select(m_window->ListBox1, installedRow);
        const ToolbarStates states = m_window->toolbarStates();
        const Picture image = Globals::theImage;
        const bool textShown = m_window->EditField1->isVisible();
        const QString text = m_window->EditField1->toPlainText();
        const QString label = m_window->StaticText3->text();

        m_window->Event_Activate();

        QCOMPARE(Globals::theBox, m_window->ListBox1);
        QVERIFY(m_window->toolbarStates() == states);
        QCOMPARE(Globals::theImage, image);
        QCOMPARE(m_window->EditField1->isVisible(), textShown);
        QCOMPARE(m_window->EditField1->toPlainText(), text);
        QCOMPARE(m_window->StaticText3->text(), label);
        QVERIFY(m_window->EditField1->isReadOnly());
    }

    // With editing off, a file is never linked: focusing its list again
    // leaves the view read-only and nothing typed is ever written.
    void editingOffNeverLinksAFile_data()
    {
        QTest::addColumn<bool>("uninstalled");
        QTest::newRow("user list") << false;
        QTest::newRow("uninstalled list") << true;
    }

    void editingOffNeverLinksAFile()
    {
        QFETCH(bool, uninstalled);
        prefsDict().setAllowEdit(false);
        FileLister *list = uninstalled ? m_window->uninstalledList : m_window->ListBox2;
        if (uninstalled) {
            fillUninstalledList(m_window->uninstalledList, Paths::userDesignsFolder());
            m_window->uninstalledList->setVisible(true);
        }
        const QByteArray original = TestFiles::read(userFile("main.css"));
        select(list, "Mine.svxDesign/main.css");
        QVERIFY(m_window->EditField1->isReadOnly());
        QVERIFY(m_window->currentTextFile().isEmpty());
        list->setFocus();
        QVERIFY(m_window->EditField1->isReadOnly());
        type("ZZ");
        list->setFocus();
        select(list, "Mine.svxDesign/page.html");
        m_window->close();
        QCOMPARE(TestFiles::read(userFile("main.css")), original);
    }

    // A view that is not linked to a file stays read-only whichever list
    // takes the focus.
    void anUnlinkedViewStaysReadOnly_data()
    {
        QTest::addColumn<int>("focused");
        QTest::newRow("user list") << 2;
        QTest::newRow("uninstalled list") << 3;
    }

    void anUnlinkedViewStaysReadOnly()
    {
        QFETCH(int, focused);
        const QString file
            = Paths::applicationsFolder() + "/Sandvox.app/Contents/Designs/None.svxDesign/main.css";
        const QByteArray original = TestFiles::read(file);
        select(m_window->ListBox1, "None.svxDesign/main.css");
        const QString shown = m_window->EditField1->toPlainText();
        FileLister *list = focused == 2 ? m_window->ListBox2 : m_window->uninstalledList;
        list->setVisible(true);
        list->setFocus();
        QVERIFY(m_window->EditField1->isReadOnly());
        type("typed");
        QCOMPARE(m_window->EditField1->toPlainText(), shown);
        list->setFocus();
        m_window->close();
        QCOMPARE(TestFiles::read(file), original);
    }

    // Neither Replace nor Replace All changes a read-only view.
    void theFindWindowNeverChangesAReadOnlyView_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("all");
        QTest::newRow("installed file, Replace") << true << false;
        QTest::newRow("installed file, Replace All") << true << true;
        QTest::newRow("editing off, Replace") << false << false;
        QTest::newRow("editing off, Replace All") << false << true;
    }

    void theFindWindowNeverChangesAReadOnlyView()
    {
        QFETCH(bool, installed);
        QFETCH(bool, all);
        prefsDict().setAllowEdit(installed);
        const QString file = installed
            ? Paths::applicationsFolder() + "/Sandvox.app/Contents/Designs/None.svxDesign/main.css"
            : userFile("main.css");
        const QByteArray original = TestFiles::read(file);
        select(installed ? m_window->ListBox1 : m_window->ListBox2,
            installed ? "None.svxDesign/main.css" : "Mine.svxDesign/main.css");
        const QString shown = m_window->EditField1->toPlainText();
        m_window->_EditFind_Action();
        findWindow *find = m_window->findDialog();
        QVERIFY(find);
        QVERIFY(!find->PushButton4->isEnabled());
        QVERIFY(!find->PushButton2->isEnabled());
        find->EditField1->setText("color");
        find->EditField2->setText("colour");
        // Pressed anyway (say, by an accessibility tool): still nothing changes.
        if (all)
            find->PushButton2_Action();
        else
            find->PushButton4_Action();
        QCOMPARE(m_window->EditField1->toPlainText(), shown);
        QVERIFY(!m_window->textEdited());
        (installed ? m_window->ListBox1 : m_window->ListBox2)->setFocus();
        m_window->close();
        QCOMPARE(TestFiles::read(file), original);
    }

    void picturesShowTheirOwnSizeWithTheListsPrefix_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("label");
        QTest::newRow("user design") << false << "Actual Image Size: 1200 x 400";
        QTest::newRow("installed design") << true << "Image Size: 1200 x 400";
    }

    void picturesShowTheirOwnSizeWithTheListsPrefix()
    {
        QFETCH(bool, installed);
        QFETCH(QString, label);
        select(installed ? m_window->ListBox1 : m_window->ListBox2,
            installed ? "None.svxDesign/banner.png" : "Mine.svxDesign/banner.png");
        QVERIFY(!m_window->EditField1->isVisible());
        QVERIFY(m_window->StaticText3->isVisible());
        QCOMPARE(m_window->StaticText3->text(), label);
        QVERIFY(Globals::theImage);
        // Decoded no larger than the preview shows it.
        QVERIFY(Globals::theImage->width() <= m_window->Canvas1->width());
    }

    void designThumbnails_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("TIFF preferred") << "Both.svxDesign" << QSize(200, 150);
        QTest::newRow("PNG when no TIFF") << "PngOnly.svxDesign" << QSize(160, 120);
        QTest::newRow("folder picture otherwise") << "None.svxDesign" << QSize();
    }

    void designThumbnails()
    {
        QFETCH(QString, design);
        QFETCH(QSize, shown);
        select(m_window->ListBox1, design);
        QVERIFY(Globals::theImage);
        if (shown.isValid())
            QCOMPARE(Globals::theImage->size(), shown);
        else
            QCOMPARE(Globals::theImage, Pictures::folderLRG());
        QCOMPARE(m_window->StaticText3->text(), QString());
    }

    void filesTheViewWouldChangeAreReadOnlyWithANotice_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\n");
        QTest::newRow("not text") << QByteArray("PK\x03\x04\x00\x00\xff\xfe", 8);
        QTest::newRow("no-break space") << QByteArray("a\xC2\xA0"
                                                      "b\n");
        QTest::newRow("a very long line") << QByteArray(200 * 1024, 'x');
    }

    void filesTheViewWouldChangeAreReadOnlyWithANotice()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(TestFiles::write(userFile("odd.css"), bytes));
        select(m_window->ListBox2, "Mine.svxDesign/odd.css");
        QVERIFY(m_window->EditField1->isVisible());
        QVERIFY(m_window->EditField1->isReadOnly());
        QVERIFY(!m_window->EditField1->notice().isEmpty());
        m_window->ListBox2->setFocus(); // focus on the user list must not make it editable
        QVERIFY(m_window->EditField1->isReadOnly());
        type("typed");
        select(m_window->ListBox2, "Mine.svxDesign/page.html");
        m_window->close();
        QCOMPARE(TestFiles::read(userFile("odd.css")), bytes);
    }

    void doubleClickOpensAStyleSheetInTheChosenEditor_data()
    {
        QTest::addColumn<bool>("cssEditorSet");
        QTest::newRow("CSS editor") << true;
        QTest::newRow("default text editor") << false;
    }

    void doubleClickOpensAStyleSheetInTheChosenEditor()
    {
        QFETCH(bool, cssEditorSet);
        const QString record = QDir::tempPath() + "/opened-with";
        QFile::remove(record);
        const QString editor = QDir::tempPath() + "/stand-in-editor";
        QVERIFY(TestFiles::write(editor,
            "#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.toUtf8() + ".part\"\nmv \"" + record.toUtf8()
                + ".part\" \"" + record.toUtf8() + "\"\n"));
        QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Globals::gCssEditor = cssEditorSet ? editor : QString();
        Globals::gTextEditor = cssEditorSet ? QString() : editor;
        select(m_window->ListBox2, "Mine.svxDesign/main.css");
        m_window->ListBox2_DoubleClick();
        QTRY_VERIFY(QFile::exists(record));
        QCOMPARE(TestFiles::read(record), QFile::encodeName(userFile("main.css")));
        QVERIFY(m_dialogs.messages().isEmpty());
        Globals::gCssEditor.clear();
        Globals::gTextEditor.clear();
    }

    void uninstalledDesignsShowOnlyTheirPngThumbnail()
    {
        const QString folder = QDir::tempPath() + "/uninstalled";
        QVERIFY(picture(
            TestFiles::makeDesign(folder, "Lantern.svxDesign") + "/thumbnail.png", { 300, 200 }, "PNG"));
        QVERIFY(picture(
            TestFiles::makeDesign(folder, "Aurora.svxDesign") + "/thumbnail.tiff", { 200, 150 }, "TIFF"));
        fillUninstalledList(m_window->uninstalledList, folder);
        m_window->uninstalledList->setVisible(true);
        QCOMPARE(m_window->uninstalledList->rowCount(), 2);

        select(m_window->uninstalledList, "Lantern.svxDesign");
        QCOMPARE(m_window->StaticText3->text(), QString("Image Size: 300 x 200"));
        const Picture lantern = Globals::theImage;
        QVERIFY(lantern && lantern->size() == QSize(300, 200));

        // No TIFF thumbnail is looked for here: the preview keeps what it had.
        select(m_window->uninstalledList, "Aurora.svxDesign");
        QCOMPARE(Globals::theImage, lantern);

        select(m_window->uninstalledList, "Aurora.svxDesign/main.css");
        QVERIFY(m_window->EditField1->isVisible());
        QVERIFY(!m_window->EditField1->isReadOnly());
        QVERIFY(m_window->currentTextFile().endsWith("Aurora.svxDesign/main.css"));
    }

    void clearingTheUserSelectionShowsTheSplash()
    {
        select(m_window->ListBox2, "Mine.svxDesign/banner.png");
        m_window->ListBox2->setSelectedRow(-1);
        QCOMPARE(Globals::theImage, Pictures::kstlsplash());
    }

private:
    static bool picture(const QString &path, QSize size, const char *format)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(40, 90, 140));
        QDir().mkpath(QFileInfo(path).path());
        return image.save(path, format);
    }

    static QString userFile(const QString &name)
    {
        return Paths::userDesignsFolder() + "/Mine.svxDesign/" + name;
    }

    // Selects the row whose path ends in relative ("Design.svxDesign/file"),
    // opening the design row first when needed, with the list focused.
    void select(FileLister *list, const QString &relative)
    {
        list->setFocus();
        const QString design = relative.section('/', 0, 0);
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->cellText(row, 0) == design && relative.contains('/') && !list->isExpanded(row))
                list->setExpanded(row, true);
        }
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->cellText(row, 1).endsWith("/" + relative)) {
                list->setSelectedRow(row);
                return;
            }
        }
        QFAIL(qPrintable("no row for " + relative));
    }

    void type(const QString &text)
    {
        m_window->EditField1->setFocus();
        m_window->EditField1->moveCursor(QTextCursor::Start);
        QTest::keyClicks(m_window->EditField1, text);
    }

    ScriptedDialogs m_dialogs;
    std::unique_ptr<App> m_app;
    QPointer<Window1> m_window;
};

QTEST_MAIN(TextEditingTest)
#include "tst_textediting.moc"
