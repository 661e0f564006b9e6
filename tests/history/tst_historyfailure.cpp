#include "HistoryFixtures.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "history/DesignHistory.h"
#include "images/ImageReplacement.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTest>

// A history that cannot be written never stops the user's own change: the
// picture is replaced all the same, and the reason is said once in the run,
// however many changes follow.
class HistoryFailureTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setDialogs(&m_dialogs); }

    void unwritableStoreDoesNotBlockTheChange()
    {
        // A file where the store's folder would be: nothing can be made there.
        const QString blocker = QFileInfo(HistoryFixtures::storeFolder()).absolutePath();
        QDir(blocker).removeRecursively();
        QVERIFY(TestFiles::write(blocker, "not a folder"));

        DesignHistory history(HistoryFixtures::storeFolder());
        const QString design = TestFiles::makeDesign(QDir::homePath() + "/designs", "Mine.svxDesign");
        const QString picture = design + "/banner.png";
        QVERIFY(TestFiles::writePicture(picture, QSize(40, 30)));
        for (const int width : { 20, 50 }) {
            const QString chosen = QDir::homePath() + QStringLiteral("/chosen%1.png").arg(width);
            QVERIFY(TestFiles::writePicture(chosen, QSize(width, 10)));
            const ImageReplacement::Outcome outcome
                = ImageReplacement::replace(history, picture, chosen, ImageReplacement::Mode::AsItIs);
            QVERIFY2(outcome.replaced, qPrintable(outcome.error));
            QCOMPARE(QImageReader(picture).size(), QSize(width, 10));
        }
        history.recorder().waitForRecordings();
        QTRY_COMPARE(m_dialogs.messages().size(), 1);
        QVERIFY(m_dialogs.messages().first().contains(QStringLiteral("Mine.svxDesign")));
        // Nothing more is said later either.
        QCoreApplication::processEvents();
        QCOMPARE(m_dialogs.messages().size(), 1);
    }

private:
    ScriptedDialogs m_dialogs;
};

QTEST_MAIN(HistoryFailureTest)
#include "tst_historyfailure.moc"
