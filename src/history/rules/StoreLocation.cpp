#include "history/rules/StoreLocation.h"

#include <QDir>

namespace StoreLocation {

QString historyFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/kestrelbox/history"));
}

} // namespace StoreLocation
