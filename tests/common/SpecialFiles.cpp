/*
 * Makes special files with POSIX calls and runs a watchdog thread from construction until the
 * destructor sets m_done and joins it. m_fired is read from the test's thread, so it is an atomic,
 * and it is set once the deadline passes.
 */
#include "SpecialFiles.h"

#include <QFile>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace SpecialFiles {

bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

bool makeSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address {};
    // A name that leaves no room for the terminating zero in sun_path is refused; the zeroed
    // address supplies that zero.
    if (name.size() >= qsizetype(sizeof(address.sun_path)))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (socket < 0)
        return false;
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(socket); // the socket file stays behind
    return bound;
}

// m_done and m_fired are declared before m_thread, so they are initialised before the thread reads
// them.
FifoWatchdog::FifoWatchdog(const QString &path, int seconds)
    : m_thread([this, name = QFile::encodeName(path), seconds] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!m_done) {
            if (std::chrono::steady_clock::now() >= deadline) {
                m_fired = true;
                // Succeeds only while a reader is waiting; then repeat, in
                // case the reader opens it again.
                const int writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    })
{ }

FifoWatchdog::~FifoWatchdog()
{
    m_done = true;
    m_thread.join();
}

} // namespace SpecialFiles
