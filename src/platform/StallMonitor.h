#pragma once

#include <QFile>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QEvent;
class QObject;

// Writes down every pause of the event loop longer than a threshold: time
// during which the thread handles one event (and whatever that handling sends
// on) without returning to wait for the next. A nested event loop waiting for
// input (a modal dialog) ends the pause, as the outer loop waiting would.
//
// One line per pause: the time it ended, its length ("142 ms") and the event
// that began it, with its receiver.
class StallMonitor
{
public:
    // Logs to the file named by KESTRELBOX_STALL_LOG, created empty here; none
    // when the variable is unset or the file cannot be created (said once on
    // the standard error).
    static StallMonitor *fromEnvironment();

    // The clock gives milliseconds from any fixed start; the steady clock
    // when none is given.
    using Clock = std::function<qint64()>;
    explicit StallMonitor(const QString &logPath, int thresholdMilliseconds = 50, Clock clock = {});

    bool isLogging() const { return m_log.isOpen(); }

    // Around every event the application delivers, nested ones included.
    void eventStarting(const QObject *receiver, const QEvent *event);
    void eventFinished();
    // The thread is about to wait for events.
    void waiting();

    // "MouseButtonRelease to QToolButton "Duplicate" in Toolbar1 "Toolbar11"".
    static QString describe(const QObject *receiver, const QEvent *event);

private:
    void startPause();
    void endPause();

    QFile m_log;
    const qint64 m_threshold;
    // How deep in events sent from the handling of others the thread is.
    int m_depth = 0;
    bool m_pausing = false;
    int m_pauseDepth = 0;
    Clock m_clock;
    qint64 m_pauseStart = 0;
    // The events that began pauses still under way, with their depth.
    QList<std::pair<int, QString>> m_causes;
};
