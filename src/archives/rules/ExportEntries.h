#pragma once

#include <QByteArray>
#include <QList>

// What an exported design holds, and in which order.
namespace ExportEntries {

// Whether an item of the design is this program's own and stays out of an
// export: a copy still being made (".<name>.kestrelbox-partial-…") or any
// other ".kestrelbox" file the program keeps.
bool isProgramFile(const QByteArray &name);

// Sorts relative paths into the archive's order: byte by byte, so that the
// same design always gives the same archive and a folder comes before
// everything it holds.
void sortForArchive(QList<QByteArray> &paths);

} // namespace ExportEntries
