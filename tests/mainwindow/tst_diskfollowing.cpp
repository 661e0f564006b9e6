/*
 * Drives the real main window through a fixture while files change underneath it, checking that
 * its lists, its text view and its preview catch up. Each test starts from init's default
 * preferences and sample designs, and opens the window with scripted dialogs whose answers are
 * queued before the alert they answer. Because changes are handled some time after they happen,
 * checks either retry with QTRY or wait out letChangesSettle before asserting that something did
 * not happen. cleanup closes the window and lifts any watch limit, so one test's limit never
 * reaches the next.
 */
#include "ListerFolders.h"
#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "designs/FileLister.h"
#include "designs/FolderWatch.h"
#include "designs/rules/ChangeQuieting.h"
#include "mainwindow/DiskFollower.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScrollBar>
#include <QTest>

namespace {

// Absolute path of a file or folder given relative to the user designs folder, for example
// "Mine.svxDesign/notes.txt".
QString userDesign(const QString &relative)
{
    return Paths::userDesignsFolder() + QStringLiteral("/") + relative;
}

// Long enough for any change on disk to have been handed on and handled.
void letChangesSettle()
{
    // qWait counts milliseconds, so defaultLongest is taken as milliseconds here; three times it
    // leaves a margin beyond the longest delay.
    QTest::qWait(int(3 * ChangeQuieting::defaultLongest));
}

} // namespace

