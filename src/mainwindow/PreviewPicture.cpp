#include "mainwindow/PreviewPicture.h"

#include "mainwindow/rules/PreviewGeometry.h"

PreviewPicture PreviewPicture::load(const QString &path, QSize canvas)
{
    // A picture is decoded no larger than the canvas; one that fits is
    // decoded at its own size.
    const QSize limit = canvas.isEmpty() ? QSize() : canvas;
    PictureCheck::Decoded decoded = PictureCheck::decode(path, limit);
    PreviewPicture result;
    result.verdict = decoded.header.verdict;
    result.size = decoded.header.size;
    if (decoded.header.verdict != PictureCheck::Verdict::NotAPicture)
        result.reason = PictureCheck::reason(decoded.header);
    if (!decoded.image.isNull())
        result.picture = std::make_shared<const QImage>(std::move(decoded.image));
    return result;
}

bool PreviewPicture::needsRefit(QSize canvas) const
{
    if (!picture || picture->isNull() || !size.isValid())
        return false;
    const QSize wanted = PreviewGeometry::previewRect(canvas, size).size();
    // A pixel of rounding between the decoder's scaling and the canvas's is no reason to decode again.
    return wanted.width() > picture->width() + 1 || wanted.height() > picture->height() + 1;
}
