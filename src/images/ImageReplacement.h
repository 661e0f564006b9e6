#pragma once

#include "platform/Dialogs.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>

class DesignHistory;

// The file work of replacing a picture inside a design. The old picture is
// kept under a free backup name and the new one is written under the old
// picture's own name in one atomic step; if any step fails the steps before
// it are undone, so the folder ends as it was. The chosen file is only ever
// read, in pieces when it is copied as it is, and decoded for a resize only
// within the preview's decoding budget.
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
    bool cancelled = false; // stopped by the user: nothing changed, nothing to say
    QString backupPath; // where the old picture now is
    QString error; // why nothing changed
};

// Does the work on the calling thread, whichever it is, as one command of
// history. report, when given, hears how far the work has got, and stops it
// by answering false.
Outcome replace(DesignHistory &history, const QString &oldPath, const QString &newPath, Mode mode,
    const ProgressReport &report = {});

// The same work, run away from the window's thread by the dialog interface,
// which shows its progress when it takes long.
Outcome replaceWithProgress(
    DesignHistory &history, const QString &oldPath, const QString &newPath, Mode mode);

} // namespace ImageReplacement
