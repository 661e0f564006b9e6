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
// removed again, so no partial copy is ever left. The copy is made under a
// hidden name beside its destination and renamed into place when complete.
// Folders are walked without recursion, one level's entry names kept at a
// time.
namespace TreeCopy {

// The deepest nesting of folders below the copied item that a copy takes.
// Real designs nest a handful of levels; a tree past this is refused before
// anything is made. Each level holds two descriptors while it is copied, so
// the limit keeps a copy well inside the usual limit of 1,024 open files, and
// far below the ~2,000 levels past which no path can name the deepest item.
constexpr int maximumDepth = 256;

struct Totals {
    qint64 files = 0; // everything but folders
    qint64 bytes = 0; // of regular files
    int depth = 0; // of the deepest folder below the item, counted up to maximumDepth + 1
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

// Called with the complete copy under its hidden name, just before it is
// renamed into place: the place to adjust it, so that it never appears under
// its final name unfinished. Runs on the thread that runs the copy.
using BeforeRename = std::function<void(const QString &partialPath)>;

// What a copy of source would copy, links not followed.
Totals measure(const QString &source);

// Copies source to destination, which must not exist yet (its folder must).
// A destination inside the source, and a tree nested deeper than
// maximumDepth, are refused. Should destination be taken by the time the copy
// is complete, the copy is removed and the result says so: nothing is ever
// replaced.
Result copyItem(const QString &source, const QString &destination, const ProgressCallback &progress = {},
    const BeforeRename &beforeRename = {});

// Copies source into destinationFolder under its own name.
Result copyFileOrFolder(
    const QString &source, const QString &destinationFolder, const ProgressCallback &progress = {});

// Deletes a tree that this program has just made, links not followed.
bool removeTree(const QString &path);

} // namespace TreeCopy
