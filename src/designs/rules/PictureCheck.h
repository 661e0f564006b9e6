#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// Whether a file is a picture the preview can show, decided from its header
// before anything is decoded. A design from the web may hold a picture whose
// header declares a size far beyond its bytes (a decompression bomb): decoders
// allocate for the declared size, so the size is checked first and such a
// picture is never decoded.
namespace PictureCheck {

// The most memory a picture's decoder may be expected to allocate, in bytes.
//
// The preview never shows more than a screenful (a 4K canvas is 33 MB at four
// bytes a pixel), and pictures are decoded scaled to it where the format
// allows. But most decoders allocate for the picture's full, declared size
// whatever the scaled size: PNG, GIF (its whole logical screen), BMP, TGA and
// TIFF decode whole, at four bytes a pixel when the result is scaled, and
// then scale; a progressive JPEG keeps a coefficient buffer of two bytes per
// sample for the whole picture (six bytes a pixel in colour) before any
// scaled output exists, which Qt's allocation limit never sees, as it checks
// only the scaled output; only a baseline JPEG is decoded straight at an
// eighth of its size. 128 MiB is Qt's own allocation limit for a decoded
// picture, so a picture allowed here is never refused by Qt afterwards; it
// lets through what a web design plausibly holds (a 32-megapixel PNG, a
// 22-megapixel progressive colour JPEG, a baseline JPEG from any camera),
// and a crafted header cannot make a decode take more.
constexpr qint64 decodeBudget = qint64(128) * 1024 * 1024;

// Pictures whose decoding is estimated to cost more than this are decoded
// away from the user interface, so the window keeps painting.
constexpr qint64 quickDecodeCost = qint64(8) * 1024 * 1024;

enum class Verdict {
    Picture, // within the budget: may be decoded
    NotAPicture, // no picture reader recognises it (or it is not a regular file)
    TooLarge, // a picture whose declared size is over the budget
    Damaged, // recognised, but its header or its data cannot be read
};

struct Header {
    Verdict verdict = Verdict::NotAPicture;
    QSize size; // the picture's own, declared size
    QByteArray format;
    qint64 decodeCost = 0; // estimated bytes the decoder allocates at full size
};

// Reads no more than the header. A picture found damaged by an earlier
// decode (and not changed since) is Damaged.
Header examine(const QString &path);
Header examine(QIODevice *device, const QString &nameForFormat);

// Estimated allocation of a decode of a picture of this format, size and
// pixel format (from the header); progressive tells a progressive JPEG.
qint64 decodeCost(const QByteArray &format, QSize size, QImage::Format pixels, bool progressive);

// Whether the JPEG whose first bytes these are is progressive (its frame
// header is SOF2, SOF6, SOF10 or SOF14).
bool isProgressiveJpeg(const QByteArray &firstBytes);

// Decodes the picture at path scaled to at most maxSize (an invalid maxSize
// decodes at full size), only when it is within the budget. On failure image
// is null, header tells why, and a picture whose data turned out damaged is
// remembered as such.
struct Decoded {
    Header header;
    QImage image;
};
Decoded decode(const QString &path, QSize maxSize);

// Records that the file as it is now does not decode; a change to the file
// (size, time or identity) forgets it. Safe from any thread.
void rememberDamaged(const QString &path);

// What the preview says instead of a picture, or empty for a picture.
QString reason(const Header &header);

} // namespace PictureCheck
