#include "platform/AfterFirstPaint.h"

#include <QTest>
#include <QWidget>

namespace {

class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

// Work put off until a window is first on screen.
class AfterFirstPaintTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, after the window's first paint, not when it is asked for.
    void runsOnceAfterTheFirstPaint()
    {
        QWidget window;
        window.resize(200, 100);
        const PaintCount count(&window);
        int runs = 0;
        int paintsBefore = 0;
        afterFirstPaint(
            &window,
            [&] {
                ++runs;
                paintsBefore = count.paints;
            },
            60000);
        QCoreApplication::processEvents();
        QCOMPARE(runs, 0);
        window.show();
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        QCOMPARE(paintsBefore, 1);
        window.repaint();
        window.hide();
        window.show();
        QTest::qWait(50);
        QCOMPARE(runs, 1);
    }

    // A window shown but never painted (minimised, say) runs it all the same.
    void runsAfterTheGraceTimeWithoutAPaint()
    {
        QWidget window;
        int runs = 0;
        afterFirstPaint(
            &window, [&] { ++runs; }, 50);
        QCOMPARE(runs, 0);
        QTRY_COMPARE(runs, 1);
        QTest::qWait(100);
        QCOMPARE(runs, 1);
    }

    // Work for a window that is gone is dropped.
    void droppedWithTheWindow()
    {
        int runs = 0;
        auto *window = new QWidget;
        afterFirstPaint(
            window, [&] { ++runs; }, 20);
        delete window;
        QTest::qWait(100);
        QCOMPARE(runs, 0);
    }
};

QTEST_MAIN(AfterFirstPaintTest)
#include "tst_afterfirstpaint.moc"
