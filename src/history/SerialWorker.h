#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One thread that runs the jobs it is given, one after the other, in the
// order given; it starts with the first job. Waiting for the jobs never ends
// the thread. The worker's end runs the jobs still waiting, then ends the
// thread and waits until it is gone whole, what the libraries keep for it
// (their per-thread state) freed too. Never waited for, nor ended, from one
// of its own jobs.
class SerialWorker
{
public:
    SerialWorker() = default;
    ~SerialWorker();
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    void start(std::function<void()> job);
    // Waits until every job given so far has ended, what it held included.
    void waitForDone();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake; // a job came, or the worker ends
    std::condition_variable m_idle; // the last job given has ended
    std::deque<std::function<void()>> m_jobs;
    int m_pending = 0; // given and not ended
    bool m_ending = false;
    std::thread m_thread;
};
