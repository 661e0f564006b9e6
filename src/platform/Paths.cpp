#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

QString besideProgram(const char *relativePath)
{
    return QDir::cleanPath(
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromUtf8(relativePath));
}

} // namespace

namespace Paths {

QString copyRecordFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/kestrelbox/copies-begun");
}

QString homeFolder()
{
    return QDir::homePath();
}

QString scriptsFolder()
{
    return besideProgram(KESTRELBOX_BIN_TO_SCRIPTS);
}

QString resourcesFolder()
{
    return besideProgram(KESTRELBOX_BIN_TO_DATA);
}

QString resource(const QString &fileName)
{
    return resourcesFolder() + QLatin1Char('/') + fileName;
}

} // namespace Paths
