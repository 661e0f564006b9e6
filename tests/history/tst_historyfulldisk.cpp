#include "FileSizeLimit.h"
#include "HistoryFixtures.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "history/ChangeScope.h"
#include "history/DesignHistory.h"
#include "history/HistoryStore.h"
#include "platform/rules/AtomicFile.h"

#include <QDir>
#include <QTest>

// The disk fills while a change is being recorded: the user's write, small
// enough to fit, is made all the same; the history's (the design's large
// picture) is not, which is said once. With room again, recording goes on.
class HistoryFullDiskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setDialogs(&m_dialogs); }

    void aFullDiskDoesNotBlockTheChange()
    {
        const QString design = TestFiles::makeDesign(QDir::homePath() + "/designs", "Full.svxDesign");
        QVERIFY(TestFiles::write(design + "/images/large.png", HistoryFixtures::noise(256 << 10, 9)));
        const QString css = design + "/main.css";
        DesignHistory history(HistoryFixtures::storeFolder());
        ChangeRecorder &recorder = history.recorder();
        {
            const FileSizeLimit limit(64 << 10);
            for (const QByteArray &text :
                { QByteArray("p { color: red; }\n"), QByteArray("p { color: blue; }\n") }) {
                ChangeScope scope(history, QStringLiteral("Text Edit"), ChangeScope::Undo::NotOffered);
                scope.keep(css);
                QString error;
                QVERIFY2(writeFileAtomically(css, text, &error), qPrintable(error));
                scope.commit(css, css);
                QCOMPARE(TestFiles::read(css), text);
            }
            recorder.waitForRecordings();
        }
        QTRY_COMPARE(m_dialogs.messages().size(), 1);
        QVERIFY(m_dialogs.messages().first().contains(QStringLiteral("Full.svxDesign")));
        QVERIFY(recorder.store()->versions(design).isEmpty());

        ChangeScope(history, QStringLiteral("Text Edit"), ChangeScope::Undo::NotOffered).commit(css, css);
        recorder.waitForRecordings();
        const QList<HistoryStore::Version> versions = recorder.store()->versions(design);
        QCOMPARE(versions.size(), 1);
        QCOMPARE(recorder.store()->content(design, versions[0].id, "main.css")->bytes,
            QByteArray("p { color: blue; }\n"));
        QCOMPARE(m_dialogs.messages().size(), 1);
    }

private:
    ScriptedDialogs m_dialogs;
};

QTEST_MAIN(HistoryFullDiskTest)
#include "tst_historyfulldisk.moc"