// The real window follows what other programs change on disk: the lists'
// folders and open folders, the text shown and the pictures shown; its own
// writes cause nothing, and with the system's watches run out it reads the
// folders again when it is activated.
class DiskFollowingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dialogs.clear();
        // Each test starts with default preferences, so nothing one test changed in them carries
        // over.
        prefsDict() = PrefsDictionary();
        QVERIFY(SampleDesigns::makeEditingDesigns());
        // Old.svxDesign is the design the remove and rename cases act on.
        QVERIFY(!TestFiles::makeDesign(Paths::userDesignsFolder(), "Old.svxDesign").isEmpty());
        // Four short lines give the text tests a known content and lines to move the cursor among.
        QVERIFY(TestFiles::write(userDesign("Mine.svxDesign/notes.txt"), "one\ntwo\nthree\nfour\n"));
    }

    void cleanup()
    {
        m_window.close();
        // Undoes limitWatches(0) from the run-out test; left in place, every later window would
        // start with no watches at all.
        FolderWatch::limitWatches(-1);
    }

    // Each list's folder and its open folder rows are watched, no more.
    void onlyWhatIsShownIsWatched()
    {
        QVERIFY(m_window.open(m_dialogs));
        // The follower's watch lists folders in order: the installed list's folder, then the
        // user's.
        const FolderWatch &watch = m_window->diskFollower()->watch();
        const QStringList lists { MainWindowFixture::installedDesigns(), Paths::userDesignsFolder() };
        QTRY_COMPARE(watch.watchedFolders(), lists);
        FileLister *list = m_window->ListBox2;
        // Selecting a file inside Mine.svxDesign opens its row, and the open row's folder is then
        // watched as well.
        QVERIFY(m_window.select(list, "Mine.svxDesign/page.html"));
        QTRY_COMPARE(watch.watchedFolders(), lists + QStringList { userDesign("Mine.svxDesign") });
        // Closing the row again gives its watch back.
        list->setExpanded(MainWindowFixture::rowOf(list, "Mine.svxDesign"), false);
        QTRY_COMPARE(watch.watchedFolders(), lists);
        // No watch was refused, so the watch has not run out.
        QVERIFY(watch.unwatched().isEmpty());
        QVERIFY(!watch.hasRunOut());
    }

    void theUserListFollowsItsFolders_data()
    {
        // Each change reads as a verb and one or two paths under the user designs folder; appears
        // and goes name the rows expected to come and to leave, empty for none.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("appears");
        QTest::addColumn<QString>("goes");

        QTest::newRow("design added") << "add New.svxDesign"
                                      << "New.svxDesign"
                                      << "";
        QTest::newRow("design removed") << "remove Old.svxDesign"
                                        << ""
                                        << "Old.svxDesign";
        QTest::newRow("design renamed") << "rename Old.svxDesign Zed.svxDesign"
                                        << "Zed.svxDesign"
                                        << "Old.svxDesign";
        QTest::newRow("file added in an open design") << "add Mine.svxDesign/extra.css"
                                                      << "Mine.svxDesign/extra.css"
                                                      << "";
        QTest::newRow("file removed in an open design") << "remove Mine.svxDesign/crlf.css"
                                                        << ""
                                                        << "Mine.svxDesign/crlf.css";
        QTest::newRow("file renamed in an open design")
            << "rename Mine.svxDesign/main.css Mine.svxDesign/zz.css"
            << "Mine.svxDesign/zz.css"
            << "Mine.svxDesign/main.css";
    }

    void theUserListFollowsItsFolders()
    {
        QFETCH(QString, change);
        QFETCH(QString, appears);
        QFETCH(QString, goes);
        QVERIFY(m_window.open(m_dialogs));
        FileLister *list = m_window->ListBox2;
        QVERIFY(m_window.select(list, "Mine.svxDesign/page.html"));
        const QStringList before = MainWindowFixture::rowNames(list);

        const QStringList words = change.split(QLatin1Char(' '));
        // Adding a .svxDesign makes a whole design; adding anything else writes a one-line
        // stylesheet.
        if (words.at(0) == "add" && words.at(1).endsWith(".svxDesign"))
            QVERIFY(!TestFiles::makeDesign(Paths::userDesignsFolder(), words.at(1)).isEmpty());
        else if (words.at(0) == "add")
            QVERIFY(TestFiles::write(userDesign(words.at(1)), "a {}\n"));
        else if (words.at(0) == "remove")
            QVERIFY(TestFiles::removeNativeTree(QFile::encodeName(userDesign(words.at(1)))));
        else
            QVERIFY(QFile::rename(userDesign(words.at(1)), userDesign(words.at(2))));
        // Something no design, beside the design folders, is never listed.
        QVERIFY(TestFiles::write(userDesign("notes.txt"), "x"));

        // Waits for the rows to change, then settles so that any late or repeated event has had
        // its chance to add or drop a row.
        if (!appears.isEmpty())
            QTRY_VERIFY(MainWindowFixture::rowOf(list, appears) >= 0);
        if (!goes.isEmpty())
            QTRY_COMPARE(MainWindowFixture::rowOf(list, goes), -1);
        letChangesSettle();
        // A rename both adds and removes a row, so the count is unchanged; an add or a remove
        // moves it by one.
        QCOMPARE(MainWindowFixture::rowNames(list).size(),
            before.size() + (appears.isEmpty() ? 0 : 1) - (goes.isEmpty() ? 0 : 1));
        QCOMPARE(MainWindowFixture::rowOfPath(list, userDesign("notes.txt")), -1);
        // The open design stays open, its file selected and shown.
        QVERIFY(list->isExpanded(MainWindowFixture::rowOf(list, "Mine.svxDesign")));
        QCOMPARE(list->selectedRow(), MainWindowFixture::rowOf(list, "Mine.svxDesign/page.html"));
        QVERIFY(m_window->currentTextFile().endsWith("Mine.svxDesign/page.html"));
        // A change on disk is followed without asking anything.
        QVERIFY(m_dialogs.shown().isEmpty());
    }

    // Thousands of files unpacked into an open folder all come, with the
    // selection kept.
    void aBurstInAnOpenFolderComes()
    {
        // The images folder is made before the window opens, so it is listed from the start.
        QVERIFY(QDir().mkpath(userDesign("Mine.svxDesign/images")));
        QVERIFY(m_window.open(m_dialogs));
        FileLister *list = m_window->ListBox2;
        QVERIFY(m_window.select(list, "Mine.svxDesign/images"));
        // Its row is opened so the burst lands in a folder that is both shown and watched; the
        // selection then moves to notes.txt, which must stay selected through the burst.
        list->setExpanded(list->selectedRow(), true);
        QVERIFY(m_window.select(list, "Mine.svxDesign/notes.txt"));
        const int rows = list->rowCount();
        // ListerFolders::burstInto writes 3000 files at once; the 30-second timeout gives the list
        // time to take them all.
        QVERIFY(ListerFolders::burstInto(userDesign("Mine.svxDesign/images"), 3000));
        QTRY_COMPARE_WITH_TIMEOUT(list->rowCount(), rows + 3000, 30000);
        // The last file of the burst is among them, not only the right number of rows.
        QVERIFY(MainWindowFixture::rowOf(list, "Mine.svxDesign/images/burst 3000.txt") >= 0);
        QCOMPARE(list->selectedRow(), MainWindowFixture::rowOf(list, "Mine.svxDesign/notes.txt"));
    }

    void theShownTextIsReloadedWhenItHoldsNoEdit()
    {
        QVERIFY(m_window.open(m_dialogs));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/notes.txt"));
        TextView *view = m_window->EditField1;
        view->goToLine(3);
        QVERIFY(TestFiles::write(userDesign("Mine.svxDesign/notes.txt"), "ONE\nTWO\nTHREE\nFOUR\nFIVE\n"));
        QTRY_COMPARE(view->toPlainText(), QString("ONE\nTWO\nTHREE\nFOUR\nFIVE\n"));
        QCOMPARE(view->currentLine(), 3);
        // A clean reload shows no notice in the view.
        QVERIFY(view->notice().isEmpty());
        // Still linked: an edit now goes to the file.
        m_window.type("new ");
        m_window->ListBox2->setFocus();
        QCOMPARE(TestFiles::read(userDesign("Mine.svxDesign/notes.txt")),
            QByteArray("new ONE\nTWO\nTHREE\nFOUR\nFIVE\n"));
        QVERIFY(m_dialogs.shown().isEmpty());
    }

    void theShownTextAsksAtOnceWhenItHoldsAnEdit_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace their version") << true;
        QTest::newRow("keep their version") << false;
    }

    void theShownTextAsksAtOnceWhenItHoldsAnEdit()
    {
        // Action keeps the window's version and writes it over theirs; Alternate leaves their file
        // alone.
        QFETCH(bool, replace);
        QVERIFY(m_window.open(m_dialogs));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/notes.txt"));
        m_window.type("mine ");
        // The answer is queued before the file changes, so the alert is answered as soon as it is
        // shown.
        m_dialogs.answerAlert(replace ? AlertButton::Action : AlertButton::Alternate);
        QVERIFY(TestFiles::write(userDesign("Mine.svxDesign/notes.txt"), "theirs\n"));
        // Asked with nothing else done: no write, no other selection.
        QTRY_COMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size(), 1);
        QVERIFY(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).first().message.contains("notes.txt"));
        QVERIFY(m_dialogs.unanswered().isEmpty());
        // The view keeps the typed text either way; only the file on disk differs.
        QCOMPARE(m_window->EditField1->toPlainText(), QString("mine one\ntwo\nthree\nfour\n"));
        QCOMPARE(TestFiles::read(userDesign("Mine.svxDesign/notes.txt")),
            replace ? QByteArray("mine one\ntwo\nthree\nfour\n") : QByteArray("theirs\n"));
        // Keeping their version leaves the edit unwritten, which notSavedReason then reports.
        QCOMPARE(m_window->notSavedReason().isEmpty(), replace);
        letChangesSettle();
        // After settling, the same change has still raised only the one alert.
        QCOMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size(), 1);
    }

    // Writes of the program's own, of an edit and of a replaced picture, are
    // neither reloaded nor asked about.
    void ownWritesCauseNothing()
    {
        QVERIFY(m_window.open(m_dialogs));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/notes.txt"));
        TextView *view = m_window->EditField1;
        // Two rounds, so a second write after a first one is also recognised as the program's own.
        for (const char *typed : { "a ", "b " }) {
            m_window.type(QString::fromLatin1(typed));
            view->goToLine(4);
            m_window->ListBox2->setFocus(); // written back
            letChangesSettle();
            QCOMPARE(view->currentLine(), 4);
            QVERIFY(view->document()->isUndoAvailable()); // not loaded afresh
        }
        // Each typed word lands at the start, so the second comes first.
        QCOMPARE(TestFiles::read(userDesign("Mine.svxDesign/notes.txt")),
            QByteArray("b a one\ntwo\nthree\nfour\n"));
        QVERIFY(view->notice().isEmpty());
        QVERIFY(m_dialogs.shown().isEmpty());
    }

    void aShownFileDeletedOrMovedIsSaidWithItsTextKept_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("edited");
        // Four rows: deleted or moved, each with or without a pending edit.
        for (const bool moved : { false, true }) {
            for (const bool edited : { false, true })
                QTest::addRow("%s, %s", moved ? "moved" : "deleted", edited ? "an edit pending" : "no edit")
                    << moved << edited;
        }
    }

    void aShownFileDeletedOrMovedIsSaidWithItsTextKept()
    {
        QFETCH(bool, moved);
        QFETCH(bool, edited);
        QVERIFY(m_window.open(m_dialogs));
        FileLister *list = m_window->ListBox2;
        QVERIFY(m_window.select(list, "Mine.svxDesign/notes.txt"));
        if (edited)
            m_window.type("mine ");
        const QString text = m_window->EditField1->toPlainText();
        const QString notes = userDesign("Mine.svxDesign/notes.txt");
        // The file is moved out of the designs folders entirely, to the home folder; any copy left
        // from an earlier run is removed first so the rename can succeed.
        const QString away = QDir::homePath() + "/notes moved.txt";
        QFile::remove(away);
        if (moved)
            QVERIFY(QFile::rename(notes, away));
        else
            QVERIFY(QFile::remove(notes));

        QTRY_VERIFY(m_window->EditField1->notice().contains("moved or deleted by another program"));
        QTRY_COMPARE(MainWindowFixture::rowOf(list, "Mine.svxDesign/notes.txt"), -1);
        // The row went with the file, so nothing is selected, yet the view still shows the text it
        // had.
        QCOMPARE(list->selectedRow(), -1);
        QVERIFY(m_window->EditField1->isVisible());
        QCOMPARE(m_window->EditField1->toPlainText(), text);
        // Only an edit leaves something unsaved.
        QCOMPARE(m_window->notSavedReason().isEmpty(), !edited);
        QVERIFY(m_dialogs.shown().isEmpty());
        QVERIFY(!QFileInfo::exists(notes));

        // Another row: pending text is saved elsewhere or discarded first.
        if (edited)
            m_dialogs.answerAlert(AlertButton::Alternate);
        QVERIFY(m_window.select(list, "Mine.svxDesign/page.html"));
        QCOMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size(), edited ? 1 : 0);
        QVERIFY(m_dialogs.unanswered().isEmpty());
        QVERIFY(!QFileInfo::exists(notes));
    }

    void aShownPictureAndItsSizeAreShownAfresh()
    {
        QVERIFY(m_window.open(m_dialogs));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/banner.png"));
        // The label reports the picture's own size, not the size it is drawn at.
        QCOMPARE(m_window->StaticText3->text(), QString("Actual Image Size: 1200 x 400"));
        // Rewriting the picture at 300 × 100 must update the label and bring a new decode.
        QVERIFY(TestFiles::writePicture(userDesign("Mine.svxDesign/banner.png"), { 300, 100 }));
        QTRY_COMPARE(m_window->StaticText3->text(), QString("Actual Image Size: 300 x 100"));
        QTRY_VERIFY(!m_window->decodingPicture());
        QVERIFY(m_window->Canvas1->picture());
        QVERIFY(m_dialogs.shown().isEmpty());
    }

    void aDesignsThumbnailIsShownAfresh()
    {
        QVERIFY(m_window.open(m_dialogs));
        QVERIFY(m_window.select(m_window->ListBox1, "PngOnly.svxDesign"));
        QTRY_VERIFY(m_window->Canvas1->picture() && !m_window->decodingPicture());
        // A copy of the decoded thumbnail is kept to compare pixels with once the file is
        // rewritten.
        const QImage before = *m_window->Canvas1->picture();
        const QString thumbnail = MainWindowFixture::installedDesigns() + "/PngOnly.svxDesign/thumbnail.png";
        // The new thumbnail is one solid red, so its middle pixel differs from the old picture's
        // at the same spot.
        QVERIFY(TestFiles::writePicture(thumbnail, { 160, 120 }, "PNG", QColor(200, 30, 30)));
        QTRY_VERIFY(m_window->Canvas1->picture() && !m_window->decodingPicture()
            && m_window->Canvas1->picture()->pixelColor(before.width() / 2, before.height() / 2)
                != before.pixelColor(before.width() / 2, before.height() / 2));
    }

    // A first start: no user design made yet, so no folder for them.
    void theUserDesignsFolderAppearingLaterFillsItsList()
    {
        // Removing the folder gives the first-start state: the user list has nothing to show and
        // no folder to watch.
        QVERIFY(QDir(Paths::userDesignsFolder()).removeRecursively());
        QVERIFY(m_window.open(m_dialogs));
        QCOMPARE(m_window->ListBox2->rowCount(), 0);
        QVERIFY(!TestFiles::makeDesign(Paths::userDesignsFolder(), "First.svxDesign").isEmpty());
        // The folder appearing, with one design in it, fills the list without any other action.
        QTRY_COMPARE(MainWindowFixture::rowNames(m_window->ListBox2), QStringList({ "First.svxDesign" }));
        // From then on it follows the folder as any other.
        QVERIFY(!TestFiles::makeDesign(Paths::userDesignsFolder(), "Second.svxDesign").isEmpty());
        QTRY_COMPARE(MainWindowFixture::rowNames(m_window->ListBox2),
            QStringList({ "First.svxDesign", "Second.svxDesign" }));
    }

    // The system's limit cannot be lowered here: the watch is told to add
    // none, as if the system had none left.
    void withTheWatchesRunOutFoldersAreReadOnActivation()
    {
        // limitWatches(0) makes every new watch fail, as if the system had none left.
        FolderWatch::limitWatches(0);
        QVERIFY(m_window.open(m_dialogs));
        // Said as the window opens.
        const auto limitMessages = [this] {
            QStringList messages;
            // Messages shown while the window opened are kept apart from those shown later, so
            // both are searched.
            for (const ScriptedDialogs::Shown &shown : m_window.shownAtStart() + m_dialogs.shown()) {
                if (shown.kind == ScriptedDialogs::Kind::Message && shown.message.contains("limit"))
                    messages.append(shown.message);
            }
            return messages;
        };
        // Exactly one message mentions the limit, however many watches were refused.
        QTRY_COMPARE(limitMessages().size(), 1);
        FileLister *list = m_window->ListBox2;
        QVERIFY(m_window.select(list, "Mine.svxDesign/page.html"));
        QVERIFY(!TestFiles::makeDesign(Paths::userDesignsFolder(), "New.svxDesign").isEmpty());
        QVERIFY(TestFiles::write(userDesign("Mine.svxDesign/extra.css"), "a {}\n"));
        letChangesSettle();
        // With no watches, the new design stays unlisted even after settling.
        QCOMPARE(MainWindowFixture::rowOf(list, "New.svxDesign"), -1);

        // Activating the window reads the folders again straight away: the checks that follow do
        // not wait.
        m_window->Event_Activate();
        QVERIFY(MainWindowFixture::rowOf(list, "New.svxDesign") >= 0);
        QVERIFY(MainWindowFixture::rowOf(list, "Mine.svxDesign/extra.css") >= 0);
        // The reread keeps the open design open.
        QVERIFY(list->isExpanded(MainWindowFixture::rowOf(list, "Mine.svxDesign")));
        // Said once only, and no operation failed for it.
        QCOMPARE(limitMessages().size(), 1);
        QVERIFY(m_dialogs.unanswered().isEmpty());
        // The shown file is kept through the reread.
        QVERIFY(m_window->currentTextFile().endsWith("page.html"));
    }

private:
    // Declared before m_window, so it is built first and destroyed last, outliving the window
    // opened with it.
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
};

QTEST_MAIN(DiskFollowingTest)
#include "tst_diskfollowing.moc"
