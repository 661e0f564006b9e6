#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Pictures made to attack a decoder, as a design downloaded from anywhere may
// hold them: small files whose headers declare sizes far beyond their bytes
// (decompression bombs). Also what a test needs to see that none was decoded.
namespace CraftedPictures {

// The picture encoded in format ("PNG", "JPEG", ...).
QByteArray encoded(const QImage &image, const char *format, bool progressive = false);

// A picture of random-looking pixels, the same on every run.
QImage noise(QSize size, QImage::Format format);

// A PNG whose header declares size, with nothing behind it but a small picture's data.
QByteArray pngDeclaring(QSize size, QImage::Format format);

// A progressive JPEG of a few hundred bytes whose frame header declares size.
QByteArray progressiveJpegDeclaring(QSize size, QImage::Format format);

// A one-pixel GIF whose logical screen is side × side.
QByteArray gifWithScreen(quint16 side);

// The 54-byte header of a 24-bit BMP, with no pixels behind it.
QByteArray bmpHeaderOnly(qint32 width, qint32 height);

// The 18-byte header of an uncompressed TGA, with no pixels behind it.
QByteArray tgaHeaderOnly(quint16 width, quint16 height);

// The peak resident memory of this process so far, in kilobytes.
long peakKilobytes();

} // namespace CraftedPictures
