#include "CraftedPictures.h"

#include "Crc32.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <sys/resource.h>

namespace CraftedPictures {

QByteArray encoded(const QImage &image, const char *format, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

QImage noise(QSize size, QImage::Format format)
{
    QImage image(size, format);
    quint32 seed = 12345;
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (qsizetype x = 0; x < image.bytesPerLine(); ++x) {
            seed = seed * 1103515245u + 12345u;
            line[x] = uchar(seed >> 16);
        }
    }
    return image;
}

QByteArray pngDeclaring(QSize size, QImage::Format format)
{
    QByteArray png = encoded(noise({ 8, 8 }, format), "PNG");
    // Signature (8), then the IHDR chunk: length (4), "IHDR", width, height, ..., CRC.
    qToBigEndian(quint32(size.width()), png.data() + 16);
    qToBigEndian(quint32(size.height()), png.data() + 20);
    qToBigEndian(crc32Of(png.mid(12, 17)), png.data() + 29);
    return png;
}

QByteArray progressiveJpegDeclaring(QSize size, QImage::Format format)
{
    QByteArray jpeg = encoded(noise({ 16, 16 }, format), "JPEG", true);
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
    if (frame < 0)
        return {};
    qToBigEndian(quint16(size.height()), jpeg.data() + frame + 5);
    qToBigEndian(quint16(size.width()), jpeg.data() + frame + 7);
    return jpeg;
}

QByteArray gifWithScreen(quint16 side)
{
    QByteArray gif
        = QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c000000000100010000"
                              "0202440100"
                              "3b");
    qToLittleEndian(side, gif.data() + 6);
    qToLittleEndian(side, gif.data() + 8);
    return gif;
}

QByteArray bmpHeaderOnly(qint32 width, qint32 height)
{
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    qToLittleEndian(quint32(54 + qint64(width) * height * 3), bmp.data() + 2);
    qToLittleEndian(quint32(54), bmp.data() + 10);
    qToLittleEndian(quint32(40), bmp.data() + 14);
    qToLittleEndian(width, bmp.data() + 18);
    qToLittleEndian(height, bmp.data() + 22);
    qToLittleEndian(quint16(1), bmp.data() + 26);
    qToLittleEndian(quint16(24), bmp.data() + 28);
    return bmp;
}

QByteArray tgaHeaderOnly(quint16 width, quint16 height)
{
    QByteArray tga(18, '\0');
    tga[2] = 2; // uncompressed true colour
    qToLittleEndian(width, tga.data() + 12);
    qToLittleEndian(height, tga.data() + 14);
    tga[16] = 24;
    tga[17] = 0x20;
    return tga;
}

long peakKilobytes()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace CraftedPictures
