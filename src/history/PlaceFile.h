#pragma once

#include <QByteArray>
#include <QString>

// Puts a file of a design back as it was, by the file system's bytes of its
// path (a name that is not valid text included): the content goes to a new
// file beside it that is renamed over the old one when complete, so the file
// is always whole, old or new. A link is made as a link. Missing folders
// above it are made. A regular file keeps its permissions, less or plus the
// executable bits the version had.
namespace PlaceFile {

bool place(const QByteArray &path, const QByteArray &bytes, bool isLink, bool isExecutable, QString *error);

} // namespace PlaceFile
