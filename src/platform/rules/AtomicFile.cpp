#include "platform/rules/AtomicFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// QSaveFile sometimes has nothing better to say than "Unknown error" (a failed
// commit, a temporary file it could not make); the system's own reason, taken
// right after the step that failed, is what the user needs to read.
QString reasonFor(const QSaveFile &file, int systemError)
{
    const QString said = file.errorString();
    // untranslated: QSaveFile's own words, compared, never shown
    if (systemError != 0 && (said.isEmpty() || said == QLatin1String("Unknown error")))
        return QString::fromLocal8Bit(std::strerror(systemError));
    return said.isEmpty() ? QString::fromLocal8Bit(std::strerror(EIO)) : said;
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error, int modeBits)
{
    QBuffer source;
    source.setData(bytes);
    source.open(QIODevice::ReadOnly);
    return copyFileAtomically(path, source, error, modeBits);
}

bool copyFileAtomically(const QString &path, QIODevice &source, QString *error, int modeBits,
    const std::function<bool(qint64 written)> &keepGoing)
{
    QSaveFile file(path);
    int systemError = 0;
    QString readError;
    bool abandoned = false;
    const auto step = [&systemError](bool done) {
        if (!done && systemError == 0)
            systemError = errno;
        return done;
    };
    const auto copyAll = [&] {
        // Pieces of at most a mebibyte: a small file is copied in one.
        constexpr qint64 largest = qint64(1) << 20;
        const qint64 left = source.isSequential() ? largest : source.size() - source.pos();
        QByteArray piece(qsizetype(std::clamp<qint64>(left, 4096, largest)), Qt::Uninitialized);
        qint64 written = 0;
        while (true) {
            errno = 0;
            const qint64 got = source.read(piece.data(), piece.size());
            if (got < 0) {
                readError = source.errorString();
                return false;
            }
            if (got == 0)
                return true;
            if (!step(file.write(piece.constData(), got) == got))
                return false;
            written += got;
            if (keepGoing && !keepGoing(written)) {
                abandoned = true;
                return false;
            }
        }
    };
    errno = 0;
    // commit() of Qt 6.4 flushes without checking, so a buffered write that
    // fails there would still replace the file with what got through: the
    // flush is checked first, while the write can still be abandoned.
    const bool written = step(file.open(QIODevice::WriteOnly))
        && step(modeBits < 0 || ::fchmod(file.handle(), mode_t(modeBits)) == 0) && copyAll()
        && step(file.flush()) && step(file.commit());
    if (written)
        return true;
    if (error)
        *error = abandoned ? QString() : !readError.isEmpty() ? readError : reasonFor(file, systemError);
    file.cancelWriting();
    return false;
}

bool writeNewFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary = QFile::encodeName(QFileInfo(path).absolutePath()) + "/.kestrelbox-new-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // A new file gets the permissions any new file gets, not the temporary's.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool done = ::fchmod(fd, 0666 & ~mask) == 0;
    for (qsizetype written = 0; done && written < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        done = n > 0;
        written += n > 0 ? n : 0;
    }
    done = done && ::fsync(fd) == 0;
    done = ::close(fd) == 0 && done;
    // link() never replaces: an item that appeared at path meanwhile stays.
    done = done && ::link(temporary.constData(), target.constData()) == 0;
    const int reason = errno;
    ::unlink(temporary.constData());
    if (!done && error)
        *error = QString::fromLocal8Bit(std::strerror(reason ? reason : EIO));
    return done;
}
