#pragma once

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <functional>

// One thread that runs the jobs it is given, one after the other, in the
// order given. Waiting for the jobs never ends the thread; the worker's end
// does, once the thread has freed what it holds (libraries' per-thread state
// included). Never waited for, nor ended, from one of its own jobs.
class SerialWorker
{
public:
    SerialWorker();
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    void start(std::function<void()> job);
    // Waits until every job given so far has ended, what it held included.
    void waitForDone();

private:
    QThreadPool m_pool;
    QMutex m_mutex;
    QWaitCondition m_idle;
    int m_pending = 0;
};
