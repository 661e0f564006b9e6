#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QFile;

// Reading what a downloaded design holds. A design can carry a FIFO, a socket
// or a device under any name (or a link to one); opening a FIFO for reading
// blocks until a writer appears, so nothing is opened before it is known to be
// a regular file once links are followed.
namespace RegularFile {

enum class Kind {
    Regular,
    Folder,
    Special, // FIFO, socket, character or block device
    Missing,
};

// What path is after links are followed.
Kind kindOf(const QString &path);
Kind kindOf(const QByteArray &nativePath);

inline bool isRegular(const QString &path)
{
    return kindOf(path) == Kind::Regular;
}

// A short, human name for a kind that is not a regular file ("a named pipe",
// "a socket", "a device", ...), for rows and previews that say why nothing is
// shown.
QString describeSpecial(const QString &path);

// Opens path read-only if, once opened, it is a regular file. The open itself
// never blocks (O_NONBLOCK, cleared afterwards), and the check is made on the
// opened descriptor, so a name swapped for a FIFO in between is refused too.
// The QFile returned has no file name (it was opened from a descriptor).
// On failure error (when given) says why, in the system's words or as "not a
// regular file".
std::unique_ptr<QFile> open(const QString &path, QString *error = nullptr);
std::unique_ptr<QFile> open(const QByteArray &nativePath, QString *error = nullptr);

// The whole file, or nothing when it is not a regular file, cannot be read or
// is larger than maxBytes (when maxBytes is not negative).
std::optional<QByteArray> readAll(const QString &path, QString *error = nullptr, qint64 maxBytes = -1);

// The raw (file system) bytes for a path Qt holds as a QString.
QByteArray nativePath(const QString &path);

} // namespace RegularFile
