#include "images/ImageReplacement.h"

#include "designs/rules/PictureCheck.h"
#include "history/ChangeScope.h"
#include "images/rules/BackupName.h"
#include "images/rules/ReplacementRules.h"
#include "platform/rules/AtomicFile.h"
#include "platform/rules/RegularFile.h"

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

QString tr(const char *text)
{
    return QCoreApplication::translate("ImageReplacement", text);
}

bool isRegularFile(const QString &path)
{
    return !QFileInfo(path).isSymLink() && RegularFile::isRegular(path);
}

QString sizeText(const QSize &size)
{
    return QCoreApplication::translate("ImageReplacement", "%1 × %2").arg(size.width()).arg(size.height());
}

// The new picture stretched to the old one's size and encoded, or nothing
// with the reason. A picture from a downloaded design may declare a size far
// beyond its bytes, and decoders allocate for the declared size: what a
// resize would allocate is judged from the headers first, against the
// preview's budget, and nothing over it is decoded. The picture is decoded
// straight to the size wanted, which a JPEG decoder does while decoding.
std::optional<QByteArray> resized(
    const QString &newPath, const ImageReplacement::PictureFile &old, QString *error)
{
    const std::unique_ptr<QFile> file = RegularFile::open(newPath);
    if (!file) {
        *error = QCoreApplication::translate("ImageReplacement", "the picture cannot be read");
        return std::nullopt;
    }
    const PictureCheck::Header header = PictureCheck::examine(file.get(), newPath);
    if (header.verdict == PictureCheck::Verdict::TooLarge) {
        *error = QCoreApplication::translate(
            "ImageReplacement", "the chosen picture is too large to resize (%1)")
                     .arg(sizeText(header.size));
        return std::nullopt;
    }
    if (header.verdict != PictureCheck::Verdict::Picture) {
        *error = QCoreApplication::translate("ImageReplacement", "the picture cannot be read");
        return std::nullopt;
    }
    if (ReplacementRules::resizeCost(header.decodeCost, header.size, old.size) > PictureCheck::decodeBudget) {
        *error
            = QCoreApplication::translate("ImageReplacement", "a picture of %1 is too large to resize to %2")
                  .arg(sizeText(header.size), sizeText(old.size));
        return std::nullopt;
    }
    file->seek(0);
    QImageReader reader(file.get(), header.format);
    reader.setQuality(100); // smooth scaling where the decoder scales
    reader.setScaledSize(old.size);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        *error = QCoreApplication::translate("ImageReplacement", "the picture cannot be read");
        return std::nullopt;
    }
    QByteArray bytes
        = ReplacementRules::resizedPicture(picture, old.size, ReplacementRules::resizedFormat(old.format));
    if (bytes.isEmpty()) {
        *error = QCoreApplication::translate("ImageReplacement", "the resized picture cannot be made");
        return std::nullopt;
    }
    return bytes;
}

// The old picture under the backup name as well: a second link to the same
// file when the file system allows it (nothing is written), a copy otherwise.
// Neither ever replaces an existing file.
bool keepBackup(const QString &oldPath, const QString &backupPath, QString *error)
{
    if (::link(QFile::encodeName(oldPath).constData(), QFile::encodeName(backupPath).constData()) == 0)
        return true;
    if (errno == EEXIST) {
        *error = QCoreApplication::translate("ImageReplacement", "a file named “%1” appeared meanwhile")
                     .arg(QFileInfo(backupPath).fileName());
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

Outcome replace(DesignHistory &history, const QString &oldPath, const QString &newPath, Mode mode,
    const ProgressReport &report)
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

    // What is written: the chosen file itself, read as it is copied, or the
    // resized picture, made before anything changes.
    std::unique_ptr<QFile> source;
    QByteArray bytes;
    if (mode == Mode::AsItIs) {
        source = RegularFile::open(newPath, &outcome.error);
        if (!source) {
            if (outcome.error.isEmpty())
                outcome.error = tr("the chosen file cannot be read");
            return outcome;
        }
    } else {
        if (!oldPicture) {
            outcome.error = tr("the picture cannot be read");
            return outcome;
        }
        const std::optional<QByteArray> made = resized(newPath, *oldPicture, &outcome.error);
        if (!made)
            return outcome;
        bytes = *made;
    }

    const QString folder = old.absolutePath();
    const QString backupName = BackupName::freeBackupName(folder, old.fileName());
    if (backupName.isEmpty()) {
        outcome.error = tr("there is no free name for the backup");
        return outcome;
    }
    const QString backupPath = folder + QLatin1Char('/') + backupName;
    ChangeScope scope(history, tr("Replace"));
    scope.keep(oldPath);
    if (!keepBackup(oldPath, backupPath, &outcome.error))
        return outcome;
    const qint64 total = source ? source->size() : bytes.size();
    const auto keepGoing = [&](qint64 written) {
        return !report || report(0, 1, written, total);
    };
    const bool written = source
        ? copyFileAtomically(oldPath, *source, &outcome.error, modeBitsOf(oldPath), keepGoing)
        : writeFileAtomically(oldPath, bytes, &outcome.error, modeBitsOf(oldPath));
    if (!written) {
        // The old picture is still in place under its own name.
        QFile::remove(backupPath);
        outcome.cancelled = outcome.error.isEmpty();
        return outcome;
    }
    if (report)
        report(1, 1, total, total);
    outcome.replaced = true;
    outcome.backupPath = backupPath;
    scope.commit(oldPath, oldPath, { backupPath });
    return outcome;
}

Outcome replaceWithProgress(DesignHistory &history, const QString &oldPath, const QString &newPath, Mode mode)
{
    Outcome outcome;
    ProgressRequest request;
    request.title = tr("Replace Image");
    request.label = tr("Replacing “%1”…").arg(QFileInfo(oldPath).fileName());
    dialogs().runWithProgress(request,
        [&](const ProgressReport &report) { outcome = replace(history, oldPath, newPath, mode, report); });
    return outcome;
}

} // namespace ImageReplacement
