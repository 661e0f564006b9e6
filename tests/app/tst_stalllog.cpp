// The stall log of the running application: created at start, long handling
// of an event is written to it with its cause; waiting in a nested loop and
// work on other threads are not. (How pauses are measured and described is
// tested on StallMonitor itself, with a clock of its own.)

#include "app/KestrelboxApplication.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

QString logPath;

QStringList logLines()
{
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return { QStringLiteral("(no log)") };
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Runs work as an event delivered to receiver and waits until it has run.
void runAsEvent(QObject *receiver, const std::function<void()> &work)
{
    bool done = false;
    QTimer::singleShot(0, receiver, [&] {
        work();
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
}

// The length a log line gives, or -1.
int lengthOf(const QString &line)
{
    static const QRegularExpression length(QStringLiteral("  (\\d+) ms  "));
    const QRegularExpressionMatch match = length.match(line);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class TestStallLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theLogIsCreatedEmpty()
    {
        QVERIFY(QFileInfo(logPath).isFile());
        QCOMPARE(logLines(), QStringList());
    }

    void longHandlingIsLogged()
    {
        const QStringList before = logLines();
        QObject worker;
        worker.setObjectName(QStringLiteral("slowWork"));
        runAsEvent(&worker, [] { QThread::msleep(130); });
        const QStringList added = logLines().mid(before.size());
        QCOMPARE(added.size(), 1);
        QVERIFY2(lengthOf(added.first()) >= 130, qPrintable(added.first()));
        QVERIFY2(added.first().contains(QStringLiteral("MetaCall to QObject \"slowWork\"")),
            qPrintable(added.first()));
    }

    // A handler that waits in a nested loop (a dialog, say) is no stall while
    // it waits; the work it does after the loop ends is, and is put down to
    // the event that began it.
    void waitingInANestedLoopIsNoStall()
    {
        const QStringList before = logLines();
        QObject outer;
        outer.setObjectName(QStringLiteral("asksFirst"));
        runAsEvent(&outer, [] {
            QEventLoop loop;
            QTimer::singleShot(400, &loop, &QEventLoop::quit);
            loop.exec();
            QThread::msleep(140);
        });
        const QStringList added = logLines().mid(before.size());
        const auto fromOuter = std::find_if(added.begin(), added.end(),
            [](const QString &line) { return line.contains(QStringLiteral("\"asksFirst\"")); });
        QVERIFY2(fromOuter != added.end(), qPrintable(added.join(u'\n')));
        QVERIFY2(lengthOf(*fromOuter) >= 140 && lengthOf(*fromOuter) < 400, qPrintable(*fromOuter));
    }

    // Work done on other threads never counts.
    void otherThreadsAreNotWatched()
    {
        const QStringList before = logLines();
        QThread thread;
        QObject worker;
        worker.moveToThread(&thread);
        thread.start();
        bool done = false;
        QMetaObject::invokeMethod(&worker, [&done] {
            QThread::msleep(150);
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        thread.quit();
        thread.wait();
        // The window's thread went on waiting and handling short events.
        const QStringList added = logLines().mid(before.size());
        for (const QString &line : added)
            QVERIFY2(lengthOf(line) < 150, qPrintable(line));
    }
};

int main(int argc, char *argv[])
{
    // The log is named before the application starts, as a user would.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    logPath = folder.filePath(QStringLiteral("stalls.log"));
    qputenv("KESTRELBOX_STALL_LOG", QFile::encodeName(logPath));
    KestrelboxApplication application(argc, argv);
    TestStallLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_stalllog.moc"
