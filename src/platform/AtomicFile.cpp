#include "platform/AtomicFile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// QSaveFile sometimes has nothing better to say than "Unknown error" (a failed
// commit, a temporary file it could not make); the system's own reason, taken
// right after the step that failed, is what the user needs to read.
QString reasonFor(const QSaveFile &file, int systemError)
{
    const QString said = file.errorString();
    if (systemError != 0 && (said.isEmpty() || said == QLatin1String("Unknown error")))
        return QString::fromLocal8Bit(std::strerror(systemError));
    return said.isEmpty() ? QString::fromLocal8Bit(std::strerror(EIO)) : said;
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error, int modeBits)
{
    QSaveFile file(path);
    int systemError = 0;
    const auto step = [&systemError](bool done) {
        if (!done && systemError == 0)
            systemError = errno;
        return done;
    };
    errno = 0;
    // commit() of Qt 6.4 flushes without checking, so a buffered write that
    // fails there would still replace the file with what got through: the
    // flush is checked first, while the write can still be abandoned.
    const bool written = step(file.open(QIODevice::WriteOnly))
        && step(modeBits < 0 || ::fchmod(file.handle(), mode_t(modeBits)) == 0)
        && step(file.write(bytes) == bytes.size()) && step(file.flush()) && step(file.commit());
    if (written)
        return true;
    if (error)
        *error = reasonFor(file, systemError);
    file.cancelWriting();
    return false;
}
