#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;

// Files of a folder (a design) reached and written without ever leaving it,
// even while another program swaps a name for a link between a check and
// the act: every step goes from a descriptor of the folder, never again by
// the whole path. Links are followed only while they stay beneath the folder
// (where the system cannot tell, none is followed at all). Paths are the file
// system's bytes; relative is inside root, without "..".
namespace BeneathFile {

// Opens relative read-only when, once opened, it is a regular file beneath
// root. Never blocks on a FIFO. The QFile returned has no file name.
std::unique_ptr<QFile> openRegular(
    const QByteArray &root, const QByteArray &relative, QString *error = nullptr);

// Replaces the regular file relative beneath root with bytes, whole or not
// at all: a temporary file made in the same folder (never following a link)
// is renamed over it there, with the old file's permission bits. Refused,
// with nothing written, when the name is no longer a regular file (a link,
// say) by the time the folder is opened.
bool replace(
    const QByteArray &root, const QByteArray &relative, const QByteArray &bytes, QString *error = nullptr);

} // namespace BeneathFile
