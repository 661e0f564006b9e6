#include "images/ImageReplacement.h"

#include "images/rules/BackupName.h"
#include "images/rules/ReplacementRules.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger than any picture a design holds; a bigger file is not read whole.
constexpr qint64 maxPictureBytes = qint64(512) * 1024 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("ImageReplacement", text);
}

bool isRegularFile(const QString &path)
{
    return !QFileInfo(path).isSymLink() && RegularFile::isRegular(path);
}

std::optional<QByteArray> readWhole(const QString &path, QString *error)
{
    const std::optional<QByteArray> bytes = RegularFile::readAll(path, error, maxPictureBytes);
    if (!bytes && error->isEmpty())
        *error = tr("the chosen file cannot be read");
    return bytes;
}

// A picture read from a regular file only: a FIFO named like a picture would
// block the reader.
QImage readPicture(const QString &path)
{
    const std::unique_ptr<QFile> file = RegularFile::open(path);
    if (!file)
        return {};
    QImageReader reader(file.get());
    return reader.read();
}

// The old picture under the backup name as well: a second link to the same
// file when the file system allows it (nothing is written), a copy otherwise.
// Neither ever replaces an existing file.
bool keepBackup(const QString &oldPath, const QString &backupPath, QString *error)
{
    if (::link(QFile::encodeName(oldPath).constData(), QFile::encodeName(backupPath).constData()) == 0)
        return true;
    if (errno == EEXIST) {
        *error = tr("a file named “%1” appeared meanwhile").arg(QFileInfo(backupPath).fileName());
        return false;
    }
    QFile old(oldPath);
    if (old.copy(backupPath))
        return true;
    *error = old.errorString();
    return false;
}

int modeBitsOf(const QString &path)
{
    struct stat status {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

} // namespace

namespace ImageReplacement {

std::optional<PictureFile> inspect(const QString &path)
{
    const std::unique_ptr<QFile> file = RegularFile::open(path);
    if (!file)
        return std::nullopt;
    QImageReader reader(file.get());
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return std::nullopt;
    return PictureFile { size, reader.format() };
}

Outcome replace(const QString &oldPath, const QString &newPath, Mode mode)
{
    Outcome outcome;
    const QFileInfo old(oldPath);
    if (!isRegularFile(oldPath)) {
        outcome.error = old.isSymLink()
            ? tr("“%1” is a link, not a picture of the design").arg(old.fileName())
            : tr("“%1” is not a file").arg(old.fileName());
        return outcome;
    }
    const std::optional<PictureFile> oldPicture = inspect(oldPath);

    QByteArray bytes;
    if (mode == Mode::AsItIs) {
        const std::optional<QByteArray> read = readWhole(newPath, &outcome.error);
        if (!read)
            return outcome;
        bytes = *read;
    } else {
        const QImage picture = readPicture(newPath);
        if (picture.isNull() || !oldPicture) {
            outcome.error = tr("the picture cannot be read");
            return outcome;
        }
        bytes = ReplacementRules::resizedPicture(
            picture, oldPicture->size, ReplacementRules::resizedFormat(oldPicture->format));
        if (bytes.isEmpty()) {
            outcome.error = tr("the resized picture cannot be made");
            return outcome;
        }
    }

    const QString folder = old.absolutePath();
    const QString backupName = BackupName::freeBackupName(folder, old.fileName());
    if (backupName.isEmpty()) {
        outcome.error = tr("there is no free name for the backup");
        return outcome;
    }
    const QString backupPath = folder + QLatin1Char('/') + backupName;
    if (!keepBackup(oldPath, backupPath, &outcome.error))
        return outcome;
    if (!writeFileAtomically(oldPath, bytes, &outcome.error, modeBitsOf(oldPath))) {
        // The old picture is still in place under its own name.
        QFile::remove(backupPath);
        return outcome;
    }
    outcome.replaced = true;
    outcome.backupPath = backupPath;
    return outcome;
}

} // namespace ImageReplacement
