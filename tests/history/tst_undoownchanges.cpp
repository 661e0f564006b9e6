#include "HistoryFixtures.h"
#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "comparison/CompareWindow.h"
#include "history/ChangeScope.h"
#include "history/DesignHistory.h"
#include "history/HistoryStore.h"
#include "historyview/HistoryWindow.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "platform/rules/ItemNames.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

enum class Later { Nothing, OtherFile, OwnByProgram, OwnByWriteBack };

// Undo waits for the history's recordings away from the window; on a busy
// machine that may take a while.
constexpr int longWait = 30000;

QByteArray png(Qt::GlobalColor colour, int width)
{
    QImage image(width, 10, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Later)

// Edit ▸ Undo on the real window takes back only what its command did: a
// file the command did not touch is left as it is, and a file of the command
// changed since (by another program, or written back from the text view) is
// put back only once the user says so, its later version kept in the history.
class UndoOwnChangesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(HistoryFixtures::startAfresh());
        m_user = Paths::userDesignsFolder();
        m_mine = m_user + QStringLiteral("/Mine.svxDesign");
        QVERIFY(TestFiles::write(m_mine + QStringLiteral("/images/light.png"), png(Qt::yellow, 18)));
        QVERIFY(TestFiles::write(m_mine + QStringLiteral("/page.html"), "<p>page</p>\n"));
        m_other = m_user + QStringLiteral("/Other.svxDesign");
        QVERIFY(TestFiles::write(m_other + QStringLiteral("/Info.plist"),
            "<plist><dict><key>Other</key><string>Other</string></dict></plist>\n"));
        QVERIFY(TestFiles::write(m_other + QStringLiteral("/style.css"), "a { color: teal; }\n"));
        m_picture = QDir::homePath() + QStringLiteral("/elsewhere/dark.png");
        QVERIFY(TestFiles::write(m_picture, png(Qt::darkBlue, 24)));
        QVERIFY(m_window.open(m_dialogs));
    }

    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<HistoryWindow *>(widget) || qobject_cast<CompareWindow *>(widget))
                widget->close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_window.recorder().commandRunning(), longWait);
        m_window.close();
    }

    void undoTakesBackOnlyItsOwnChanges_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Later>("later");
        const QList<std::pair<const char *, Later>> laters {
            { "nothing changed since", Later::Nothing },
            { "another file changed since", Later::OtherFile },
            { "its file changed by another program", Later::OwnByProgram },
            { "its file written back from the text view", Later::OwnByWriteBack },
        };
        for (const char *command :
            { "Replace", "Rename", "Delete", "Duplicate", "Copy to This Design", "Restore" }) {
            for (const auto &[name, later] : laters) {
                // A picture, and a file that is gone, are not written back from the text view.
                if (later == Later::OwnByWriteBack
                    && (QByteArray(command) == "Replace" || QByteArray(command) == "Delete"))
                    continue;
                QTest::addRow("%s, %s", command, name) << QString::fromLatin1(command) << later;
            }
        }
    }

    void undoTakesBackOnlyItsOwnChanges()
    {
        QFETCH(QString, command);
        QFETCH(Later, later);
        // Restore puts back a version recorded before the file changed.
        if (command == QLatin1String("Restore")) {
            QVERIFY(m_window.recorder().store()->record(m_mine, QStringLiteral("First")).recorded);
            QVERIFY(TestFiles::write(m_mine + QStringLiteral("/style.css"), "a { color: red; }\n"));
        }
        const QStringList beforeCommand = TestFiles::snapshot(m_user);
        QString own;
        QVERIFY2(carryOut(command, &own), qPrintable(m_dialogs.messages().join('\n')));
        QTRY_VERIFY_WITH_TIMEOUT(!m_window.recorder().commandRunning(), longWait);
        m_window.recorder().waitForRecordings();
        QVERIFY2(m_dialogs.messages().isEmpty(), qPrintable(m_dialogs.messages().join('\n')));
        QVERIFY(TestFiles::snapshot(m_user) != beforeCommand);

        // The change made since the command.
        const QString other = m_mine + QStringLiteral("/page.html");
        const QByteArray laterBytes
            = later == Later::OwnByWriteBack ? QByteArray() : QByteArray("changed later\n");
        switch (later) {
        case Later::Nothing:
            break;
        case Later::OtherFile:
            QVERIFY(TestFiles::write(other, laterBytes));
            break;
        case Later::OwnByProgram:
            QVERIFY(TestFiles::write(own, laterBytes));
            break;
        case Later::OwnByWriteBack:
            QVERIFY(m_window.selectPath(m_window->ListBox2, own));
            m_window.type("Z");
            QVERIFY(m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign/Info.plist")));
            QVERIFY(TestFiles::read(own).startsWith('Z'));
            break;
        }
        const QByteArray ownLater = TestFiles::read(own);
        const QStringList beforeUndo = TestFiles::snapshot(m_user);
        const qsizetype alerts = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size();
        // Offered once the command has ended (a deleted file's row may go
        // before the trash has said it has the file).
        QAction *undo = m_window->menus()->EditUndo;
        QTRY_COMPARE_WITH_TIMEOUT((m_window->Event_EnableMenuItems(), undo->text()),
            QStringLiteral("Undo %1").arg(command), longWait);

        const bool ownChanged = later == Later::OwnByProgram || later == Later::OwnByWriteBack;
        if (ownChanged) {
            // Asked, naming the file; Cancel changes nothing.
            m_dialogs.answerAlert(AlertButton::Cancel);
            undo->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(
                m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size(), alerts + 1, longWait);
            const ScriptedDialogs::Shown asked
                = m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).constLast();
            QVERIFY2(asked.message.contains(
                         QStringLiteral("“%1”").arg(own.mid(ItemNames::designHolding(own).size() + 1)))
                    && asked.message.contains(
                        QStringLiteral("changed after %1. Undo %1 anyway?").arg(command)),
                qPrintable(asked.message));
            QTRY_VERIFY_WITH_TIMEOUT(!m_window.recorder().commandRunning(), longWait);
            QCOMPARE(TestFiles::snapshot(m_user), beforeUndo);
            m_window->Event_EnableMenuItems();
            QCOMPARE(undo->text(), QStringLiteral("Undo %1").arg(command));
            m_dialogs.answerAlert(AlertButton::Action);
        }
        undo->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(TestFiles::snapshot(m_user) != beforeUndo, longWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window.recorder().commandRunning(), longWait);
        m_window.recorder().waitForRecordings();
        QVERIFY2(m_dialogs.messages().isEmpty(), qPrintable(m_dialogs.messages().join('\n')));
        QCOMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size(), alerts + (ownChanged ? 2 : 0));

        // Everything as before the command, less the other file's later change.
        QStringList expected = beforeCommand;
        if (later == Later::OtherFile) {
            const QString relative = other.mid(m_user.size());
            for (QString &line : expected) {
                if (line.startsWith(relative + QLatin1Char(' ')))
                    line = relative + QLatin1Char(' ') + QString::fromLatin1(laterBytes.toHex().left(64));
            }
        }
        QTRY_VERIFY2_WITH_TIMEOUT(TestFiles::snapshot(m_user) == expected,
            qPrintable(TestFiles::snapshot(m_user).join('\n') + "\n--- expected:\n" + expected.join('\n')),
            longWait);
        // A later version let go is kept in the history.
        if (ownChanged)
            QVERIFY(historyHolds(own, ownLater));
        // The item the command acted on is shown, and the preview follows it.
        if (command != QLatin1String("Duplicate")) {
            const QString item = command == QLatin1String("Replace") ? QStringLiteral("/images/light.png")
                                                                     : QStringLiteral("/style.css");
            QTRY_COMPARE_WITH_TIMEOUT(m_window->selection().path, m_mine + item, longWait);
            if (command == QLatin1String("Replace"))
                QTRY_COMPARE_WITH_TIMEOUT(
                    m_window->StaticText3->text(), QStringLiteral("Actual Image Size: 18 x 10"), longWait);
        }
        // The undo is recorded as what it did.
        if (command != QLatin1String("Duplicate")) {
            QTRY_COMPARE_WITH_TIMEOUT(m_window.recorder().store()->versions(m_mine).value(0).who,
                QStringLiteral("Undo %1").arg(command), longWait);
        }
    }

    // A design deleted whole comes back only where nothing stands now: else
    // under a free name, when the user says so, the item there left alone.
    void undoDeleteNeverMergesIntoWhatStandsThere()
    {
        QVERIFY(m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign")));
        m_dialogs.answerAlert(AlertButton::Action);
        m_window->Toolbar11_Action(QStringLiteral("Delete"));
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(m_mine), longWait);
        QTRY_VERIFY_WITH_TIMEOUT(
            MainWindowFixture::rowOf(m_window->ListBox2, QStringLiteral("Mine.svxDesign")) < 0, longWait);
        m_window.recorder().waitForRecordings();
        // Another program makes a design of that name.
        QVERIFY(TestFiles::write(m_mine + QStringLiteral("/style.css"), "theirs\n"));
        QVERIFY(TestFiles::write(m_mine + QStringLiteral("/other.txt"), "theirs too\n"));
        const QStringList theirs = TestFiles::snapshot(m_mine);

        QAction *undo = m_window->menus()->EditUndo;
        m_window->Event_EnableMenuItems();
        m_dialogs.answerAlert(AlertButton::Cancel);
        undo->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size(), 2, longWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window.recorder().commandRunning(), longWait);
        QCOMPARE(TestFiles::snapshot(m_mine), theirs);

        m_dialogs.answerAlert(AlertButton::Action);
        m_window->Event_EnableMenuItems();
        undo->trigger();
        const QString copy = m_user + QStringLiteral("/Mine copy.svxDesign");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(copy + QStringLiteral("/Info.plist")), longWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window.recorder().commandRunning(), longWait);
        QCOMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size(), 3);
        QVERIFY(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert)
                    .constLast()
                    .message.contains(QStringLiteral("“Mine.svxDesign”")));
        QCOMPARE(TestFiles::snapshot(m_mine), theirs);
        QCOMPARE(TestFiles::read(copy + QStringLiteral("/style.css")), QByteArray("a {}\n"));
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral("/other.txt")));
        // Shown where it came back.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->selection().path, copy, longWait);
        QVERIFY(m_dialogs.messages().isEmpty());

        // Redo deletes the design where it came back, never the other item.
        m_window->Event_EnableMenuItems();
        QCOMPARE(m_window->menus()->EditRedo->text(), QStringLiteral("Redo Delete"));
        m_window->menus()->EditRedo->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(copy), longWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_window.recorder().commandRunning(), longWait);
        QCOMPARE(TestFiles::snapshot(m_mine), theirs);
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    // After Undo the lists show the item the command acted on, selected,
    // and the preview shows that item, not the one the command made.
    void undoSelectsTheItemItPutBack()
    {
        QVERIFY(m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign/style.css")));
        m_dialogs.answerText(QStringLiteral("renamed.css"));
        m_window->Toolbar11_Action(QStringLiteral("Rename"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_mine + QStringLiteral("/renamed.css")), longWait);
        m_window.recorder().waitForRecordings();
        m_window->Event_EnableMenuItems();
        m_window->menus()->EditUndo->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_mine + QStringLiteral("/style.css")), longWait);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_window->selection().path, m_mine + QStringLiteral("/style.css"), longWait);
        QVERIFY(
            MainWindowFixture::rowOf(m_window->ListBox2, QStringLiteral("Mine.svxDesign/renamed.css")) < 0);
    }

    // A scope left without a commit (a command that failed half way) keeps
    // nothing: the next command of the design records only its own files.
    void aScopeLeftWithoutCommitKeepsNothing()
    {
        const QString css = m_mine + QStringLiteral("/style.css");
        const QString html = m_mine + QStringLiteral("/page.html");
        QVERIFY(m_window.recorder().store()->record(m_mine, QStringLiteral("First")).recorded);
        {
            ChangeScope failed(m_window.history(), QStringLiteral("Text Edit"));
            failed.keep(css);
        }
        QVERIFY(TestFiles::write(css, "b {}\n"));
        ChangeScope scope(m_window.history(), QStringLiteral("Replace"));
        scope.keep(html);
        QVERIFY(TestFiles::write(html, "<p>new</p>\n"));
        scope.commit(html, html);
        m_window.recorder().waitForRecordings();
        const QList<HistoryStore::Version> versions = m_window.recorder().store()->versions(m_mine);
        QCOMPARE(versions.value(0).who, QStringLiteral("Replace"));
        QCOMPARE(versions.value(0).changes.size(), 1);
        QCOMPARE(versions.value(0).changes.value(0).path, QByteArray("page.html"));
    }

