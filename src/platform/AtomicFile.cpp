#include "platform/AtomicFile.h"

#include <QSaveFile>

#include <sys/stat.h>

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error, int modeBits)
{
    QSaveFile file(path);
    // commit() of Qt 6.4 flushes without checking, so a buffered write that
    // fails there would still replace the file with what got through: the
    // flush is checked first, while the write can still be abandoned.
    const bool written = file.open(QIODevice::WriteOnly)
        && (modeBits < 0 || ::fchmod(file.handle(), mode_t(modeBits)) == 0)
        && file.write(bytes) == bytes.size() && file.flush() && file.commit();
    if (written)
        return true;
    if (error)
        *error = file.errorString();
    file.cancelWriting();
    return false;
}
