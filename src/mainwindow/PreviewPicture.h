#pragma once

#include "app/Globals.h"

#include <QSize>
#include <QString>

// A picture read for the preview. A picture larger than the preview is
// decoded at the size it will be shown at, which for JPEG means the decoder
// does the scaling; size is always the picture's own size, for the label.
struct PreviewPicture {
    Picture picture; // none when the file is not a picture
    QSize size;

    static PreviewPicture load(const QString &path, QSize canvas);
};
