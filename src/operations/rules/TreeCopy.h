#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// Copies a file or a whole folder tree the way "cp -R" does, made safe for a
// user's only copy of a design: symbolic links are copied as links and never
// read through, FIFOs are made anew and never opened, devices and sockets are
// skipped, nothing that exists is overwritten or merged into, permissions and
// modification times are kept, and a copy that fails or is cancelled is
// removed again, so no partial copy is ever left.
namespace TreeCopy {

struct Totals {
    qint64 files = 0; // everything but folders
    qint64 bytes = 0; // of regular files
};

struct Progress {
    Totals done;
    Totals total;
};

// Called before the copy starts, during it and when it ends; returning false
// cancels the copy. May be called from whatever thread runs the copy.
using ProgressCallback = std::function<bool(const Progress &)>;

struct Result {
    bool ok = false;
    bool cancelled = false;
    QString error; // for the user, when neither ok nor cancelled
    QStringList skipped; // paths (inside the source) of devices and sockets left out
};

// What a copy of source would copy, links not followed.
Totals measure(const QString &source);

// Copies source to destination, which must not exist yet (its folder must).
// A destination inside the source is refused.
Result copyItem(const QString &source, const QString &destination, const ProgressCallback &progress = {});

// Copies source into destinationFolder under its own name.
Result copyFileOrFolder(
    const QString &source, const QString &destinationFolder, const ProgressCallback &progress = {});

// Deletes a tree that this program has just made, links not followed.
bool removeTree(const QString &path);

} // namespace TreeCopy
