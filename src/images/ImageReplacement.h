#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

// The file work of replacing a picture inside a design. The old picture is
// kept under a free backup name and the new one is written under the old
// picture's own name in one atomic step; if any step fails the steps before
// it are undone, so the folder ends as it was. The chosen file is only ever
// read.
namespace ImageReplacement {

struct PictureFile {
    QSize size;
    QByteArray format; // as the content says ("png", "jpeg", ...)
};

// A regular file that Qt reads as a picture, judged from its header only;
// nothing for anything else (folders, FIFOs, other files).
std::optional<PictureFile> inspect(const QString &path);

enum class Mode {
    AsItIs, // the new file's bytes, unchanged
    Resized, // the new picture stretched to the old one's size
};

struct Outcome {
    bool replaced = false;
    QString backupPath; // where the old picture now is
    QString error; // why nothing changed
};

Outcome replace(const QString &oldPath, const QString &newPath, Mode mode);

} // namespace ImageReplacement
