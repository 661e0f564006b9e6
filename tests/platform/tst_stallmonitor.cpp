// How pauses of an event loop are measured and described, on a clock the test
// moves by hand.

#include "platform/StallMonitor.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>

class TestStallMonitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Steps: a name starts an event to an object of that name, "+N" moves the
    // clock N ms, "end" finishes the innermost event, "wait" is the thread
    // waiting for events. Expected: "length cause-name" for each line logged.
    void pauses_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("long event") << QStringList { "A", "+60", "end" } << QStringList { "60 A" };
        QTest::newRow("at the threshold") << QStringList { "A", "+50", "end" } << QStringList();
        QTest::newRow("events sent while handling one count with it") << QStringList { "A", "+20", "B", "+20",
            "end", "C", "+20", "end", "end" } << QStringList { "60 A" };
        QTest::newRow("each event after waiting is its own") << QStringList { "A", "+40", "end", "B", "+40",
            "end", "wait", "C", "+70", "end" } << QStringList { "70 C" };
        QTest::newRow("waiting in a nested loop ends the pause") << QStringList { "A", "+30", "wait", "+500",
            "B", "+10", "end", "wait", "+500", "C", "+5", "end", "+30", "end" }
                                                                 << QStringList();
        QTest::newRow("work after a nested loop is put down to the outer event") << QStringList { "A", "+10",
            "wait", "+500", "B", "+60", "end", "+80", "end" } << QStringList { "60 B", "80 A" };
        QTest::newRow("nested loops two deep") << QStringList { "A", "wait", "B", "wait", "C", "+90", "end",
            "+5", "end", "+70", "end" } << QStringList { "90 C", "70 A" };
    }

    void pauses()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, logged);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("stalls.log"));
        qint64 now = 1000;
        StallMonitor monitor(path, 50, [&now] { return now; });
        QVERIFY(monitor.isLogging());
        QVERIFY(QFileInfo(path).isFile());

        std::vector<std::unique_ptr<QObject>> receivers;
        QEvent event(QEvent::Timer);
        for (const QString &step : std::as_const(steps)) {
            if (step == QLatin1String("end")) {
                monitor.eventFinished();
            } else if (step == QLatin1String("wait")) {
                monitor.waiting();
            } else if (step.startsWith(u'+')) {
                now += step.mid(1).toInt();
            } else {
                receivers.push_back(std::make_unique<QObject>());
                receivers.back()->setObjectName(step);
                monitor.eventStarting(receivers.back().get(), &event);
            }
        }

        QFile log(path);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QStringList got;
        const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
        static const QRegularExpression line(
            QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d  (\\d+) ms  Timer to QObject \"(\\w+)\"$"));
        for (const QString &text : lines) {
            const QRegularExpressionMatch match = line.match(text);
            QVERIFY2(match.hasMatch(), qPrintable(text));
            got.append(match.captured(1) + u' ' + match.captured(2));
        }
        QCOMPARE(got, logged);
    }

    void causesAreDescribed()
    {
        QObject ticker;
        ticker.setObjectName(QStringLiteral("ticker"));
        QObject child(&ticker);
        QObject unnamed;
        QAction remove(QStringLiteral("&Delete"));
        remove.setObjectName(QStringLiteral("EditDelete"));
        QTimerEvent timer(1);
        QEvent shortcut(QEvent::Shortcut);
        QEvent custom(QEvent::Type(QEvent::User + 7));

        QCOMPARE(StallMonitor::describe(&ticker, &timer), QStringLiteral("Timer to QObject \"ticker\""));
        QCOMPARE(
            StallMonitor::describe(&remove, &shortcut), QStringLiteral("Shortcut to QAction \"Delete\""));
        QCOMPARE(
            StallMonitor::describe(&child, &timer), QStringLiteral("Timer to QObject in QObject \"ticker\""));
        QCOMPARE(StallMonitor::describe(&unnamed, &custom), QStringLiteral("Event 1007 to QObject"));
        QCOMPARE(StallMonitor::describe(nullptr, &timer), QStringLiteral("Timer"));
    }

    // No variable, no monitor; a log that cannot be created leaves the
    // program unwatched, not broken.
    void fromTheEnvironment()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        qunsetenv("KESTRELBOX_STALL_LOG");
        QVERIFY(!std::unique_ptr<StallMonitor>(StallMonitor::fromEnvironment()));
        qputenv("KESTRELBOX_STALL_LOG", QFile::encodeName(folder.path()));
        QVERIFY(!std::unique_ptr<StallMonitor>(StallMonitor::fromEnvironment()));
        const QString path = folder.filePath(QStringLiteral("stalls.log"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an old run's lines\n");
        old.close();
        qputenv("KESTRELBOX_STALL_LOG", QFile::encodeName(path));
        const std::unique_ptr<StallMonitor> monitor(StallMonitor::fromEnvironment());
        qunsetenv("KESTRELBOX_STALL_LOG");
        QVERIFY(monitor && monitor->isLogging());
        QCOMPARE(QFileInfo(path).size(), 0);
    }
};

QTEST_MAIN(TestStallMonitor)
#include "tst_stallmonitor.moc"
