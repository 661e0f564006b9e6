#include "textview/FileIdentity.h"

#include "platform/rules/RegularFile.h"

#include <QCryptographicHash>
#include <QFile>

#include <chrono>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace {

// File systems with coarse timestamps (FAT: two seconds) still tell a fresh
// write from an old one at this distance.
constexpr qint64 recentNs = 3'000'000'000;

// The hash only detects changes; it guards against nothing deliberate.
constexpr auto hashAlgorithm = QCryptographicHash::Sha1;

} // namespace

FileIdentity FileIdentity::of(const QString &path)
{
    FileIdentity identity;
    const QByteArray native = QFile::encodeName(path);
    struct stat status {
    };
    if (native.isEmpty() || ::stat(native.constData(), &status) != 0)
        return identity;

    // std::filesystem gives the modification time to the nanosecond on every
    // system, where the field names of struct stat differ.
    std::error_code error;
    const auto modified
        = std::filesystem::last_write_time(std::filesystem::path(native.toStdString()), error);
    if (error)
        return identity;
    const auto now = std::filesystem::file_time_type::clock::now();

    identity.exists = true;
    identity.size = static_cast<qint64>(status.st_size);
    identity.inode = static_cast<quint64>(status.st_ino);
    identity.device = static_cast<quint64>(status.st_dev);
    identity.modifiedNs
        = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    const qint64 age = std::chrono::duration_cast<std::chrono::nanoseconds>(now - modified).count();
    identity.recentWhenRecorded = age < recentNs;
    return identity;
}

QByteArray FileIdentity::hashOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, hashAlgorithm);
}

QByteArray FileIdentity::hashOfFile(const QString &path)
{
    const auto file = RegularFile::open(path);
    if (!file)
        return {};
    QCryptographicHash hash(hashAlgorithm);
    if (!hash.addData(file.get()))
        return {};
    return hash.result();
}

bool FileIdentity::sameStamp(const FileIdentity &other) const
{
    return exists == other.exists && size == other.size && modifiedNs == other.modifiedNs
        && inode == other.inode && device == other.device;
}
