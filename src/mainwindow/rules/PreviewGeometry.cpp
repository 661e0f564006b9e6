#include "mainwindow/rules/PreviewGeometry.h"

#include <cmath>

namespace PreviewGeometry {

QRect previewRect(QSize canvas, QSize picture)
{
    if (canvas.isEmpty() || picture.isEmpty())
        return {};
    const qint64 cw = canvas.width(), ch = canvas.height();
    const qint64 pw = picture.width(), ph = picture.height();
    if (pw <= cw && ph <= ch)
        return QRect(int((cw - pw) / 2), int((ch - ph) / 2), int(pw), int(ph));

    // s = min(cw / pw, ch / ph), kept as an exact fraction so that the side
    // that limits comes out at exactly the canvas's size.
    if (cw * ph <= ch * pw) {
        const qint64 height = ph * cw / pw;
        return QRect(0, int((ch * pw - ph * cw) / (2 * pw)), int(cw), int(height));
    }
    const qint64 width = pw * ch / ph;
    return QRect(int((cw * ph - pw * ch) / (2 * ph)), 0, int(width), int(ch));
}

QSize decodeSizeFor(QSize canvas, QSize picture, qreal devicePixelRatio)
{
    if (picture.isEmpty() || canvas.isEmpty())
        return {};
    const qreal ratio = devicePixelRatio > 1.0 ? devicePixelRatio : 1.0;
    const QSize device(int(std::ceil(canvas.width() * ratio)), int(std::ceil(canvas.height() * ratio)));
    if (picture.width() <= device.width() && picture.height() <= device.height())
        return {};
    // A sliver of a picture still decodes to at least one pixel each way.
    return previewRect(device, picture).size().expandedTo(QSize(1, 1));
}

} // namespace PreviewGeometry
