#include "HistoryFixtures.h"
#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "history/DesignHistory.h"
#include "history/HistorySettingsFile.h"
#include "history/HistoryStore.h"
#include "historyview/HistoryWindow.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Window1.h"
#include "platform/rules/ItemNames.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>

// File ▸ History… on the real window: the text view's write-back is
// recorded under its name, with the state it replaced; the window lists the
// versions newest first, compares one with the file as it is, and restores it,
// the restore being a version of its own. A change made by another program
// is recorded as such.
class HistoryWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QDir(HistoryFixtures::storeFolder()).removeRecursively();
        QVERIFY(SampleDesigns::makeEditingDesigns());
        QVERIFY(m_window.openAfresh(m_dialogs));
        m_css = MainWindowFixture::userFile(QStringLiteral("main.css"));
        m_design = ItemNames::designHolding(m_css);
        QVERIFY(!m_design.isEmpty());
    }

    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<HistoryWindow *>(widget))
                widget->close();
        }
        m_window.close();
        QFile::remove(HistorySettingsFile::defaultPath());
    }

    void theHistorysOwnSettingsAreSavedAndUsed()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        HistoryWindow *history = openHistory();
        QVERIFY(history);
        auto *limit = history->findChild<QSpinBox *>(QStringLiteral("HistoryLimit"));
        auto *keep = history->findChild<QCheckBox *>(QStringLiteral("KeepHistory"));
        QVERIFY(limit && keep);
        QCOMPARE(limit->value(), HistorySettings::defaultLimitMiB);
        QVERIFY(keep->isChecked());

        limit->setValue(64);
        QCOMPARE(m_window.recorder().store()->sizeLimit(), qint64(64) << 20);
        QCOMPARE(HistorySettingsFile::load().limitMiB, 64);

        // Not kept: a write-back makes no version.
        keep->click();
        QVERIFY(!m_window.recorder().isEnabled());
        QVERIFY(!limit->isEnabled());
        QVERIFY(!HistorySettingsFile::load().keep);
        history->close();
        const int before = int(m_window.recorder().store()->versions(m_design).size());
        m_window.type("X");
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        QVERIFY(TestFiles::read(m_css).startsWith("X"));
        m_window.recorder().waitForRecordings();
        QCOMPARE(int(m_window.recorder().store()->versions(m_design).size()), before);
    }

    void writeBackIsRecordedAndRestored()
    {
        const QByteArray original = TestFiles::read(m_css);
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        m_window.type("X");
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        const QByteArray edited = TestFiles::read(m_css);
        // The view writes its tabs as spaces: the file changed beyond the X.
        QVERIFY(edited.startsWith("Xbody {"));
        QVERIFY(edited != original);

        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        HistoryWindow *history = openHistory();
        QVERIFY(history);
        QTRY_VERIFY(history->isLoaded());
        QCOMPARE(whoList(history),
            (QStringList { QStringLiteral("Text Edit"), ChangeRecorder::anotherProgram() }));

        // The older version beside the file as it is, the changed line marked.
        auto *versions = history->findChild<QTreeWidget *>(QStringLiteral("HistoryVersions"));
        QVERIFY(versions);
        versions->setCurrentItem(versions->topLevelItem(1));
        QTRY_VERIFY(history->isCompared());
        auto *old = history->findChild<QPlainTextEdit *>(QStringLiteral("HistoryOldText"));
        auto *current = history->findChild<QPlainTextEdit *>(QStringLiteral("HistoryCurrentText"));
        QVERIFY(old && current);
        QVERIFY(old->toPlainText().startsWith(QStringLiteral("body {")));
        QVERIFY(current->toPlainText().startsWith(QStringLiteral("Xbody {")));
        // Both changed lines are marked on each side: the X, and the tab
        // written as spaces.
        for (const QPlainTextEdit *side : { old, current }) {
            QList<int> marked;
            for (const QTextEdit::ExtraSelection &mark : side->extraSelections())
                marked << mark.cursor.block().blockNumber();
            QCOMPARE(marked, (QList<int> { 0, 1 }));
        }

        auto *restore = history->findChild<QPushButton *>(QStringLiteral("RestoreFile"));
        QVERIFY(restore && restore->isEnabled());
        restore->click();
        QTRY_COMPARE(TestFiles::read(m_css), original);
        QTRY_VERIFY(history->isLoaded());
        QTRY_COMPARE(whoList(history).value(0), QStringLiteral("Restore"));
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    // Restore Design to This Version, away from the window: changed and
    // removed files come back, a file added since goes to the trash, and
    // the restore is a version of its own.
    void designIsRestoredWhole()
    {
        const QString page = QFileInfo(m_css).absolutePath() + QStringLiteral("/page.html");
        const QString added = QFileInfo(m_css).absolutePath() + QStringLiteral("/added.js");
        const QByteArray css = TestFiles::read(m_css);
        const QByteArray html = TestFiles::read(page);
        QVERIFY(!css.isEmpty() && !html.isEmpty());
        QVERIFY(m_window.recorder().store()->record(m_design, QStringLiteral("First")).recorded);
        QVERIFY(TestFiles::write(m_css, "p { margin: 0; }\n"));
        QVERIFY(TestFiles::write(added, "var added = 1;\n"));
        QVERIFY(QFile::remove(page));

        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign"));
        HistoryWindow *history = openHistory();
        QVERIFY(history);
        QTRY_VERIFY(history->isLoaded());
        QCOMPARE(
            whoList(history), (QStringList { ChangeRecorder::anotherProgram(), QStringLiteral("First") }));
        auto *versions = history->findChild<QTreeWidget *>(QStringLiteral("HistoryVersions"));
        versions->setCurrentItem(versions->topLevelItem(1));
        auto *restore = history->findChild<QPushButton *>(QStringLiteral("RestoreDesign"));
        QVERIFY(restore && restore->isEnabled());
        // Said first: three files change, and nothing is lost. Cancel does nothing.
        m_dialogs.answerAlert(AlertButton::Cancel);
        restore->click();
        QCOMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size(), 1);
        const ScriptedDialogs::Shown asked = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).constLast();
        QVERIFY2(asked.explanation.contains(QStringLiteral("3 files")), qPrintable(asked.explanation));
        QVERIFY2(asked.explanation.contains(QStringLiteral("stays in its history")),
            qPrintable(asked.explanation));
        QVERIFY(!m_window.recorder().commandRunning());
        QCOMPARE(TestFiles::read(m_css), QByteArray("p { margin: 0; }\n"));
        m_dialogs.answerAlert(AlertButton::Action);
        restore->click();
        QTRY_COMPARE(TestFiles::read(m_css), css);
        QCOMPARE(TestFiles::read(page), html);
        QTRY_VERIFY(!QFileInfo::exists(added));
        QTRY_COMPARE(whoList(history).value(0), QStringLiteral("Restore"));
        QTRY_VERIFY(!m_window.recorder().commandRunning());
        QVERIFY2(m_dialogs.messages().isEmpty(), qPrintable(m_dialogs.messages().join('\n')));

        // And Edit ▸ Undo takes the restore back, the added file included.
        history->close();
        m_window->Event_EnableMenuItems();
        QCOMPARE(m_window->menus()->EditUndo->text(), QStringLiteral("Undo Restore"));
        m_window->menus()->EditUndo->trigger();
        QTRY_COMPARE(TestFiles::read(m_css), QByteArray("p { margin: 0; }\n"));
        QTRY_COMPARE(TestFiles::read(added), QByteArray("var added = 1;\n"));
        QTRY_VERIFY(!QFileInfo::exists(page));
        QTRY_VERIFY(!m_window.recorder().commandRunning());
    }

    void anotherProgramsChangeIsRecordedAsSuch()
    {
        QVERIFY(m_window.recorder().store()->record(m_design, QStringLiteral("Text Edit")).recorded);
        QVERIFY(TestFiles::write(m_css, "p { margin: 0; }\n"));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        HistoryWindow *history = openHistory();
        QVERIFY(history);
        QTRY_VERIFY(history->isLoaded());
        QCOMPARE(whoList(history),
            (QStringList { ChangeRecorder::anotherProgram(), QStringLiteral("Text Edit") }));
    }

    void pictureVersionsShowTheirSizes()
    {
        const QString banner = QFileInfo(m_css).absolutePath() + QStringLiteral("/banner.png");
        QVERIFY(m_window.recorder().store()->record(m_design, QStringLiteral("First")).recorded);
        QVERIFY(TestFiles::writePicture(banner, QSize(30, 20)));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/banner.png"));
        HistoryWindow *history = openHistory();
        QVERIFY(history);
        QTRY_VERIFY(history->isLoaded());
        QCOMPARE(history->versions().size(), 2);
        auto *versions = history->findChild<QTreeWidget *>(QStringLiteral("HistoryVersions"));
        versions->setCurrentItem(versions->topLevelItem(1));
        QTRY_VERIFY(history->isCompared());
        QVERIFY(history->findChild<QLabel *>(QStringLiteral("HistoryOldCaption"))
                    ->text()
                    .contains(QStringLiteral("1200 × 400")));
        QVERIFY(history->findChild<QLabel *>(QStringLiteral("HistoryCurrentCaption"))
                    ->text()
                    .contains(QStringLiteral("30 × 20")));
    }

    void anItemOutsideEveryDesignHasNoHistory()
    {
        QVERIFY(!HistoryWindow::open(m_window.history(), QDir::homePath(), m_window.window()));
        QCOMPARE(m_dialogs.messages().size(), 1);
    }

private:
    // The window File ▸ History… opens for the selection; none when it did not open.
    HistoryWindow *openHistory()
    {
        m_window->menus()->FileHistory->trigger();
        return MainWindowFixture::waitForWindow<HistoryWindow>();
    }

    static QStringList whoList(const HistoryWindow *history)
    {
        QStringList who;
        for (const HistoryStore::Version &version : history->versions())
            who << version.who;
        return who;
    }

    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
    QString m_css;
    QString m_design;
};

QTEST_MAIN(HistoryWindowTest)
#include "tst_historywindow.moc"
