#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Replaces a file's content whole or not at all: the bytes go to a temporary
// file beside it that is renamed over the old one only when every byte was
// written. On failure the old file is untouched, no temporary file remains
// and error (when given) says why. modeBits, when not negative, become the new
// file's permission bits.
bool writeFileAtomically(
    const QString &path, const QByteArray &bytes, QString *error = nullptr, int modeBits = -1);

// As writeFileAtomically, with the bytes source gives from where it stands to
// its end, copied in pieces so that a large file never sits in memory whole.
// After each piece keepGoing (when given) hears how many bytes are written;
// when it answers false the copy is abandoned as a failure would be, with an
// empty error.
bool copyFileAtomically(const QString &path, QIODevice &source, QString *error = nullptr, int modeBits = -1,
    const std::function<bool(qint64 written)> &keepGoing = {});

// Makes a new file at path holding bytes, whole or not at all, and never
// replaces an item already there (error then says it exists). The bytes go
// to a temporary file beside it that is linked to path when complete.
bool writeNewFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
