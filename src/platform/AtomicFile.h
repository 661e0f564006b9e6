#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file's content whole or not at all: the bytes go to a temporary
// file beside it that is renamed over the old one only when every byte was
// written. On failure the old file is untouched, no temporary file remains
// and error (when given) says why. modeBits, when not negative, become the new
// file's permission bits.
bool writeFileAtomically(
    const QString &path, const QByteArray &bytes, QString *error = nullptr, int modeBits = -1);

// Makes a new file at path holding bytes, whole or not at all, and never
// replaces an item already there (error then says it exists). The bytes go
// to a temporary file beside it that is linked to path when complete.
bool writeNewFile(const QString &path, const QByteArray &bytes, QString *error = nullptr);
