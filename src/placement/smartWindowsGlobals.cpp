#include "placement/smartWindowsGlobals.h"

#include "platform/AtomicFile.h"
#include "platform/Paths.h"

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
    const QByteArray text = formatWindowSpecs(windowSpecs);
    writeFileAtomically(folder + QStringLiteral("/Kestrelbox_WindowData"), text);
}

} // namespace smartWindowsGlobals
