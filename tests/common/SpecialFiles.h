#pragma once

#include <QString>

#include <atomic>
#include <thread>

// Fixtures that are not regular files, made for real, and a watchdog so that
// a test reading one by mistake fails by a deadline instead of hanging.
namespace SpecialFiles {

// Makes a FIFO or a bound Unix socket at path; false on failure.
bool makeFifo(const QString &path);
bool makeSocket(const QString &path);

// While it lives, watches the FIFO at path: if the deadline passes, it opens
// the FIFO for writing and closes it again, which releases a reader blocked
// in open() or read(), and remembers that it had to.
class FifoWatchdog
{
public:
    FifoWatchdog(const QString &path, int seconds);
    ~FifoWatchdog();

    FifoWatchdog(const FifoWatchdog &) = delete;
    FifoWatchdog &operator=(const FifoWatchdog &) = delete;

    bool fired() const { return m_fired; }

private:
    std::atomic<bool> m_done { false };
    std::atomic<bool> m_fired { false };
    std::thread m_thread;
};

} // namespace SpecialFiles
