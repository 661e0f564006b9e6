#include "images/rules/ReplacementRules.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ReplacementRules", text);
}

bool holdsTransparency(const QByteArray &format)
{
    return format != "jpeg" && format != "jpg" && format != "bmp" && format != "ppm" && format != "pbm"
        && format != "pgm";
}

} // namespace

namespace ReplacementRules {

bool needsSizeQuestion(const QSize &oldSize, const QSize &newSize)
{
    return oldSize != newSize;
}

SizeQuestion sizeQuestion(const QSize &oldSize, const QSize &newSize)
{
    return {
        tr("The dimensions of the image you have selected do not match those of the image you are replacing. "
           " "
           "Do you wish to resize the replacement image to match the dimensions of image it is replacing?"),
        tr("Image being replaced = %1 x %2.\nSelected replacement image = %3 x %4.")
            .arg(oldSize.width())
            .arg(oldSize.height())
            .arg(newSize.width())
            .arg(newSize.height()),
        tr("Resize"),
        tr("Don't Resize"),
        tr("Cancel"),
    };
}

QByteArray resizedFormat(const QByteArray &oldFormat)
{
    const QByteArray format = oldFormat.toLower();
    if (!format.isEmpty() && QImageWriter::supportedImageFormats().contains(format))
        return format == "jpg" ? QByteArray("jpeg") : format;
    return QByteArray("jpeg");
}

qint64 resizeCost(qint64 decodeCost, const QSize &from, const QSize &to)
{
    const auto area = [](const QSize &size) {
        return qint64(std::max(size.width(), 0)) * std::max(size.height(), 0);
    };
    constexpr qint64 bytesPerPixel = 4;
    const qint64 decoded = std::min(area(from), 4 * area(to)) * bytesPerPixel;
    return std::max(decodeCost, decoded) + 2 * area(to) * bytesPerPixel;
}

QByteArray resizedPicture(const QImage &picture, const QSize &size, const QByteArray &format)
{
    if (picture.isNull() || size.isEmpty())
        return {};
    QImage scaled = picture.convertToFormat(QImage::Format_ARGB32)
                        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!holdsTransparency(format) && scaled.hasAlphaChannel()) {
        QImage flat(size, QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, scaled);
        painter.end();
        scaled = flat;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "jpeg")
        writer.setQuality(92);
    if (!writer.write(scaled))
        return {};
    return bytes;
}

} // namespace ReplacementRules
