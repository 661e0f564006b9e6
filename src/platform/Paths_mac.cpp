#include "platform/Paths.h"

#include <QDir>

namespace Paths {

QString preferencesFolder()
{
    return QDir::homePath() + QStringLiteral("/Library/Preferences");
}

QString userDesignsFolder()
{
    return QDir::homePath() + QStringLiteral("/Library/Application Support/Sandvox");
}

QString applicationsFolder()
{
    return QStringLiteral("/Applications");
}

} // namespace Paths
