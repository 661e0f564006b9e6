/*
 * Runs work once, either after a window's first paint has finished or after a grace period passes
 * with no paint. A watcher owned by the window filters its events. The first paint or the timer,
 * whichever comes first, leads to run(), which detaches the watcher, schedules its deletion and
 * calls the work.
 */
#include "platform/AfterFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget *window, std::function<void()> work, int graceMs)
        : QObject(window)
        , m_window(window)
        , m_work(std::move(work))
    {
        window->installEventFilter(this);
        m_grace.setSingleShot(true);
        connect(&m_grace, &QTimer::timeout, this, &FirstPaintWatch::run);
        m_grace.start(graceMs);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The window's own paint comes first in a repaint of the whole
        // window; the work waits until the rest is painted too.
        if (watched == m_window && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            m_grace.stop();
            // The zero-delay call runs after the current paint pass returns, so the rest of the
            // window finishes painting first.
            QTimer::singleShot(0, this, &FirstPaintWatch::run);
        }
        // Every event is passed on, so the window paints as it would without the watcher.
        return false;
    }

private:
    void run()
    {
        m_window->removeEventFilter(this);
        m_grace.stop();
        // Once the work is moved out, any later call of run() finds nothing to call; deleteLater
        // waits for the event loop, so the object is still alive while the work runs.
        const std::function<void()> work = std::move(m_work);
        m_work = nullptr;
        deleteLater();
        if (work)
            work();
    }

    QWidget *m_window;
    std::function<void()> m_work;
    QTimer m_grace;
    bool m_painted = false;
};

} // namespace

void afterFirstPaint(QWidget *window, std::function<void()> work, int graceMs)
{
    new FirstPaintWatch(window, std::move(work), graceMs);
}
