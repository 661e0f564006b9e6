#include "platform/QtDialogs.h"

#include <QApplication>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>

// The progress window of a long job. The program ending (Quit, the close
// box, a termination signal) while the job runs tells the job to stop,
// instead of waiting for it to end; a job that ends takes its window away
// before what it says of its end (an error) shows.
class ProgressOnQuitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The application's exit ends every event loop of this thread until the
    // next exec(): a short one lets the next case run loops again.
    void cleanup()
    {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

    void endingCancelsTheWork_data()
    {
        QTest::addColumn<bool>("windowFirst");
        QTest::newRow("before the window shows") << false;
        QTest::newRow("while the window shows") << true;
    }

    void endingCancelsTheWork()
    {
        QFETCH(bool, windowFirst);
        std::atomic<bool> stopped { false };
        bool windowShown = false;
        QTimer ender;
        QObject::connect(&ender, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                windowShown = windowShown || (qobject_cast<QProgressDialog *>(widget) && widget->isVisible());
            if (!windowFirst || windowShown)
                QCoreApplication::exit(0);
        });
        ender.start(20);

        QtDialogs dialogs;
        ProgressRequest request;
        request.title = QStringLiteral("Duplicate");
        request.label = QStringLiteral("Copying");
        // Runs until it is told to stop, or for a minute, far past any wait
        // for the ending above.
        dialogs.runWithProgress(request, [&](const ProgressReport &report) {
            const auto start = std::chrono::steady_clock::now();
            qint64 done = 0;
            while (std::chrono::steady_clock::now() - start < std::chrono::minutes(1)) {
                ++done;
                if (!report(done, 1000000, done, 1000000)) {
                    stopped = true;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        QVERIFY2(stopped, "the work ran to its end after the application was told to end");
        QCOMPARE(windowShown, windowFirst);
    }

    void windowGoesBeforeTheEndIsSaid()
    {
        QtDialogs dialogs;
        ProgressRequest request;
        request.title = QStringLiteral("Install Design");
        request.label = QStringLiteral("Installing");
        QObject context;
        std::atomic<bool> windowShown { false };
        bool shownAtTheEnd = true;
        bool ended = false;
        QTimer looker;
        QObject::connect(&looker, &QTimer::timeout, [&] {
            if (progressWindowShown())
                windowShown = true;
        });
        looker.start(20);
        // Runs until its window has shown (or for half a minute), then ends.
        dialogs.startWithProgress(
            request,
            [&windowShown](const ProgressReport &report) {
                const auto start = std::chrono::steady_clock::now();
                for (qint64 step = 0;
                     !windowShown && std::chrono::steady_clock::now() - start < std::chrono::seconds(30);
                     ++step) {
                    if (!report(step, 1000, step, 1000))
                        return;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            },
            &context,
            [&] {
                shownAtTheEnd = progressWindowShown();
                ended = true;
            });
        QTRY_VERIFY_WITH_TIMEOUT(ended, 30000);
        QVERIFY(windowShown);
        QVERIFY(!shownAtTheEnd);
    }

private:
    static bool progressWindowShown()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QProgressDialog *>(widget) && widget->isVisible())
                return true;
        }
        return false;
    }
};

QTEST_MAIN(ProgressOnQuitTest)
#include "tst_progressonquit.moc"
