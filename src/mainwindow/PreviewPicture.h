#pragma once

#include "designs/rules/PictureCheck.h"
#include "platform/Picture.h"

#include <QSize>
#include <QString>

// A picture read for the preview. A picture larger than the preview is
// decoded at the size it will be shown at, which for JPEG means the decoder
// does the scaling; size is always the picture's own size, for the label.
struct PreviewPicture {
    Picture picture; // none when the file is not a picture that can be shown
    QSize size;
    // Why there is no picture, for a file that is a picture by its header
    // (too large, damaged); empty otherwise.
    QString reason;
    PictureCheck::Verdict verdict = PictureCheck::Verdict::NotAPicture;

    // Decodes now, on the calling thread (any thread).
    static PreviewPicture load(const QString &path, QSize canvas);
    // Whether the picture was decoded smaller than it would be shown on a
    // canvas of this size, so a larger canvas calls for a new decode.
    bool needsRefit(QSize canvas) const;
};
