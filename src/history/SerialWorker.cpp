#include "history/SerialWorker.h"

SerialWorker::SerialWorker()
{
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
}

void SerialWorker::start(std::function<void()> job)
{
    {
        const QMutexLocker guard(&m_mutex);
        ++m_pending;
    }
    m_pool.start([this, job = std::move(job)]() mutable {
        job();
        // What the job holds goes before it counts as done.
        job = nullptr;
        const QMutexLocker guard(&m_mutex);
        if (--m_pending == 0)
            m_idle.wakeAll();
    });
}

void SerialWorker::waitForDone()
{
    QMutexLocker guard(&m_mutex);
    while (m_pending > 0)
        m_idle.wait(&m_mutex);
}
