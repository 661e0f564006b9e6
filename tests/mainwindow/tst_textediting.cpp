/*
 * Drives the main window through a fixture with scripted dialogs to check how selecting rows of
 * the design lists fills the preview, the picture label and the text view, and when and how text
 * typed in the view is written back to its file. Before each case, init rebuilds the installed and
 * user design folders with known files and opens the window with m_dialogs. A case queues dialog
 * answers before the action that shows the dialog, then inspects what was shown and what is on
 * disk. The write-back moments exercised are a new selection, a list taking the focus, the close
 * box, Quit and Event_Activate. FileSizeLimit makes a write fail on purpose, and TestDialogs can
 * lift that limit just before a Save As path comes back.
 */
#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "app/App.h"
#include "app/Globals.h"
#include "mainwindow/MenuBar1.h"
#include "designs/DesignDiscovery.h"
#include "designs/FileLister.h"
#include "designs/rules/ToolbarStates.h"
#include "find/findWindow.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

// While it lives, every write of this process past `bytes` fails with "File
// too large". Root ignores permissions; the file-size limit stops it too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Ignoring SIGXFSZ must come first: by default that signal ends the process when a write
        // passes the limit, while ignored it lets the write fail with EFBIG, whose system text is
        // "File too large".
        std::signal(SIGXFSZ, SIG_IGN);
        // The whole old limit is kept so the destructor can put back exactly what was there,
        // whatever it was.
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit small = m_old;
        // Only the soft limit is lowered and the hard limit is left alone, so an unprivileged
        // process may raise the soft limit back again later.
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // Restoring on destruction lets a case lift the limit by leaving a scope or by resetting a
    // unique_ptr at the moment it chooses.
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }
    // Copies are deleted so that only one object restores the saved limit, and it does so once.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    // Holds the soft and hard file-size limits as they were before the constructor lowered them.
    rlimit m_old {};
};

// Scripted dialogs that can run a step (lifting a write limit) just before
// the save dialog returns its answer.
class TestDialogs : public ScriptedDialogs
{
public:
    // Empty unless a case sets it; init sets it back to nullptr before every case, so a step
    // stored by one case never runs in a later one.
    std::function<void()> beforeSaveAnswer;

    // Runs the step before delegating, so a limit it lifts is already gone when the window writes
    // to the path this returns.
    QString saveFile(const SaveFileRequest &request) override
    {
        if (beforeSaveAnswer)
            beforeSaveAnswer();
        return ScriptedDialogs::saveFile(request);
    }
};

} // namespace

