#include "history/SerialWorker.h"

SerialWorker::~SerialWorker()
{
    {
        const std::lock_guard guard(m_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    // A join returns once the thread is gone whole, unlike a wait for its
    // last job.
    if (m_thread.joinable())
        m_thread.join();
}

void SerialWorker::start(std::function<void()> job)
{
    {
        const std::lock_guard guard(m_mutex);
        m_jobs.push_back(std::move(job));
        ++m_pending;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
}

void SerialWorker::waitForDone()
{
    std::unique_lock guard(m_mutex);
    m_idle.wait(guard, [this] { return m_pending == 0; });
}

void SerialWorker::run()
{
    std::unique_lock guard(m_mutex);
    while (true) {
        m_wake.wait(guard, [this] { return m_ending || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // ending, with nothing left to run
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        guard.unlock();
        job();
        // What the job holds goes before it counts as done.
        job = nullptr;
        guard.lock();
        if (--m_pending == 0)
            m_idle.notify_all();
    }
}