private:
    // Carries out command on the real window; own is the file it changed or
    // made that a later change may touch.
    bool carryOut(const QString &command, QString *own)
    {
        if (command == QLatin1String("Replace")) {
            *own = m_mine + QStringLiteral("/images/light.png");
            if (!m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign/images/light.png")))
                return false;
            m_dialogs.answerPath(m_picture);
            // Of different sizes: replaced as it is (Escape).
            m_dialogs.answerAlert(AlertButton::Cancel);
            m_window->Toolbar11_Action(command);
            return QTest::qWaitFor(
                [&] { return TestFiles::read(*own) == TestFiles::read(m_picture); }, longWait);
        }
        if (command == QLatin1String("Rename")) {
            *own = m_mine + QStringLiteral("/renamed.css");
            if (!m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign/style.css")))
                return false;
            m_dialogs.answerText(QStringLiteral("renamed.css"));
            m_window->Toolbar11_Action(command);
            return QFileInfo::exists(*own);
        }
        if (command == QLatin1String("Delete")) {
            *own = m_mine + QStringLiteral("/style.css");
            if (!m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign/style.css")))
                return false;
            m_dialogs.answerAlert(AlertButton::Action);
            m_window->Toolbar11_Action(command);
            return QTest::qWaitFor(
                [&] {
                    return MainWindowFixture::rowOf(
                               m_window->ListBox2, QStringLiteral("Mine.svxDesign/style.css"))
                        < 0;
                },
                longWait);
        }
        if (command == QLatin1String("Duplicate")) {
            *own = m_user + QStringLiteral("/Mine copy.svxDesign/style.css");
            if (!m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign")))
                return false;
            m_window->Toolbar11_Action(command);
            return m_window.waitForCopies()
                && QTest::qWaitFor(
                    [&] {
                        return MainWindowFixture::rowOf(
                                   m_window->ListBox2, QStringLiteral("Mine copy.svxDesign"))
                            >= 0;
                    },
                    longWait);
        }
        if (command == QLatin1String("Copy to This Design")) {
            *own = m_mine + QStringLiteral("/style.css");
            if (!m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign")))
                return false;
            m_window->Event_EnableMenuItems();
            m_window->menus()->FileCompareWith->trigger();
            auto *compare = MainWindowFixture::waitForWindow<CompareWindow>();
            if (!compare || !QTest::qWaitFor([&] { return compare->isListed(); }, longWait))
                return false;
            m_dialogs.answerPath(m_other);
            compare->findChild<QPushButton *>(QStringLiteral("ChooseOtherDesign"))->click();
            if (!QTest::qWaitFor(
                    [&] { return compare->isListed() && compare->other() == m_other; }, longWait))
                return false;
            auto *files = compare->findChild<QListWidget *>(QStringLiteral("CompareFiles"));
            for (int row = 0; row < files->count(); ++row) {
                if (files->item(row)->data(Qt::UserRole).toByteArray() == "style.css")
                    files->setCurrentRow(row);
            }
            if (!QTest::qWaitFor([&] { return compare->isCompared(); }, longWait))
                return false;
            compare->findChild<QPushButton *>(QStringLiteral("CopyFile"))->click();
            const bool copied
                = TestFiles::read(*own) == TestFiles::read(m_other + QStringLiteral("/style.css"));
            compare->close();
            return copied;
        }
        if (command == QLatin1String("Restore")) {
            *own = m_mine + QStringLiteral("/style.css");
            if (!m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign/style.css")))
                return false;
            m_window->menus()->FileHistory->trigger();
            auto *history = MainWindowFixture::waitForWindow<HistoryWindow>();
            if (!history
                || !QTest::qWaitFor(
                    [&] { return history->isLoaded() && history->versions().size() >= 2; }, longWait))
                return false;
            auto *versions = history->findChild<QTreeWidget *>(QStringLiteral("HistoryVersions"));
            versions->setCurrentItem(versions->topLevelItem(versions->topLevelItemCount() - 1));
            auto *restore = history->findChild<QPushButton *>(QStringLiteral("RestoreFile"));
            if (!restore || !restore->isEnabled())
                return false;
            restore->click();
            const bool restored
                = QTest::qWaitFor([&] { return TestFiles::read(*own) == QByteArray("a {}\n"); }, longWait);
            history->close();
            return restored;
        }
        return false;
    }

    // Whether some version of the design holding path keeps bytes for it.
    bool historyHolds(const QString &path, const QByteArray &bytes) const
    {
        const QString design = ItemNames::designHolding(path);
        const QByteArray inside = QFile::encodeName(path.mid(design.size() + 1));
        const auto store = m_window.recorder().store();
        for (const HistoryStore::Version &version : store->versions(design)) {
            const auto kept = store->content(design, version.id, inside);
            if (kept && kept->bytes == bytes)
                return true;
        }
        return false;
    }

    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
    QString m_user;
    QString m_mine;
    QString m_other;
    QString m_picture;
};

QTEST_MAIN(UndoOwnChangesTest)
#include "tst_undoownchanges.moc"
