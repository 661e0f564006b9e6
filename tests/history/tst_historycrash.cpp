#include "HistoryFixtures.h"
#include "TestFiles.h"
#include "history/DesignHistory.h"
#include "history/HistoryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <cstdio>

namespace {

constexpr int bulkyFiles = 120;
constexpr qint64 bulkyFileSize = 256 << 10;

// Run as "--record <store> <design>": records design into the store until
// killed, changing a few of its files before each round.
int recordUntilKilled(const QString &store, const QString &design)
{
    const HistoryStore history(store);
    std::puts("recording");
    std::fflush(stdout);
    for (quint32 round = 1000;; ++round) {
        TestFiles::write(
            design + QStringLiteral("/images/set0/picture0.png"), HistoryFixtures::noise(4096, round));
        history.record(design, QStringLiteral("Round %1").arg(round));
    }
}

// Run as "--leave <store> <design>": asks for a recording of design away
// from the main thread and leaves at once, as a program closed meanwhile.
int leaveWhileRecording(const QString &store, const QString &design)
{
    DesignHistory history(store);
    history.recorder().noticeOutsideChanges(design);
    std::puts("leaving");
    std::fflush(stdout);
    return 0;
}

// Changes most of the bulky design's files, so that recording it takes a while.
bool changeMostFiles(const QString &design, quint32 seed)
{
    for (int index = 0; index < bulkyFiles; index += 2) {
        if (!TestFiles::write(
                QStringLiteral("%1/images/set%2/picture%3.png").arg(design).arg(index % 8).arg(index),
                HistoryFixtures::noise(bulkyFileSize, seed + quint32(index))))
            return false;
    }
    return true;
}

} // namespace

// A program killed at any moment of a recording leaves a store the next run
// opens, with every version it lists whole: at worst the version under way
// is missing.
class HistoryCrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_design = HistoryFixtures::makeBulkyDesign(QDir::homePath() + QStringLiteral("/designs"),
            QStringLiteral("Bulky.svxDesign"), bulkyFiles, bulkyFileSize, 1);
        QVERIFY(!m_design.isEmpty());
    }

    void killedRecordingLeavesAWholeStore_data()
    {
        QTest::addColumn<int>("delay");
        QTest::addColumn<quint32>("seed");
        // Spread over a recording of the whole design, which the changed
        // contents make long each time.
        for (const int delay : { 0, 20, 60, 150, 300, 600, 1200 })
            QTest::addRow("after %d ms", delay) << delay << quint32(100 + delay);
    }

    void killedRecordingLeavesAWholeStore()
    {
        QFETCH(int, delay);
        QFETCH(quint32, seed);
        // Most files change, so the recording has much to write.
        QVERIFY(changeMostFiles(m_design, seed));
        QProcess helper;
        helper.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--record"), HistoryFixtures::storeFolder(), m_design });
        QVERIFY(helper.waitForReadyRead(30000));
        QThread::msleep(ulong(delay));
        helper.kill();
        QVERIFY(helper.waitForFinished(30000));
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

        const HistoryStore store(HistoryFixtures::storeFolder());
        const QList<HistoryStore::Version> before = store.versions(m_design);
        for (const HistoryStore::Version &version : before) {
            const QList<QByteArray> files = store.files(m_design, version.id);
            QCOMPARE(files.size(), bulkyFiles + 2);
            for (const QByteArray &file : files)
                QVERIFY2(store.content(m_design, version.id, file), file.constData());
        }
        // The next recording works and keeps the design as it is.
        const HistoryStore::Result result = store.record(m_design, QStringLiteral("After"));
        QVERIFY2(result.ok, qPrintable(result.error));
        const QList<HistoryStore::Version> after = store.versions(m_design);
        QVERIFY(after.size() >= before.size());
        for (const QByteArray &file : store.files(m_design, after.first().id)) {
            QCOMPARE(store.content(m_design, after.first().id, file)->bytes,
                TestFiles::read(m_design + QLatin1Char('/') + QString::fromUtf8(file)));
        }
    }

    // A program that ends while a recording runs away from its window
    // finishes that recording first, and ends cleanly.
    void leavingWaitsForTheRecording()
    {
        QVERIFY(changeMostFiles(m_design, 7));
        const HistoryStore store(HistoryFixtures::storeFolder());
        const qsizetype versionsBefore = store.versions(m_design).size();
        QProcess helper;
        helper.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("--leave"), HistoryFixtures::storeFolder(), m_design });
        QVERIFY(helper.waitForFinished(60000));
        // What the helper said (a sanitizer's report, say) shows with any failure.
        const QByteArray said = helper.readAllStandardError();
        QVERIFY2(helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0,
            qPrintable(QStringLiteral("exit status %1, code %2:\n%3")
                           .arg(helper.exitStatus())
                           .arg(helper.exitCode())
                           .arg(QString::fromLocal8Bit(said))));
        QVERIFY2(!said.contains("QMutex"), said.constData());
        const QList<HistoryStore::Version> versions = store.versions(m_design);
        QCOMPARE(versions.size(), versionsBefore + 1);
        QCOMPARE(store.content(m_design, versions.first().id, "images/set0/picture0.png")->bytes,
            TestFiles::read(m_design + QStringLiteral("/images/set0/picture0.png")));
    }

private:
    QString m_design;
};

int main(int argc, char **argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--record") {
        const QCoreApplication app(argc, argv);
        return recordUntilKilled(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]));
    }
    if (argc == 4 && QByteArray(argv[1]) == "--leave") {
        const QCoreApplication app(argc, argv);
        return leaveWhileRecording(QFile::decodeName(argv[2]), QFile::decodeName(argv[3]));
    }
    QCoreApplication app(argc, argv);
    HistoryCrashTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historycrash.moc"
