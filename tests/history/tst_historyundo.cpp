#include "HistoryFixtures.h"
#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "history/DesignHistory.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "textview/TextView.h"

#include <QAction>
#include <QDir>
#include <QSemaphore>
#include <QTest>

#include <atomic>

// Undo waits for the history's recordings away from the window; on a busy
// machine that may take a while.
constexpr int longWait = 30000;

// Edit ▸ Undo and Redo of the file commands on the real window and real
// files: the menu names the command, Undo puts the user's designs back as
// they were before it, and Redo as the command left them.
class HistoryUndoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(HistoryFixtures::startAfresh());
        m_user = Paths::userDesignsFolder();
        QVERIFY(m_window.open(m_dialogs));
    }

    void cleanup()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_window.recorder().commandRunning(), longWait);
        m_window.close();
    }

    void undoAndRedo_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed");
        QTest::newRow("rename a file") << "Mine.svxDesign/style.css"
                                       << "Rename"
                                       << "renamed.css";
        QTest::newRow("rename the design") << "Mine.svxDesign"
                                           << "Rename"
                                           << "Yours";
        QTest::newRow("delete a file") << "Mine.svxDesign/style.css"
                                       << "Delete"
                                       << "";
        QTest::newRow("delete the design") << "Mine.svxDesign"
                                           << "Delete"
                                           << "";
        QTest::newRow("duplicate the design") << "Mine.svxDesign"
                                              << "Duplicate"
                                              << "";
    }

    void undoAndRedo()
    {
        QFETCH(QString, item);
        QFETCH(QString, command);
        QFETCH(QString, typed);
        const QStringList before = TestFiles::snapshot(m_user);
        QVERIFY(m_window.select(m_window->ListBox2, item));
        if (command == QLatin1String("Rename"))
            m_dialogs.answerText(typed);
        if (command == QLatin1String("Delete"))
            m_dialogs.answerAlert(AlertButton::Action);
        m_window->Toolbar11_Action(command);
        QVERIFY(m_window.waitForCopies());
        QTRY_VERIFY_WITH_TIMEOUT(TestFiles::snapshot(m_user) != before, longWait);
        // A deleted item's row goes once the trash has it and its design is recorded.
        if (command == QLatin1String("Delete"))
            QTRY_VERIFY_WITH_TIMEOUT(MainWindowFixture::rowOf(m_window->ListBox2, item) < 0, longWait);
        m_window.recorder().waitForRecordings();
        const QStringList after = TestFiles::snapshot(m_user);
        QVERIFY2(m_dialogs.messages().isEmpty(), qPrintable(m_dialogs.messages().join('\n')));

        QAction *undo = m_window->menus()->EditUndo;
        QAction *redo = m_window->menus()->EditRedo;
        // Offered once the command has ended (a deleted item's row may go
        // before the trash has said it has the item).
        QTRY_COMPARE_WITH_TIMEOUT((m_window->Event_EnableMenuItems(), undo->text()),
            QStringLiteral("Undo %1").arg(command), longWait);
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(TestFiles::snapshot(m_user), before, longWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window.recorder().commandRunning(), longWait);
        m_window.recorder().waitForRecordings();

        m_window->Event_EnableMenuItems();
        QVERIFY(redo->isEnabled());
        QCOMPARE(redo->text(), QStringLiteral("Redo %1").arg(command));
        redo->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(TestFiles::snapshot(m_user), after, longWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window.recorder().commandRunning(), longWait);
        m_window.recorder().waitForRecordings();
        QVERIFY2(m_dialogs.messages().isEmpty(), qPrintable(m_dialogs.messages().join('\n')));

        // And back once more: the redone command is undone like the first time.
        m_window->Event_EnableMenuItems();
        QCOMPARE(undo->text(), QStringLiteral("Undo %1").arg(command));
        undo->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(TestFiles::snapshot(m_user), before, longWait);
    }

    // Undo waits for the history, away from the window: while a recording
    // holds the history, the window answers and offers no second Undo.
    void undoNeverHoldsTheWindow()
    {
        const QStringList before = TestFiles::snapshot(m_user);
        QVERIFY(m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign/style.css")));
        m_dialogs.answerText(QStringLiteral("renamed.css"));
        m_window->Toolbar11_Action(QStringLiteral("Rename"));
        QTRY_VERIFY_WITH_TIMEOUT(TestFiles::snapshot(m_user) != before, longWait);
        m_window.recorder().waitForRecordings();

        // A recording that lasts until the test lets it end (or 30 s pass).
        QSemaphore release;
        std::atomic<bool> releasedInTime { true };
        m_window.recorder().afterRecordings([&] { releasedInTime = release.tryAcquire(1, 30000); });
        QAction *undo = m_window->menus()->EditUndo;
        m_window->Event_EnableMenuItems();
        QCOMPARE(undo->text(), QStringLiteral("Undo Rename"));
        undo->trigger();
        QVERIFY(m_window.recorder().commandRunning());
        m_window->Event_EnableMenuItems();
        QVERIFY(!undo->isEnabled());
        QVERIFY(TestFiles::snapshot(m_user) != before);
        release.release();
        QTRY_COMPARE_WITH_TIMEOUT(TestFiles::snapshot(m_user), before, longWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window.recorder().commandRunning(), longWait);
        QVERIFY(releasedInTime);
        QVERIFY2(m_dialogs.messages().isEmpty(), qPrintable(m_dialogs.messages().join('\n')));
    }

    void textEditsKeepTheViewsOwnUndo()
    {
        QVERIFY(m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign/style.css")));
        m_dialogs.answerText(QStringLiteral("renamed.css"));
        m_window->Toolbar11_Action(QStringLiteral("Rename"));
        m_window.recorder().waitForRecordings();
        QVERIFY(m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign/renamed.css")));
        m_window.type(QStringLiteral("X"));
        // The view has the focus and something to undo: Undo is its own.
        m_window->Event_EnableMenuItems();
        QCOMPARE(m_window->menus()->EditUndo->text(), QStringLiteral("Undo"));
        m_window->menus()->EditUndo->trigger();
        QVERIFY(!m_window->EditField1->toPlainText().startsWith(QLatin1Char('X')));
        QVERIFY(QFileInfo::exists(m_user + QStringLiteral("/Mine.svxDesign/renamed.css")));
    }

private:
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
    QString m_user;
};

QTEST_MAIN(HistoryUndoTest)
#include "tst_historyundo.moc"
