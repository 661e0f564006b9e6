#include "FileSizeLimit.h"
#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "app/Globals.h"
#include "designs/FileLister.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

// Scripted dialogs that can run a step (lifting a write limit) just before
// the save dialog returns its answer.
class TestDialogs : public ScriptedDialogs
{
public:
    std::function<void()> beforeSaveAnswer;

    QString saveFile(const SaveFileRequest &request) override
    {
        if (beforeSaveAnswer)
            beforeSaveAnswer();
        return ScriptedDialogs::saveFile(request);
    }
};

} // namespace

// Edits in the text view are never written silently over another program's
// change, through a link turned out of the design, into a file moved or
// deleted meanwhile, or lost in a failed write: the user is asked, and Cancel
// keeps everything as it was.
class TextConflictsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dialogs.clear();
        m_dialogs.beforeSaveAnswer = nullptr;
        prefsDict() = PrefsDictionary();
        QVERIFY(SampleDesigns::makeEditingDesigns());
        // Each case counts only the messages its own actions cause.
        QVERIFY(m_window.open(m_dialogs));
        QVERIFY(m_window.unansweredAtStart().isEmpty());
    }

    void cleanup() { m_window.close(); }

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
        QVERIFY(TestFiles::write(m_window.userFile("page.html"), "<p>their longer version</p>\n"));
        m_window.type("mine ");
        m_dialogs.answerAlert(replace ? AlertButton::Action : AlertButton::Alternate);
        if (!replace) {
            // Keeping their version leaves the edits pending: the user is
            // asked before the view shows something else.
            m_dialogs.answerAlert(AlertButton::Action);
            m_dialogs.answerPath(elsewhere);
        }
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));

        const QList<ScriptedDialogs::Shown> alerts = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert);
        QCOMPARE(alerts.size(), replace ? 1 : 2);
        QVERIFY(alerts.first().message.contains("page.html"));
        const QByteArray mine = "mine <p>cat Cat CAT</p>\n";
        QCOMPARE(TestFiles::read(m_window.userFile("page.html")),
            replace ? mine : QByteArray("<p>their longer version</p>\n"));
        if (!replace)
            QCOMPARE(TestFiles::read(elsewhere), mine);
        QVERIFY(m_window->currentTextFile().endsWith("main.css"));
        QVERIFY(m_dialogs.unanswered().isEmpty());
    }

    // A write that fails leaves the edits in the view, marked as not saved
    // with the system's reason; another selection, the close box and Quit
    // ask first, and Cancel keeps everything as it was.
    void aFailedWriteStaysPendingUntilTheUserDecides_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("answer");
        for (const char *moment : { "another selection", "a row of another list", "close box", "Quit" }) {
            for (const char *answer : { "Cancel", "Discard Changes", "Save As" })
                QTest::addRow("%s, %s", moment, answer) << QString(moment) << QString(answer);
        }
    }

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
        auto limit = std::make_unique<FileSizeLimit>(16);
        m_dialogs.beforeSaveAnswer = [&limit] {
            limit.reset();
        };

        m_window->ListBox2->setFocus(); // the view loses the focus: the write fails
        QCOMPARE(TestFiles::read(m_window.userFile("crlf.css")), original);
        QVERIFY2(
            m_window->notSavedReason().contains("File too large"), qPrintable(m_window->notSavedReason()));
        QCOMPARE(m_window->EditField1->notice(), m_window->notSavedReason());
        QVERIFY(m_dialogs.shown().isEmpty()); // marked, not asked yet

        if (answer == "Save As") {
            m_dialogs.answerAlert(AlertButton::Action);
            m_dialogs.answerPath(elsewhere);
        } else {
            m_dialogs.answerAlert(answer == "Cancel" ? AlertButton::Cancel : AlertButton::Alternate);
        }
        // Cancel keeps the row of the edits selected.
        if (moment == "another selection") {
            QCOMPARE(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"), answer != "Cancel");
        } else if (moment == "a row of another list") {
            QCOMPARE(m_window.select(m_window->ListBox1, "Both.svxDesign"), answer != "Cancel");
        } else if (moment == "close box") {
            m_window->close();
        } else {
            m_window->menus()->item(QStringLiteral("FileQuit"))->trigger();
            QTRY_COMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size(), 1);
        }
        limit.reset();

        const QList<ScriptedDialogs::Shown> alerts = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert);
        QCOMPARE(alerts.size(), 1);
        QVERIFY(alerts.first().message.contains("crlf.css"));
        QVERIFY2(alerts.first().message.contains("File too large"), qPrintable(alerts.first().message));
        QVERIFY(!alerts.first().message.contains("Unknown error"));
        QCOMPARE(alerts.first().buttons.mid(0, 2), QStringList({ "Save As…", "Discard Changes" }));
        QVERIFY(m_dialogs.unanswered().isEmpty());
        QCOMPARE(TestFiles::read(m_window.userFile("crlf.css")), answer == "Cancel" ? original : original);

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
        QCOMPARE(QFile::exists(elsewhere), answer == "Save As");
        if (answer == "Save As")
            QCOMPARE(TestFiles::read(elsewhere), edited); // the file's own encoding and line ends
        if (moment == "another selection") {
            QVERIFY(m_window->currentTextFile().endsWith("page.html"));
        } else if (moment == "a row of another list") {
            QCOMPARE(Globals::theBox, m_window->ListBox1);
            QVERIFY(m_window->currentTextFile().isEmpty());
            QVERIFY(!m_window->EditField1->isVisible());
        } else {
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
            FileSizeLimit limit(16);
            m_window->ListBox2->setFocus();
            m_window->Event_Activate();
        }
        QCOMPARE(m_window->EditField1->toPlainText(), shown);
        QCOMPARE(TestFiles::read(m_window.userFile("crlf.css")), original);
        QVERIFY(m_window->currentTextFile().endsWith("crlf.css"));
        QVERIFY(!m_window->notSavedReason().isEmpty());
        QVERIFY(m_dialogs.shown().isEmpty());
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
        m_dialogs.answerAlert(AlertButton::Action);
        m_dialogs.answerPath(elsewhere);
        QVERIFY(m_window.select(m_window->ListBox1, "Both.svxDesign"));

        const QList<ScriptedDialogs::Shown> alerts = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert);
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts.first().message.contains("moved or deleted"), qPrintable(alerts.first().message));
        QVERIFY(!alerts.first().message.contains("left as it was"));
        QVERIFY(m_dialogs.messages().isEmpty());
        QVERIFY(!QFile::exists(m_window.userFile("page.html")));
        QCOMPARE(TestFiles::read(elsewhere), QByteArray("mine <p>cat Cat CAT</p>\n"));
        if (change == "renamed")
            QCOMPARE(TestFiles::read(m_window.userFile("renamed.html")), QByteArray("<p>cat Cat CAT</p>\n"));
        QVERIFY(m_window->currentTextFile().isEmpty());
    }

    // A link turned to point out of the design after the file was shown is
    // not written through; the edit stays pending.
    void aLinkTurnedOutOfTheDesignIsNotWrittenThrough()
    {
        const QString design = Paths::userDesignsFolder() + "/Mine.svxDesign";
        const QString outside = QDir::cleanPath(design + "/../../../outside.txt");
        QVERIFY(TestFiles::write(outside, "do not touch\n"));
        QVERIFY(QFile::link("main.css", design + "/turned.css"));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/turned.css"));
        m_window.type("Y");
        QVERIFY(QFile::remove(design + "/turned.css"));
        QVERIFY(QFile::link(outside, design + "/turned.css"));
        m_dialogs.answerAlert(AlertButton::Action); // "Replace" the changed file: still not written
        m_dialogs.answerAlert(AlertButton::Alternate); // then discard the edits
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        QCOMPARE(TestFiles::read(outside), QByteArray("do not touch\n"));
        QCOMPARE(TestFiles::read(design + "/main.css"), QByteArray("body {\n\tcolor: red;\n}\n"));
        const QList<ScriptedDialogs::Shown> alerts = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert);
        QCOMPARE(alerts.size(), 2);
        QVERIFY2(alerts.last().message.contains("outside the design"), qPrintable(alerts.last().message));
    }

private:
    TestDialogs m_dialogs;
    MainWindowFixture m_window;
};

QTEST_MAIN(TextConflictsTest)
#include "tst_textconflicts.moc"
