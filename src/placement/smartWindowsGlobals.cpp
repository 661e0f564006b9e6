#include "placement/smartWindowsGlobals.h"

#include "platform/Paths.h"
#include "platform/rules/AtomicFile.h"
#include "platform/rules/RegularFile.h"

#include <QDir>

namespace smartWindowsGlobals {

void resetWindowSpecs()
{
    windowSpecs.clear();
}

QByteArray formatWindowSpecs(const QList<windowSpecsClass> &records)
{
    QByteArray text;
    for (const windowSpecsClass &record : records) {
        if (record.theName.isEmpty() || record.theName.startsWith(QLatin1Char(';')))
            continue;
        text += record.theName.toUtf8() + ';' + QByteArray::number(record.theLeft) + ';'
            + QByteArray::number(record.theTop) + ';' + QByteArray::number(record.theWidth) + ';'
            + QByteArray::number(record.theHeight) + '\n';
    }
    return text;
}

void saveWindowSpecs()
{
    const QString folder = Paths::preferencesFolder();
    if (!QDir().mkpath(folder))
        return;
    const QString path = folder + QStringLiteral("/Kestrelbox_WindowData");
    // A FIFO, socket or device at the name (or behind a link there) was put
    // there by someone on purpose: it is left alone, and nothing is written.
    const RegularFile::Kind existing = RegularFile::kindOf(path);
    if (existing != RegularFile::Kind::Regular && existing != RegularFile::Kind::Missing)
        return;
    writeFileAtomically(path, formatWindowSpecs(windowSpecs));
}

} // namespace smartWindowsGlobals
