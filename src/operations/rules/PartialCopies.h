#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

// A copy is made under a hidden name in its destination folder and renamed
// into place only when it is complete, so no half copy ever carries a name
// the user would take for a finished one. The hidden name says which process
// makes it; an ended process's leftovers (after a crash or a kill) are
// removed at the next start.
namespace PartialCopies {

// ".<final name>.kestrelbox-partial-<pid>-<token>", the final name shortened
// (never the suffix) so the whole fits in maxNameBytes bytes of the file
// system's encoding.
QString partialName(const QString &finalName, qint64 pid, const QString &token, int maxNameBytes = 255);

// A partial name for this process, with a fresh random token.
QString newPartialName(const QString &finalName, int maxNameBytes = 255);

// The process that makes the partial copy of that name, or nothing when the
// name is not a partial copy's name.
std::optional<qint64> owner(const QString &name);

struct OwnerState {
    bool running = false;
    // When the running process started, in milliseconds since the epoch;
    // unknown: negative.
    qint64 startedMs = -1;
};
using OwnerProbe = std::function<OwnerState(qint64 pid)>;

// Whether process pid runs, and since when.
OwnerState probeProcess(qint64 pid);

// A partial copy last changed at changedMs is a leftover when its process has
// ended, or when the process of that number started after the copy was last
// changed (the number was reused). Within the clock's uncertainty it is kept.
bool isLeftover(qint64 changedMs, const OwnerState &owner);

// Removes the leftovers directly inside folder, links not followed; nothing
// else is touched. Returns how many were removed.
int removeLeftovers(const QString &folder, const OwnerProbe &probe = probeProcess);

// Copies go wherever the user chooses; recordFile lists, one absolute path a
// line, the folders where copies were begun, so that the next start knows
// where to look. Adds folder unless it is listed already; false when the
// record could not be written.
bool recordFolder(const QString &recordFile, const QString &folder);

// Removes the leftovers in every folder of the record and in alsoFolders,
// then keeps in the record only the folders that still hold partial copies
// (of processes that run). Returns how many were removed.
int removeRecordedLeftovers(
    const QString &recordFile, const QStringList &alsoFolders, const OwnerProbe &probe = probeProcess);

} // namespace PartialCopies
