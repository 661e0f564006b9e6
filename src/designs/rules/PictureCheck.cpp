#include "designs/rules/PictureCheck.h"

#include "platform/rules/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace PictureCheck {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PictureCheck", text);
}

// A JPEG's frame header lies after its tables and any embedded metadata
// (EXIF thumbnails included), which rarely take more than this.
constexpr qint64 jpegScanLimit = 256 * 1024;

// Identifies the file as it is now, so a damaged verdict is forgotten when
// the file is replaced or rewritten.
struct Stamp {
    qint64 size = -1;
    qint64 modified = 0;
    quint64 inode = 0;

    bool operator==(const Stamp &) const = default;
};

Stamp stampOf(const QString &path)
{
    struct stat info {
    };
    if (::stat(RegularFile::nativePath(path).constData(), &info) != 0)
        return {};
    return { qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
        quint64(info.st_ino) };
}

QMutex damagedLock;
QHash<QString, Stamp> &damagedFiles()
{
    static QHash<QString, Stamp> files;
    return files;
}

bool knownDamaged(const QString &path)
{
    QMutexLocker locker(&damagedLock);
    const auto found = damagedFiles().constFind(path);
    return found != damagedFiles().constEnd() && *found == stampOf(path);
}

int bytesPerPixel(QImage::Format pixels)
{
    switch (pixels) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 1;
    case QImage::Format_Grayscale16:
        return 2;
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return 8;
    default:
        return 4; // what most decoders produce, and what an unknown format is assumed to need
    }
}

// The picture's format name from its file name, as a hint for formats
// without a signature (TGA); content decides when it disagrees.
QByteArray formatHint(const QString &name)
{
    return QFileInfo(name).suffix().toLower().toLatin1();
}

} // namespace

bool isProgressiveJpeg(const QByteArray &bytes)
{
    const auto byte = [&bytes](qsizetype at) {
        return quint8(bytes.at(at));
    };
    if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return false;
    qsizetype at = 2;
    while (at + 4 <= bytes.size()) {
        if (byte(at) != 0xFF)
            return false;
        const quint8 marker = byte(at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE)
            return true;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return false; // another frame type: baseline, extended or lossless
        if (marker == 0xDA || marker == 0xD9)
            return false;
        at += 2 + ((qsizetype(byte(at + 2)) << 8) | byte(at + 3));
    }
    return false;
}

qint64 decodeCost(const QByteArray &format, QSize size, QImage::Format pixels, bool progressive)
{
    const qint64 area = qint64(size.width()) * size.height();
    // Colour is taken as three samples; a CMYK JPEG's fourth is within the
    // budget's margin.
    const int samples = pixels == QImage::Format_Grayscale8 ? 1 : 3;
    if (format == "jpeg" || format == "jpg") {
        if (progressive)
            return area * samples * 2;
        // Decoded straight at (at least) an eighth of each side.
        return area / 64 * 4;
    }
    // Formats decoded whole are decoded into four bytes a pixel (at least)
    // when the result is to be scaled, whatever the picture's own depth.
    return area * std::max(4, bytesPerPixel(pixels));
}

Header examine(QIODevice *device, const QString &nameForFormat)
{
    Header header;
    const QByteArray firstBytes = device->peek(jpegScanLimit);
    const QByteArray hint = formatHint(nameForFormat);
    const bool namedAsPicture = !hint.isEmpty() && QImageReader::supportedImageFormats().contains(hint);
    // The content decides; the name is tried only when no reader recognises
    // the content (TGA has no signature).
    std::optional<QImageReader> reader(std::in_place, device);
    if (!reader->canRead() && namedAsPicture) {
        device->seek(0);
        reader.emplace(device, hint);
    }
    if (!reader->canRead()) {
        // A file named as a picture that no reader takes (a reader refuses a
        // header it finds implausible) is a damaged picture, not text.
        if (namedAsPicture) {
            header.verdict = Verdict::Damaged;
            header.format = hint;
        }
        return header;
    }
    header.format = reader->format();
    header.size = reader->size();
    // The GIF reader gives the first frame's size but allocates the whole
    // logical screen the header declares.
    if (header.format == "gif" && firstBytes.size() >= 10) {
        const auto half = [&firstBytes](int at) {
            return int(quint8(firstBytes.at(at))) | int(quint8(firstBytes.at(at + 1))) << 8;
        };
        header.size = header.size.expandedTo(QSize(half(6), half(8)));
    }
    if (!header.size.isValid() || header.size.isEmpty()) {
        header.verdict = Verdict::Damaged;
        return header;
    }
    header.decodeCost
        = decodeCost(header.format, header.size, reader->imageFormat(), isProgressiveJpeg(firstBytes));
    header.verdict = header.decodeCost > decodeBudget ? Verdict::TooLarge : Verdict::Picture;
    return header;
}

Header examine(const QString &path)
{
    const auto file = RegularFile::open(path);
    if (!file)
        return {};
    Header header = examine(file.get(), path);
    if (header.verdict == Verdict::Picture && knownDamaged(path))
        header.verdict = Verdict::Damaged;
    return header;
}

Decoded decode(const QString &path, QSize maxSize)
{
    Decoded decoded;
    const auto file = RegularFile::open(path);
    if (!file)
        return decoded;
    decoded.header = examine(file.get(), path);
    if (decoded.header.verdict != Verdict::Picture)
        return decoded;
    file->seek(0);
    QImageReader reader(file.get(), decoded.header.format);
    reader.setAutoTransform(true);
    const QSize full = decoded.header.size;
    if (maxSize.isValid() && (full.width() > maxSize.width() || full.height() > maxSize.height()))
        reader.setScaledSize(full.scaled(maxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    decoded.image = reader.read();
    if (decoded.image.isNull()) {
        decoded.header.verdict = Verdict::Damaged;
        rememberDamaged(path);
    }
    return decoded;
}

void rememberDamaged(const QString &path)
{
    const Stamp stamp = stampOf(path);
    QMutexLocker locker(&damagedLock);
    damagedFiles().insert(path, stamp);
}

QString reason(const Header &header)
{
    switch (header.verdict) {
    case Verdict::Picture:
        return {};
    case Verdict::TooLarge:
        return tr("This picture is too large to preview (%1 × %2).")
            .arg(header.size.width())
            .arg(header.size.height());
    case Verdict::NotAPicture:
    case Verdict::Damaged:
        break;
    }
    return tr("This picture is damaged or in a format Kestrelbox can't read.");
}

} // namespace PictureCheck
