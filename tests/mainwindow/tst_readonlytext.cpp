/*
 * Qt Test cases that open the main window, select a file in one of its lists and try to type, tab
 * away, reselect, refocus, reactivate or Replace through the find window. They then close the
 * window and compare the file's bytes with those read before selecting. init rebuilds the sample
 * designs and opens the window afresh before each case, and cleanup closes it. Each _data function
 * feeds rows to the case of the same name through QFETCH. The shared m_window fixture drives the
 * window, and m_dialogs scripts and records its dialogs.
 */
#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "app/Globals.h"
#include "designs/DesignDiscovery.h"
#include "designs/FileLister.h"
#include "find/findWindow.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Text the user may not change is shown read-only, and nothing typed or
// replaced in it ever reaches a file: installed designs, editing turned off,
// files that cannot be saved or lead out of the design, and files the view
// would change by showing them.
class ReadOnlyTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(SampleDesigns::makeEditingDesigns());
        // Each case counts only the messages its own actions cause.
        QVERIFY(m_window.openAfresh(m_dialogs));
        // An answer left over from startup would be used up by a later dialog in the case, so the
        // case starts only when none is waiting.
        QVERIFY(m_window.unansweredAtStart().isEmpty());
    }

    void cleanup() { m_window.close(); }

    void readOnlyWhereEditingIsNotAllowed_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("allowEdit");
        // The installed row keeps editing allowed, so the view is read-only because of where the
        // file lives alone; the second row turns the preference off on a user file.
        QTest::newRow("installed design") << true << true;
        QTest::newRow("user design, editing off") << false << false;
    }

    void readOnlyWhereEditingIsNotAllowed()
    {
        QFETCH(bool, installed);
        QFETCH(bool, allowEdit);
        prefsDict().setAllowEdit(allowEdit);
        // The installed path is looked up in ListBox1 and the user path in ListBox2, matching the
        // rows passed to select below.
        FileLister *list = installed ? m_window->ListBox1 : m_window->ListBox2;
        const QString file = installed ? MainWindowFixture::installedDesigns() + "/None.svxDesign/main.css"
                                       : m_window.userFile("main.css");
        // The bytes are read before selecting, so a write at the Tab, the reselection or the close
        // shows up in the final comparison.
        const QByteArray original = TestFiles::read(file);
        QVERIFY(m_window.select(list, installed ? "None.svxDesign/main.css" : "Mine.svxDesign/main.css"));
        QVERIFY(m_window->EditField1->isVisible());
        QVERIFY(m_window->EditField1->isReadOnly());
        m_window.type("typed");
        QTest::keyClick(m_window->EditField1, Qt::Key_Tab);
        // Selecting another row and then closing the window are further moments at which pending
        // text could be written back.
        QVERIFY(m_window.select(list, installed ? "None.svxDesign/Info.plist" : "Mine.svxDesign/page.html"));
        m_window->close();
        QCOMPARE(TestFiles::read(file), original);
    }

    // Files that could not be saved, and files reached through a link that
    // leaves the design, open read-only with a notice saying why; nothing
    // typed reaches them or a link's target at any write-back moment.
    void filesThatMustNotBeWrittenOpenReadOnlyWithTheReason_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("noticeNames");
        QTest::newRow("read-only file") << "Mine.svxDesign/locked.css"
                                        << "read-only";
        QTest::newRow("file in a read-only folder") << "Mine.svxDesign/fixed/style.css"
                                                    << "/fixed";
        QTest::newRow("relative link out of the design") << "Mine.svxDesign/styles/victim.css"
                                                         << "outside.txt";
        QTest::newRow("absolute link out of the design") << "Mine.svxDesign/absolute.css"
                                                         << "outside.txt";
    }

    void filesThatMustNotBeWrittenOpenReadOnlyWithTheReason()
    {
        QFETCH(QString, row);
        QFETCH(QString, noticeNames);
        const QString design = Paths::userDesignsFolder() + "/Mine.svxDesign";
        // "styles/../../../../outside.txt" leads to the throwaway root, beside
        // the data folder that holds the designs.
        const QString outside = QDir::cleanPath(design + "/styles/../../../../outside.txt");
        // This file sits outside the design; the closing check proves that no row, including the
        // two links, wrote through to it.
        QVERIFY(TestFiles::write(outside, "do not touch\n"));
        QVERIFY(TestFiles::write(design + "/locked.css", "a { }\n"));
        QVERIFY(QFile::setPermissions(
            design + "/locked.css", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(TestFiles::write(design + "/fixed/style.css", "b { }\n"));
        // The folder keeps read and execute bits but loses every write bit, so style.css inside it
        // can be read but not replaced.
        QVERIFY(QFile::setPermissions(design + "/fixed",
            QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                | QFile::ExeOther));
        QDir().mkpath(design + "/styles");
        // The relative link climbs four levels from styles, while the absolute link below names
        // the same outside file directly.
        QVERIFY(QFile::link("../../../../outside.txt", design + "/styles/victim.css"));
        QVERIFY(QFile::link(outside, design + "/absolute.css"));
        // section('/', 1) drops the design name, so "Mine.svxDesign/fixed/style.css" becomes
        // design + "/fixed/style.css". For link rows the file read is the link itself, so original
        // holds the target's bytes.
        const QString file = design + "/" + row.section('/', 1);
        const QByteArray original = TestFiles::read(file);

        QVERIFY(m_window.select(m_window->ListBox2, row));
        QVERIFY(m_window->EditField1->isVisible());
        QVERIFY(m_window->EditField1->isReadOnly());
        // An empty current text file means the view is not linked to any file that a later moment
        // could write.
        QVERIFY(m_window->currentTextFile().isEmpty());
        QVERIFY2(
            m_window->EditField1->notice().contains(noticeNames), qPrintable(m_window->EditField1->notice()));
        m_window->ListBox2->setFocus();
        QVERIFY(m_window->EditField1->isReadOnly());
        m_window.type("typed");
        m_window->ListBox2->setFocus();
        // Coming back to the program is one more write-back moment, tried after typing and
        // focusing the list.
        m_window->Event_Activate();
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        m_window->close();

        // Write permission is given back before the comparisons, because a failing QCOMPARE
        // returns at once and would leave the folder locked against the next init.
        QFile::setPermissions(design + "/fixed", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(TestFiles::read(file), original);
        QCOMPARE(TestFiles::read(outside), QByteArray("do not touch\n"));
        // A refusal to write is shown only as the view's notice; no dialog is raised at any of
        // these moments.
        QVERIFY(m_dialogs.shown().isEmpty());
    }

    void filesTheViewWouldChangeAreReadOnlyWithANotice_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\n");
        // The explicit length 8 is needed because the bytes contain a zero; without it QByteArray
        // would stop at the first zero and keep 4 bytes.
        QTest::newRow("not text") << QByteArray("PK\x03\x04\x00\x00\xff\xfe", 8);
        // 200 * 1024 gives 204800 'x' bytes with no line end at all.
        QTest::newRow("a very long line") << QByteArray(200 * 1024, 'x');
    }

    void filesTheViewWouldChangeAreReadOnlyWithANotice()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(TestFiles::write(m_window.userFile("odd.css"), bytes));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/odd.css"));
        QVERIFY(m_window->EditField1->isVisible());
        QVERIFY(m_window->EditField1->isReadOnly());
        QVERIFY(!m_window->EditField1->notice().isEmpty());
        m_window->ListBox2->setFocus(); // focus on the user list must not make it editable
        QVERIFY(m_window->EditField1->isReadOnly());
        m_window.type("typed");
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        m_window->close();
        // Comparing against the exact bytes catches any normalising the view might have done, such
        // as unifying the line ends.
        QCOMPARE(TestFiles::read(m_window.userFile("odd.css")), bytes);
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
            // The uninstalled list is filled from the user designs folder, so the same
            // "Mine.svxDesign/main.css" row path works in both lists.
            fillUninstalledList(m_window->uninstalledList, Paths::userDesignsFolder());
            m_window->uninstalledList->setVisible(true);
        }
        const QByteArray original = TestFiles::read(m_window.userFile("main.css"));
        QVERIFY(m_window.select(list, "Mine.svxDesign/main.css"));
        QVERIFY(m_window->EditField1->isReadOnly());
        QVERIFY(m_window->currentTextFile().isEmpty());
        list->setFocus();
        QVERIFY(m_window->EditField1->isReadOnly());
        m_window.type("ZZ");
        // Focusing the list again after typing is the moment that would write back a linked view.
        list->setFocus();
        QVERIFY(m_window.select(list, "Mine.svxDesign/page.html"));
        m_window->close();
        QCOMPARE(TestFiles::read(m_window.userFile("main.css")), original);
    }

    // A view that is not linked to a file stays read-only whichever list
    // takes the focus.
    void anUnlinkedViewStaysReadOnly_data()
    {
        QTest::addColumn<int>("focused");
        // Any value other than 2 selects the uninstalled list in the case below.
        QTest::newRow("user list") << 2;
        QTest::newRow("uninstalled list") << 3;
    }

    void anUnlinkedViewStaysReadOnly()
    {
        QFETCH(int, focused);
        const QString file = MainWindowFixture::installedDesigns() + "/None.svxDesign/main.css";
        const QByteArray original = TestFiles::read(file);
        QVERIFY(m_window.select(m_window->ListBox1, "None.svxDesign/main.css"));
        const QString shown = m_window->EditField1->toPlainText();
        FileLister *list = focused == 2 ? m_window->ListBox2 : m_window->uninstalledList;
        // The uninstalled list may be hidden; it is shown so that setFocus can take effect.
        list->setVisible(true);
        list->setFocus();
        QVERIFY(m_window->EditField1->isReadOnly());
        m_window.type("typed");
        // An unchanged text proves the typing was refused by the view itself, not only kept out of
        // the file.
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
        // Installed rows keep editing on, so only the location makes them read-only; the other
        // rows use a user file with editing off.
        prefsDict().setAllowEdit(installed);
        const QString file = installed ? MainWindowFixture::installedDesigns() + "/None.svxDesign/main.css"
                                       : m_window.userFile("main.css");
        const QByteArray original = TestFiles::read(file);
        QVERIFY(m_window.select(installed ? m_window->ListBox1 : m_window->ListBox2,
            installed ? "None.svxDesign/main.css" : "Mine.svxDesign/main.css"));
        const QString shown = m_window->EditField1->toPlainText();
        m_window->_EditFind_Action();
        findWindow *find = m_window->findDialog();
        QVERIFY(find);
        // These two buttons are the ones whose actions are called below for Replace and Replace
        // All, so both must start disabled.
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
        // Besides the text staying the same, the window must not record an edit that a later focus
        // change could try to save.
        QVERIFY(!m_window->textEdited());
        (installed ? m_window->ListBox1 : m_window->ListBox2)->setFocus();
        m_window->close();
        QCOMPARE(TestFiles::read(file), original);
    }

private:
    // m_dialogs is declared before m_window, so it is constructed first and destroyed after the
    // fixture that is opened with it.
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
};

// QTEST_MAIN supplies main, creates the application object and runs every private slot, with init
// before and cleanup after each case.
QTEST_MAIN(ReadOnlyTextTest)
#include "tst_readonlytext.moc"
