#include "mainwindow/PreviewPicture.h"

#include "mainwindow/PreviewGeometry.h"

#include <QImageReader>

PreviewPicture PreviewPicture::load(const QString &path, QSize canvas)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return {};
    const QSize size = reader.size();
    const QSize decodeSize = PreviewGeometry::decodeSizeFor(canvas, size);
    if (decodeSize.isValid() && size.isValid())
        reader.setScaledSize(decodeSize);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return { std::make_shared<const QImage>(std::move(image)), size.isValid() ? size : image.size() };
}