// Selecting rows shows pictures, thumbnails and text; edits go back to the
// file at the right moments, byte for byte, and never silently over someone
// else's change or into a failed write.
class TextEditingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function and before every data row, so each row starts
    // from the same files, preferences and dialog script.
    void init()
    {
        m_dialogs.clear();
        m_dialogs.beforeSaveAnswer = nullptr;
        // Preferences go back to their defaults; cases that need editing off call setAllowEdit
        // themselves.
        prefsDict() = PrefsDictionary();
        // Both folders are removed first so that files made or changed by an earlier case,
        // including links and permission changes, are gone.
        QDir(Paths::applicationsFolder()).removeRecursively();
        QDir(Paths::userDesignsFolder()).removeRecursively();

        // Both.svxDesign holds a 200 x 150 TIFF and a 180 x 135 PNG thumbnail, so designThumbnails
        // can tell from the size which of the two was chosen.
        const QString installed = MainWindowFixture::installedDesigns();
        QVERIFY(TestFiles::writePicture(
            TestFiles::makeDesign(installed, "Both.svxDesign") + "/thumbnail.tiff", { 200, 150 }, "TIFF"));
        QVERIFY(TestFiles::writePicture(installed + "/Both.svxDesign/thumbnail.png", { 180, 135 }, "PNG"));
        QVERIFY(TestFiles::writePicture(
            TestFiles::makeDesign(installed, "PngOnly.svxDesign") + "/thumbnail.png", { 160, 120 }, "PNG"));
        // None.svxDesign has no thumbnail at all, only a wide banner picture, so its design row
        // falls back to the folder picture.
        TestFiles::makeDesign(installed, "None.svxDesign");
        QVERIFY(TestFiles::writePicture(installed + "/None.svxDesign/banner.png", { 1200, 400 }, "PNG"));

        const QString mine = TestFiles::makeDesign(Paths::userDesignsFolder(), "Mine.svxDesign");
        // main.css holds a real tab; the view shows it as six spaces, which the expected texts in
        // later cases rely on.
        QVERIFY(TestFiles::write(mine + "/main.css", "body {\n\tcolor: red;\n}\n"));
        // Three spellings of one word give the find window one match per letter case, at columns
        // 3, 7 and 11.
        QVERIFY(TestFiles::write(mine + "/page.html", "<p>cat Cat CAT</p>\n"));
        // crlf.css starts with the byte order mark and uses CRLF line ends, so a write can be
        // checked byte for byte against both.
        QVERIFY(TestFiles::write(mine + "/crlf.css",
            "\xEF\xBB\xBF"
            "a {\r\n  color: blue;\r\n}\r\n"));
        QVERIFY(TestFiles::writePicture(mine + "/banner.png", { 1200, 400 }, "PNG"));

        // Each case counts only the messages its own actions cause.
        QVERIFY(m_window.open(m_dialogs));
        QVERIFY(m_window.unansweredAtStart().isEmpty());
    }

    // Closing after each case is itself a write-back moment, so edits left pending by a case are
    // handled before the next init deletes the folders.
    void cleanup() { m_window.close(); }

    // Selecting another row is a write-back moment, and the whole view text is written, not only
    // the typed part.
    void editsAreWrittenWhenTheSelectionChanges()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        QVERIFY(m_window->EditField1->isVisible());
        QVERIFY(!m_window->EditField1->isReadOnly());
        // The tab in the file is shown as six spaces.
        QCOMPARE(m_window->EditField1->toPlainText(), QString("body {\n      color: red;\n}\n"));
        m_window.type("X");
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        // After the write the file holds "X" followed by six spaces where the tab was, so the
        // shown text replaces the file's bytes.
        QCOMPARE(
            TestFiles::read(m_window.userFile("main.css")), QByteArray("Xbody {\n      color: red;\n}\n"));
        QVERIFY(m_window->currentTextFile().endsWith("page.html"));
    }

    // Neither a focus change nor a new selection nor closing writes a file that was shown but not
    // edited; an equal modification time proves that no write happened at all.
    void unchangedFilesAreNeverWritten()
    {
        const QFileInfo before(m_window.userFile("main.css"));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        m_window->ListBox2->setFocus();
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        m_window->close();
        const QFileInfo after(m_window.userFile("main.css"));
        QCOMPARE(after.lastModified(), before.lastModified());
        // The tab is still a tab, which would not hold had the six-space view text been written
        // back.
        QCOMPARE(TestFiles::read(m_window.userFile("main.css")), QByteArray("body {\n\tcolor: red;\n}\n"));
    }

    // Edits still pending when the window closes are written during the close.
    void closingTheWindowWritesPendingEdits()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        m_window.type("<!-- note -->");
        m_window->close();
        QCOMPARE(
            TestFiles::read(m_window.userFile("page.html")), QByteArray("<!-- note --><p>cat Cat CAT</p>\n"));
    }

    // After the view writes once on losing the focus it stays linked to the file, so later typing
    // is written at the next moment as well.
    void editsAfterTheFirstFocusLossAreWrittenToo()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        m_window.type("A");
        m_window->ListBox2->setFocus(); // the view loses the focus: first write
        QCOMPARE(TestFiles::read(m_window.userFile("page.html")), QByteArray("A<p>cat Cat CAT</p>\n"));
        m_window.type("B");
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        QCOMPARE(TestFiles::read(m_window.userFile("page.html")), QByteArray("BA<p>cat Cat CAT</p>\n"));
    }

    // The view text carries neither the byte order mark nor CR characters, yet the write puts both
    // back, so the file keeps the encoding and line ends it had.
    void lineEndsAndByteOrderMarkSurviveAnEdit()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/crlf.css"));
        m_window.type("/* x */");
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        QCOMPARE(TestFiles::read(m_window.userFile("crlf.css")),
            QByteArray("\xEF\xBB\xBF"
                       "/* x */a {\r\n  color: blue;\r\n}\r\n"));
    }

    // Installed designs are read-only even with editing allowed; user designs become read-only
    // when editing is turned off.
    void readOnlyWhereEditingIsNotAllowed_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("allowEdit");
        QTest::newRow("installed design") << true << true;
        QTest::newRow("user design, editing off") << false << false;
    }

    // Typing, a Tab key and the write-back moments that follow must leave the file exactly as it
    // was.
    void readOnlyWhereEditingIsNotAllowed()
    {
        QFETCH(bool, installed);
        QFETCH(bool, allowEdit);
        prefsDict().setAllowEdit(allowEdit);
        FileLister *list = installed ? m_window->ListBox1 : m_window->ListBox2;
        const QString file = installed ? MainWindowFixture::installedDesigns() + "/None.svxDesign/main.css"
                                       : m_window.userFile("main.css");
        const QByteArray original = TestFiles::read(file);
        QVERIFY(m_window.select(list, installed ? "None.svxDesign/main.css" : "Mine.svxDesign/main.css"));
        QVERIFY(m_window->EditField1->isVisible());
        QVERIFY(m_window->EditField1->isReadOnly());
        m_window.type("typed");
        QTest::keyClick(m_window->EditField1, Qt::Key_Tab);
        // Installed rows switch to Info.plist and user rows to page.html, so a write-back moment
        // is reached in both cases.
        QVERIFY(m_window.select(list, installed ? "None.svxDesign/Info.plist" : "Mine.svxDesign/page.html"));
        m_window->close();
        QCOMPARE(TestFiles::read(file), original);
    }

    // The file is changed on disk after it was shown, and the alert lets the user either replace
    // it with the edits or keep the other version.
    void aFileChangedByAnotherProgramIsNotOverwrittenWithoutAsking_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace it") << true;
        QTest::newRow("keep the other version") << false;
    }

    void aFileChangedByAnotherProgramIsNotOverwrittenWithoutAsking()
    {
        QFETCH(bool, replace);
        const QString elsewhere = QDir::tempPath() + "/mine.html";
        QFile::remove(elsewhere);
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        // The other program's text is written after the view has shown the original, so the view
        // still starts from "<p>cat Cat CAT</p>".
        QVERIFY(TestFiles::write(m_window.userFile("page.html"), "<p>their longer version</p>\n"));
        m_window.type("mine ");
        // Action answers "replace it" and Alternate answers "keep the other version".
        m_dialogs.answerAlert(replace ? AlertButton::Action : AlertButton::Alternate);
        if (!replace) {
            // Keeping their version leaves the edits pending: the user is
            // asked before the view shows something else.
            m_dialogs.answerAlert(AlertButton::Action);
            m_dialogs.answerPath(elsewhere);
        }
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));

        const QList<ScriptedDialogs::Shown> alerts = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert);
        // One alert when replacing; when keeping, a second alert asks what to do with the pending
        // edits.
        QCOMPARE(alerts.size(), replace ? 1 : 2);
        QVERIFY(alerts.first().message.contains("page.html"));
        const QByteArray mine = "mine <p>cat Cat CAT</p>\n";
        QCOMPARE(TestFiles::read(m_window.userFile("page.html")),
            replace ? mine : QByteArray("<p>their longer version</p>\n"));
        if (!replace)
            QCOMPARE(TestFiles::read(elsewhere), mine);
        QVERIFY(m_window->currentTextFile().endsWith("main.css"));
        // Every queued answer was used, so no expected alert went missing.
        QVERIFY(m_dialogs.unanswered().isEmpty());
    }

    // A write that fails leaves the edits in the view, marked as not saved
    // with the system's reason; another selection, the close box and Quit
    // ask first, and Cancel keeps everything as it was.
    void aFailedWriteStaysPendingUntilTheUserDecides_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("answer");
        // Four moments times three answers give twelve rows, each named "moment, answer".
        for (const char *moment : { "another selection", "a row of another list", "close box", "Quit" }) {
            for (const char *answer : { "Cancel", "Discard Changes", "Save As" })
                QTest::addRow("%s, %s", moment, answer) << QString(moment) << QString(answer);
        }
    }

    // The edited text takes more than 16 bytes, 27 bytes of original plus 7 typed, so under the
    // limit the write fails while a file of that size can still be read.
    void aFailedWriteStaysPendingUntilTheUserDecides()
    {
        QFETCH(QString, moment);
        QFETCH(QString, answer);
        const QByteArray original = TestFiles::read(m_window.userFile("crlf.css"));
        const QByteArray edited = "\xEF\xBB\xBF/* x */a {\r\n  color: blue;\r\n}\r\n";
        const QString elsewhere = QDir::tempPath() + "/saved elsewhere.css";
        QFile::remove(elsewhere);
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/crlf.css"));
        m_window.type("/* x */");
        const QString shown = m_window->EditField1->toPlainText();
        // Held in a unique_ptr so the limit can be lifted from inside the save dialog for Save As,
        // or at the end for the other answers.
        auto limit = std::make_unique<FileSizeLimit>(16);
        // Captures the pointer by reference; the step only runs while this case is still inside
        // its own body.
        m_dialogs.beforeSaveAnswer = [&limit] {
            limit.reset();
        };

        // The failed write leaves the file as it was and stores the system's reason, which the
        // view also shows as its notice.
        m_window->ListBox2->setFocus(); // the view loses the focus: the write fails
        QCOMPARE(TestFiles::read(m_window.userFile("crlf.css")), original);
        QVERIFY2(
            m_window->notSavedReason().contains("File too large"), qPrintable(m_window->notSavedReason()));
        QCOMPARE(m_window->EditField1->notice(), m_window->notSavedReason());
        // Failing to write only marks the view; the user is asked at the next moment that would
        // replace or leave the text.
        QVERIFY(m_dialogs.shown().isEmpty()); // marked, not asked yet

        // Save As is Action followed by a path; the other two answers each need a single alert
        // button.
        if (answer == "Save As") {
            m_dialogs.answerAlert(AlertButton::Action);
            m_dialogs.answerPath(elsewhere);
        } else {
            m_dialogs.answerAlert(answer == "Cancel" ? AlertButton::Cancel : AlertButton::Alternate);
        }
        // Cancel keeps the row of the edits selected.
        if (moment == "another selection") {
            // select reports false when Cancel keeps the old row selected.
            QCOMPARE(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"), answer != "Cancel");
        } else if (moment == "a row of another list") {
            QCOMPARE(m_window.select(m_window->ListBox1, "Both.svxDesign"), answer != "Cancel");
        } else if (moment == "close box") {
            m_window->close();
        } else {
            // Quit goes through the menu item, so the alert may come later; QTRY_COMPARE waits
            // until it has been shown.
            m_window->menus()->item(QStringLiteral("FileQuit"))->trigger();
            QTRY_COMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size(), 1);
        }
        // The limit is lifted here for every path that did not already lift it inside the save
        // dialog.
        limit.reset();

        const QList<ScriptedDialogs::Shown> alerts = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert);
        QCOMPARE(alerts.size(), 1);
        QVERIFY(alerts.first().message.contains("crlf.css"));
        QVERIFY2(alerts.first().message.contains("File too large"), qPrintable(alerts.first().message));
        // The alert names the file and the real reason for the failure.
        QVERIFY(!alerts.first().message.contains("Unknown error"));
        // The first two buttons are Save As… and Discard Changes in that order, matching Action
        // and Alternate in the answers queued above.
        QCOMPARE(alerts.first().buttons.mid(0, 2), QStringList({ "Save As…", "Discard Changes" }));
        QVERIFY(m_dialogs.unanswered().isEmpty());
        // No answer writes the original file: Discard leaves it, Save As writes elsewhere and
        // Cancel leaves it pending.
        QCOMPARE(TestFiles::read(m_window.userFile("crlf.css")), answer == "Cancel" ? original : original);

        // After Cancel everything stays as before the moment: the same row, the same list as
        // Globals::theBox, no selection in ListBox1, and the view still editable with the
        // not-saved reason.
        if (answer == "Cancel") {
            QVERIFY(m_window->isVisible());
            QVERIFY(m_window->currentTextFile().endsWith("crlf.css"));
            QCOMPARE(m_window->EditField1->toPlainText(), shown);
            QVERIFY(m_window->EditField1->isVisible());
            QVERIFY(!m_window->EditField1->isReadOnly());
            QVERIFY(!m_window->notSavedReason().isEmpty());
            QCOMPARE(Globals::theBox, m_window->ListBox2);
            QVERIFY(m_window->ListBox2->cellText(m_window->ListBox2->selectedRow(), 1).endsWith("/crlf.css"));
            QCOMPARE(m_window->ListBox1->selectedRow(), -1);
            // Once a write can succeed, the next moment writes the edits.
            m_window->EditField1->setFocus();
            m_window->ListBox2->setFocus();
            QCOMPARE(TestFiles::read(m_window.userFile("crlf.css")), edited);
            QVERIFY(m_window->notSavedReason().isEmpty());
            QVERIFY(m_window->EditField1->notice().isEmpty());
            return;
        }
        // Only Save As creates the other file, and it holds the edited text with the byte order
        // mark and CRLF line ends.
        QCOMPARE(QFile::exists(elsewhere), answer == "Save As");
        if (answer == "Save As")
            QCOMPARE(TestFiles::read(elsewhere), edited); // the file's own encoding and line ends
        if (moment == "another selection") {
            QVERIFY(m_window->currentTextFile().endsWith("page.html"));
        } else if (moment == "a row of another list") {
            // A design row of the installed list shows no text, so the view is hidden and unlinked
            // from any file.
            QCOMPARE(Globals::theBox, m_window->ListBox1);
            QVERIFY(m_window->currentTextFile().isEmpty());
            QVERIFY(!m_window->EditField1->isVisible());
        } else {
            // Close and Quit can finish after the call returns, so visibility is polled.
            QTRY_VERIFY(!m_window->isVisible());
        }
    }

    // Coming back to the program never loads the file over edits that could
    // not be written, and asks nothing.
    void comingBackNeverReloadsOverAPendingEdit()
    {
        const QByteArray original = TestFiles::read(m_window.userFile("crlf.css"));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/crlf.css"));
        m_window.type("/* x */");
        const QString shown = m_window->EditField1->toPlainText();
        {
            // The scope lifts the limit right after the focus change and the activation, both of
            // which fail to write.
            FileSizeLimit limit(16);
            m_window->ListBox2->setFocus();
            m_window->Event_Activate();
        }
        QCOMPARE(m_window->EditField1->toPlainText(), shown);
        QCOMPARE(TestFiles::read(m_window.userFile("crlf.css")), original);
        QVERIFY(m_window->currentTextFile().endsWith("crlf.css"));
        QVERIFY(!m_window->notSavedReason().isEmpty());
        // Neither failure shows a dialog; the view is only marked.
        QVERIFY(m_dialogs.shown().isEmpty());
        // Without the limit the write succeeds, and the text reloaded from disk matches what the
        // view showed before.
        m_window->Event_Activate(); // the write now succeeds, then the file is shown afresh
        QCOMPARE(TestFiles::read(m_window.userFile("crlf.css")),
            QByteArray("\xEF\xBB\xBF/* x */a {\r\n  color: blue;\r\n}\r\n"));
        QCOMPARE(m_window->EditField1->toPlainText(), shown);
        QVERIFY(m_window->EditField1->notice().isEmpty());
    }

    // A file moved or deleted by another program while shown is never made
    // again under its old name: the user is told what happened and offered
    // Save As.
    void aFileMovedOrDeletedWhileShownIsNeverRecreated_data()
    {
        // Three ways for the shown file to vanish: renamed, removed, or its whole design folder
        // removed.
        QTest::addColumn<QString>("change");
        QTest::newRow("renamed") << "renamed";
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("design folder deleted") << "design deleted";
    }

    void aFileMovedOrDeletedWhileShownIsNeverRecreated()
    {
        QFETCH(QString, change);
        const QString elsewhere = QDir::tempPath() + "/kept.html";
        QFile::remove(elsewhere);
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        m_window.type("mine ");
        if (change == "renamed")
            QVERIFY(QFile::rename(m_window.userFile("page.html"), m_window.userFile("renamed.html")));
        else if (change == "deleted")
            QVERIFY(QFile::remove(m_window.userFile("page.html")));
        else
            QVERIFY(QDir(Paths::userDesignsFolder() + "/Mine.svxDesign").removeRecursively());
        // Action on the one alert means Save As, followed by the path to write.
        m_dialogs.answerAlert(AlertButton::Action);
        m_dialogs.answerPath(elsewhere);
        QVERIFY(m_window.select(m_window->ListBox1, "Both.svxDesign"));

        const QList<ScriptedDialogs::Shown> alerts = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert);
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts.first().message.contains("moved or deleted"), qPrintable(alerts.first().message));
        // The alert must not claim the file was left as it was, since it no longer exists under
        // that name.
        QVERIFY(!alerts.first().message.contains("left as it was"));
        QVERIFY(m_dialogs.messages().isEmpty());
        // The old name is never made again, even though the edits were pending for it.
        QVERIFY(!QFile::exists(m_window.userFile("page.html")));
        QCOMPARE(TestFiles::read(elsewhere), QByteArray("mine <p>cat Cat CAT</p>\n"));
        if (change == "renamed")
            QCOMPARE(TestFiles::read(m_window.userFile("renamed.html")), QByteArray("<p>cat Cat CAT</p>\n"));
        QVERIFY(m_window->currentTextFile().isEmpty());
    }

    // Files that could not be saved, and files reached through a link that
    // leaves the design, open read-only with a notice saying why; nothing
    // typed reaches them or a link's target at any write-back moment.
    void filesThatMustNotBeWrittenOpenReadOnlyWithTheReason_data()
    {
        // noticeNames is a part of the notice that tells why the file is read-only.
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
        QVERIFY(TestFiles::write(outside, "do not touch\n"));
        QVERIFY(TestFiles::write(design + "/locked.css", "a { }\n"));
        // Read permission only, so the file itself cannot be opened for writing.
        QVERIFY(QFile::setPermissions(
            design + "/locked.css", QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(TestFiles::write(design + "/fixed/style.css", "b { }\n"));
        // The folder keeps read and search rights but loses its write bit, so nothing can be
        // created in it or renamed within it.
        QVERIFY(QFile::setPermissions(design + "/fixed",
            QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                | QFile::ExeOther));
        QDir().mkpath(design + "/styles");
        // A relative link from styles out of the design; absolute.css below is an absolute link to
        // the same outside file.
        QVERIFY(QFile::link("../../../../outside.txt", design + "/styles/victim.css"));
        QVERIFY(QFile::link(outside, design + "/absolute.css"));
        // section('/', 1) drops the design name from the row, so "Mine.svxDesign/fixed/style.css"
        // becomes design + "/fixed/style.css".
        const QString file = design + "/" + row.section('/', 1);
        const QByteArray original = TestFiles::read(file);

        QVERIFY(m_window.select(m_window->ListBox2, row));
        QVERIFY(m_window->EditField1->isVisible());
        QVERIFY(m_window->EditField1->isReadOnly());
        // Read-only files are never linked as the current text file, so no write-back moment has a
        // target.
        QVERIFY(m_window->currentTextFile().isEmpty());
        QVERIFY2(
            m_window->EditField1->notice().contains(noticeNames), qPrintable(m_window->EditField1->notice()));
        // Each moment in turn: the list takes the focus, typing, the focus again, activation, a
        // new selection and close.
        m_window->ListBox2->setFocus();
        QVERIFY(m_window->EditField1->isReadOnly());
        m_window.type("typed");
        m_window->ListBox2->setFocus();
        m_window->Event_Activate();
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        m_window->close();

        // The write bit comes back so the folder can be removed by the next init.
        QFile::setPermissions(design + "/fixed", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(TestFiles::read(file), original);
        QCOMPARE(TestFiles::read(outside), QByteArray("do not touch\n"));
        QVERIFY(m_dialogs.shown().isEmpty());
    }

    // A link to another file of the same design is edited as today: the edit
    // goes to its target, and the link stays a link.
    void aLinkInsideTheDesignIsEditedAsBefore()
    {
        const QString design = Paths::userDesignsFolder() + "/Mine.svxDesign";
        // A relative link inside the design pointing at main.css.
        QVERIFY(QFile::link("main.css", design + "/inner.css"));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/inner.css"));
        QVERIFY(!m_window->EditField1->isReadOnly());
        QVERIFY(m_window->EditField1->notice().isEmpty());
        m_window.type("Y");
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        // The edit reached main.css, and inner.css below is still a link rather than a file
        // written over it.
        QCOMPARE(TestFiles::read(design + "/main.css"), QByteArray("Ybody {\n      color: red;\n}\n"));
        QVERIFY(QFileInfo(design + "/inner.css").isSymLink());
    }

    // A link turned to point out of the design after the file was shown is
    // not written through; the edit stays pending.
    void aLinkTurnedOutOfTheDesignIsNotWrittenThrough()
    {
        const QString design = Paths::userDesignsFolder() + "/Mine.svxDesign";
        // Three steps up from the design, the same place as the outside file of the previous case.
        const QString outside = QDir::cleanPath(design + "/../../../outside.txt");
        QVERIFY(TestFiles::write(outside, "do not touch\n"));
        QVERIFY(QFile::link("main.css", design + "/turned.css"));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/turned.css"));
        m_window.type("Y");
        QVERIFY(QFile::remove(design + "/turned.css"));
        QVERIFY(QFile::link(outside, design + "/turned.css"));
        m_dialogs.answerAlert(AlertButton::Action); // "Replace" the changed file: still not written
        // The second alert, which says the file is outside the design, is answered by discarding,
        // so main.css also stays as it was.
        m_dialogs.answerAlert(AlertButton::Alternate); // then discard the edits
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        QCOMPARE(TestFiles::read(outside), QByteArray("do not touch\n"));
        QCOMPARE(TestFiles::read(design + "/main.css"), QByteArray("body {\n\tcolor: red;\n}\n"));
        const QList<ScriptedDialogs::Shown> alerts = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert);
        QCOMPARE(alerts.size(), 2);
        QVERIFY2(alerts.last().message.contains("outside the design"), qPrintable(alerts.last().message));
    }

    // Tab inserts six spaces and keeps the focus; with a selection it changes nothing at all.
    void tabTypesSixSpacesAndNeverMovesTheFocus()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        m_window->EditField1->setFocus();
        QTest::keyClick(m_window->EditField1, Qt::Key_Tab);
        QVERIFY(m_window->EditField1->toPlainText().startsWith("      <p>"));
        QVERIFY(m_window->EditField1->hasFocus());
        QTextCursor cursor = m_window->EditField1->textCursor();
        // Positions 6 to 9 select the "<p>" that follows the six spaces just typed.
        cursor.setPosition(6);
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        m_window->EditField1->setTextCursor(cursor);
        const QString before = m_window->EditField1->toPlainText();
        QTest::keyClick(m_window->EditField1, Qt::Key_Tab);
        QCOMPARE(m_window->EditField1->toPlainText(), before);
        QVERIFY(m_window->EditField1->hasFocus());
    }

    // Find is case-insensitive: "cat", "Cat" and "CAT" start at 3, 7 and 11 in "<p>cat Cat
    // CAT</p>", and the fourth search beeps once and keeps the selection at 11.
    void findWindowAndFindNext()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        m_window->_EditFind_Action();
        QPointer<findWindow> find = m_window->findDialog();
        QVERIFY(find && find->isVisible());
        QVERIFY(find->PushButton2->isEnabled());
        find->EditField1->setText("cat");
        // PushButton1 searches, after which the find window is closed or hidden.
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

        // With editing off, a fresh find window opens with an empty search field and Replace All
        // (PushButton2) disabled.
        prefsDict().setAllowEdit(false);
        m_window->_EditFind_Action();
        QVERIFY(m_window->findDialog() != find);
        QVERIFY(m_window->findDialog()->EditField1->text().isEmpty());
        QVERIFY(!m_window->findDialog()->PushButton2->isEnabled());
        m_window->findDialog()->EditField1->setText("cat");
        m_window->findDialog()->EditField2->setText("dog");
        // PushButton4 replaces the first match only, and the change counts as an edit of the view.
        m_window->findDialog()->PushButton4->click();
        QCOMPARE(m_window->EditField1->toPlainText(), QString("<p>dog Cat CAT</p>\n"));
        QVERIFY(m_window->textEdited());
    }

    // Activation reloads a view that has no edits when the file changed on disk.
    void comingBackShowsTheFileAsItIsOnDisk()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        QVERIFY(TestFiles::write(m_window.userFile("main.css"), "p { margin: 0; }\n"));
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
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        QVERIFY(m_window.select(m_window->ListBox1, installedRow));
        // A snapshot of toolbar, picture, text and label taken before activation must equal what
        // follows it.
        const ToolbarStates states = m_window->toolbarStates();
        const Picture image = m_window->Canvas1->picture();
        const bool textShown = m_window->EditField1->isVisible();
        const QString text = m_window->EditField1->toPlainText();
        const QString label = m_window->StaticText3->text();

        m_window->Event_Activate();

        QCOMPARE(Globals::theBox, m_window->ListBox1);
        QVERIFY(m_window->toolbarStates() == states);
        QCOMPARE(m_window->Canvas1->picture(), image);
        QCOMPARE(m_window->EditField1->isVisible(), textShown);
        QCOMPARE(m_window->EditField1->toPlainText(), text);
        QCOMPARE(m_window->StaticText3->text(), label);
        // The installed list stays current, so the view is still read-only.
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

    // With editing off, selecting main.css from the user list or from the uninstalled list never
    // links it, so no later moment writes it.
    void editingOffNeverLinksAFile()
    {
        QFETCH(bool, uninstalled);
        prefsDict().setAllowEdit(false);
        FileLister *list = uninstalled ? m_window->uninstalledList : m_window->ListBox2;
        if (uninstalled) {
            // The uninstalled list is filled from the user designs folder so it shows the same
            // Mine.svxDesign rows.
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
        QTest::newRow("user list") << 2;
        QTest::newRow("uninstalled list") << 3;
    }

    // A view filled from an installed file stays read-only, and typing changes nothing, after
    // another list takes the focus.
    void anUnlinkedViewStaysReadOnly()
    {
        // 2 picks ListBox2 and 3 the uninstalled list.
        QFETCH(int, focused);
        const QString file = MainWindowFixture::installedDesigns() + "/None.svxDesign/main.css";
        const QByteArray original = TestFiles::read(file);
        QVERIFY(m_window.select(m_window->ListBox1, "None.svxDesign/main.css"));
        const QString shown = m_window->EditField1->toPlainText();
        FileLister *list = focused == 2 ? m_window->ListBox2 : m_window->uninstalledList;
        list->setVisible(true);
        list->setFocus();
        QVERIFY(m_window->EditField1->isReadOnly());
        m_window.type("typed");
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
        // Editing is on for the installed row, whose view is read-only anyway, and off for the
        // user row.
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
        QVERIFY(!find->PushButton4->isEnabled());
        QVERIFY(!find->PushButton2->isEnabled());
        find->EditField1->setText("color");
        find->EditField2->setText("colour");
        // Pressed anyway (say, by an accessibility tool): still nothing changes.
        if (all)
            find->PushButton2_Action();
        else
            find->PushButton4_Action();
        // The view text and its edited flag are unchanged, and the file is never written.
        QCOMPARE(m_window->EditField1->toPlainText(), shown);
        QVERIFY(!m_window->textEdited());
        (installed ? m_window->ListBox1 : m_window->ListBox2)->setFocus();
        m_window->close();
        QCOMPARE(TestFiles::read(file), original);
    }

    // The same 1200 x 400 banner gets the "Actual Image Size:" prefix in the user list and "Image
    // Size:" in the installed list.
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
        QVERIFY(m_window.select(installed ? m_window->ListBox1 : m_window->ListBox2,
            installed ? "None.svxDesign/banner.png" : "Mine.svxDesign/banner.png"));
        // Picture rows hide the text view and show the size label instead.
        QVERIFY(!m_window->EditField1->isVisible());
        QVERIFY(m_window->StaticText3->isVisible());
        QCOMPARE(m_window->StaticText3->text(), label);
        QVERIFY(m_window->Canvas1->picture());
        // Decoded no larger than the preview shows it.
        QVERIFY(m_window->Canvas1->picture()->width() <= m_window->Canvas1->width());
    }

    // TIFF wins over PNG, PNG is used when no TIFF exists, and with neither the folder picture is
    // shown; an invalid QSize marks that last row.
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
        QVERIFY(m_window.select(m_window->ListBox1, design));
        QVERIFY(m_window->Canvas1->picture());
        if (shown.isValid())
            QCOMPARE(m_window->Canvas1->picture()->size(), shown);
        else
            QCOMPARE(m_window->Canvas1->picture(), Pictures::folderLRG());
        // Design rows leave the size label empty.
        QCOMPARE(m_window->StaticText3->text(), QString());
    }

    void filesTheViewWouldChangeAreReadOnlyWithANotice_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each row holds bytes the view could not show and write back unchanged: mixed CRLF and
        // LF, non-text bytes, or one line of 204800 'x'.
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\nc\n");
        QTest::newRow("not text") << QByteArray("PK\x03\x04\x00\x00\xff\xfe", 8);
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
        // The file keeps its exact bytes after typing and every write-back moment.
        QCOMPARE(TestFiles::read(m_window.userFile("odd.css")), bytes);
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
        // The script writes its first argument to a ".part" file and then renames it, so
        // QTRY_VERIFY only sees the record once it is complete.
        const QString record = QDir::tempPath() + "/opened-with";
        QFile::remove(record);
        const QString editor = QDir::tempPath() + "/stand-in-editor";
        QVERIFY(TestFiles::write(editor,
            "#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.toUtf8() + ".part\"\nmv \"" + record.toUtf8()
                + ".part\" \"" + record.toUtf8() + "\"\n"));
        QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Only one of the two editor settings is set per row, to check that a style sheet uses the
        // CSS editor when set and the text editor otherwise.
        Globals::gCssEditor = cssEditorSet ? editor : QString();
        Globals::gTextEditor = cssEditorSet ? QString() : editor;
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        m_window->ListBox2_DoubleClick();
        QTRY_VERIFY(QFile::exists(record));
        // The argument is compared as the file name's local bytes, which is what the script
        // writes.
        QCOMPARE(TestFiles::read(record), QFile::encodeName(m_window.userFile("main.css")));
        QVERIFY(m_dialogs.messages().isEmpty());
        // The settings are process-wide, so they are emptied again before the next case.
        Globals::gCssEditor.clear();
        Globals::gTextEditor.clear();
    }

    // The uninstalled list loads a PNG thumbnail only; a design with just a TIFF leaves the
    // previous picture in place.
    void uninstalledDesignsShowOnlyTheirPngThumbnail()
    {
        const QString folder = QDir::tempPath() + "/uninstalled";
        QVERIFY(TestFiles::writePicture(
            TestFiles::makeDesign(folder, "Lantern.svxDesign") + "/thumbnail.png", { 300, 200 }, "PNG"));
        QVERIFY(TestFiles::writePicture(
            TestFiles::makeDesign(folder, "Aurora.svxDesign") + "/thumbnail.tiff", { 200, 150 }, "TIFF"));
        fillUninstalledList(m_window->uninstalledList, folder);
        m_window->uninstalledList->setVisible(true);
        QCOMPARE(m_window->uninstalledList->rowCount(), 2);

        QVERIFY(m_window.select(m_window->uninstalledList, "Lantern.svxDesign"));
        // The label uses the same "Image Size:" prefix as the installed list.
        QCOMPARE(m_window->StaticText3->text(), QString("Image Size: 300 x 200"));
        const Picture lantern = m_window->Canvas1->picture();
        QVERIFY(lantern && lantern->size() == QSize(300, 200));

        // No TIFF thumbnail is looked for here: the preview keeps what it had.
        QVERIFY(m_window.select(m_window->uninstalledList, "Aurora.svxDesign"));
        QCOMPARE(m_window->Canvas1->picture(), lantern);

        // A text file of an uninstalled design is editable and linked as the current text file.
        QVERIFY(m_window.select(m_window->uninstalledList, "Aurora.svxDesign/main.css"));
        QVERIFY(m_window->EditField1->isVisible());
        QVERIFY(!m_window->EditField1->isReadOnly());
        QVERIFY(m_window->currentTextFile().endsWith("Aurora.svxDesign/main.css"));
    }

    void clearingTheUserSelectionShowsTheSplash()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/banner.png"));
        // Row -1 clears the selection, which brings back the splash picture.
        m_window->ListBox2->setSelectedRow(-1);
        QCOMPARE(m_window->Canvas1->picture(), Pictures::kstlsplash());
    }

private:
    // Declared before m_window, so it is constructed before and destroyed after the fixture that
    // is opened with it.
    TestDialogs m_dialogs;
    MainWindowFixture m_window;
};

// Makes the main function that runs every private slot here as a test, with init and cleanup
// around each case and each data row.
QTEST_MAIN(TextEditingTest)
#include "tst_textediting.moc"
