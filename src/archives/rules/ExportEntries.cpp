#include "archives/rules/ExportEntries.h"

#include "operations/rules/PartialCopies.h"

#include <QString>

#include <algorithm>

namespace ExportEntries {

bool isProgramFile(const QByteArray &name)
{
    return name.startsWith(".kestrelbox") || PartialCopies::owner(QString::fromUtf8(name)).has_value();
}

void sortForArchive(QList<QByteArray> &paths)
{
    // Compared as components, so "a/b" comes right after "a" and before "a-b":
    // a folder's items follow it at once.
    std::sort(paths.begin(), paths.end(), [](const QByteArray &left, const QByteArray &right) {
        const QList<QByteArray> l = left.split('/'), r = right.split('/');
        return std::lexicographical_compare(l.begin(), l.end(), r.begin(), r.end());
    });
}

} // namespace ExportEntries
