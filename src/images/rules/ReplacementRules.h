#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The decisions of replacing a picture, apart from any window or file work.
namespace ReplacementRules {

// Whether the sizes differ, so the user is asked whether to resize.
bool needsSizeQuestion(const QSize &oldSize, const QSize &newSize);

struct SizeQuestion {
    QString message;
    QString explanation;
    QString resize; // the default button
    QString dontResize; // the cancel button: Escape replaces without resizing
    QString cancel; // the alternate button: nothing happens
};
SizeQuestion sizeQuestion(const QSize &oldSize, const QSize &newSize);

// The format a resized picture is written in: the old picture's own format
// (as its content says, whatever its name) where Qt can write it, otherwise
// JPEG.
QByteArray resizedFormat(const QByteArray &oldFormat);

// The memory a resize is expected to take: decoding the picture (whose own
// size is from and whose decoder, by its header, allocates decodeCost at
// full size) scaled to the size to, and making the result. A decoder that
// scales while it decodes (JPEG) gives a picture under twice the wanted
// size each way; one that cannot, a picture of the full size, which
// decodeCost already counts. The result is held twice while it is made.
qint64 resizeCost(qint64 decodeCost, const QSize &from, const QSize &to);

// The new picture stretched to size with smooth filtering, encoded in
// format. Transparency is kept where the format holds it; a picture written
// as JPEG is laid on white first. Empty when encoding fails.
QByteArray resizedPicture(const QImage &picture, const QSize &size, const QByteArray &format);

} // namespace ReplacementRules
