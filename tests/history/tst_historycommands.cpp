#include "HistoryFixtures.h"
#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "history/DesignHistory.h"
#include "history/HistoryStore.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// The design commands of the real window record, in the history of the
// design they change, the state they replace (its bytes kept exactly) and
// the state they make under their own name; the history follows a renamed
// design, and a duplicate starts its own, knowing where it came from and
// carrying none inside it.
class HistoryCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(HistoryFixtures::startAfresh());
        m_user = Paths::userDesignsFolder();
        m_mine = m_user + QStringLiteral("/Mine.svxDesign");
        QVERIFY(m_window.open(m_dialogs));
    }

    void cleanup() { m_window.close(); }

    void commandRecordsWhatItReplaces_data()
    {
        QTest::addColumn<QString>("item"); // in the user list
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typed"); // the new name, for Rename
        QTest::addColumn<QString>("designAfter"); // the design's name afterwards
        QTest::addColumn<QString>("kept"); // a file whose replaced bytes the older version keeps
        QTest::addColumn<QString>("after"); // a file the newest version holds, or "" for none
        QTest::newRow("rename a file") << "Mine.svxDesign/style.css"
                                       << "Rename"
                                       << "renamed.css"
                                       << "Mine.svxDesign"
                                       << "style.css"
                                       << "renamed.css";
        QTest::newRow("rename the design") << "Mine.svxDesign"
                                           << "Rename"
                                           << "Yours"
                                           << "Yours.svxDesign"
                                           << "Info.plist"
                                           << "Info.plist";
        QTest::newRow("delete a file") << "Mine.svxDesign/style.css"
                                       << "Delete"
                                       << ""
                                       << "Mine.svxDesign"
                                       << "style.css"
                                       << "";
    }

    void commandRecordsWhatItReplaces()
    {
        QFETCH(QString, item);
        QFETCH(QString, command);
        QFETCH(QString, typed);
        QFETCH(QString, designAfter);
        QFETCH(QString, kept);
        QFETCH(QString, after);
        const QByteArray keptBytes = TestFiles::read(m_mine + QLatin1Char('/') + kept);
        QVERIFY(!keptBytes.isEmpty());
        QVERIFY(m_window.select(m_window->ListBox2, item));
        if (command == QLatin1String("Rename"))
            m_dialogs.answerText(typed);
        else
            m_dialogs.answerAlert(AlertButton::Action);
        m_window->Toolbar11_Action(command);
        // A deleted item's row goes once the trash has it and its design is recorded.
        if (command == QLatin1String("Delete"))
            QTRY_VERIFY(MainWindowFixture::rowOf(m_window->ListBox2, item) < 0);
        m_window.recorder().waitForRecordings();
        QVERIFY2(m_dialogs.messages().isEmpty(), qPrintable(m_dialogs.messages().join('\n')));

        const QString design = m_user + QLatin1Char('/') + designAfter;
        const auto store = m_window.recorder().store();
        const QList<HistoryStore::Version> versions = store->versions(design);
        QCOMPARE(versions.size(), 2);
        QCOMPARE(versions[0].who, command);
        QCOMPARE(versions[1].who, ChangeRecorder::anotherProgram());
        QCOMPARE(store->content(design, versions[1].id, kept.toUtf8())->bytes, keptBytes);
        if (!after.isEmpty()) {
            QCOMPARE(store->content(design, versions[0].id, after.toUtf8())->bytes,
                TestFiles::read(design + QLatin1Char('/') + after));
            // A file the command made was not there before it.
            if (after != kept)
                QVERIFY(!store->content(design, versions[1].id, after.toUtf8()));
        } else {
            QVERIFY(!store->content(design, versions[0].id, kept.toUtf8()));
        }
        if (design != m_mine)
            QVERIFY(store->versions(m_mine).isEmpty());
    }

    void duplicateStartsItsOwnHistory()
    {
        const QStringList before = QDir(m_user).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QVERIFY(m_window.select(m_window->ListBox2, QStringLiteral("Mine.svxDesign")));
        m_window->Toolbar11_Action(QStringLiteral("Duplicate"));
        QVERIFY(m_window.waitForCopies());
        m_window.recorder().waitForRecordings();
        QStringList made = QDir(m_user).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &name : before)
            made.removeOne(name);
        QCOMPARE(made.size(), 1);
        const QString copy = m_user + QLatin1Char('/') + made.first();
        const auto store = m_window.recorder().store();
        QCOMPARE(store->origin(copy), m_mine);
        const QList<HistoryStore::Version> versions = store->versions(copy);
        QCOMPARE(versions.size(), 1);
        QCOMPARE(versions[0].who, QStringLiteral("Duplicate"));
        // Its history is its own, outside it: the copy holds only the design's files.
        QCOMPARE(QDir(copy).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QDir(m_mine).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        QVERIFY(!store->repositoryOf(copy).startsWith(m_user));
        QVERIFY(store->repositoryOf(copy) != store->repositoryOf(m_mine));
    }

private:
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
    QString m_user;
    QString m_mine;
};

QTEST_MAIN(HistoryCommandsTest)
#include "tst_historycommands.moc"
