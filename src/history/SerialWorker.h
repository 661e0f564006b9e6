#pragma once

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <functional>

// One thread that runs the jobs it is given, one after the other, in the
// order given. Waiting for the jobs never ends the thread: a thread that ends
// while the program ends would still be freeing what it holds (libraries'
// per-thread state) as the program's last checks run. Never waited for from
// one of its own jobs.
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
