#include "platform/Paths.h"

#include <QDir>
#include <QStandardPaths>

// The generic XDG locations follow XDG_CONFIG_HOME and XDG_DATA_HOME, read
// afresh on every call.
namespace Paths {

QString preferencesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/kestrelbox");
}

QString userDesignsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Sandvox");
}

QString applicationsFolder()
{
    return QDir::homePath() + QStringLiteral("/Applications");
}

} // namespace Paths
