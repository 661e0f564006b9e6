#pragma once

#include "history/rules/DesignMap.h"

#include <QByteArray>
#include <QString>

// The list of the store's designs as the store keeps it: in the file
// "designs" of the store's folder, and, for each history, a note in its
// repository of the design it holds, from which a damaged list is rebuilt.
namespace StoreMap {

QString mapFile(const QString &folder);
QString repositoryFolder(const QString &folder, const QByteArray &id);
// Where a damaged list is kept once it has been rebuilt.
QString damagedFile(const QString &folder);

// The list of the store in folder, for a change. When its file is damaged
// (lines that mean nothing), the histories its notes tell are put back,
// the damaged file is kept as damagedFile, the rebuilt list is saved and
// rebuilt is set.
DesignMap openForChange(const QString &folder, bool *rebuilt);

// Notes, in the repository of entry, the design it holds (written only when
// it changed).
void note(const QString &folder, const DesignMap::Entry &entry);

} // namespace StoreMap
