#pragma once

#include <QRect>
#include <QSize>

// Where the preview draws a picture: centred, at its natural size when it
// fits, otherwise shrunk to fit keeping its proportions; never enlarged.
// Sizes and offsets are truncated to whole pixels. An empty canvas or
// picture gives an empty rectangle.
namespace PreviewGeometry {

QRect previewRect(QSize canvas, QSize picture);

// The size to decode a picture at (QImageReader::setScaledSize), so a large
// picture is never decoded whole only to be shrunk. An invalid size means the
// natural size. devicePixelRatio scales up for high-density screens, never
// beyond the picture's own size.
QSize decodeSizeFor(QSize canvas, QSize picture, qreal devicePixelRatio = 1.0);

} // namespace PreviewGeometry
