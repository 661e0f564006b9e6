#include "platform/DisplayCheck.h"

QString noDisplayReason(const QStringList &platformMessages)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return QStringLiteral("no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
                              "start it from a desktop session, or under xvfb-run");
    // The X platform says "could not connect to display :1", which is the point.
    for (const QString &message : platformMessages) {
        if (message.contains(QLatin1String("display"), Qt::CaseInsensitive)
            && !message.contains(QLatin1String("platform plugin"), Qt::CaseInsensitive))
            return message.trimmed();
    }
    return QStringLiteral("no display could be reached (DISPLAY=%1, WAYLAND_DISPLAY=%2)")
        .arg(qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("WAYLAND_DISPLAY"));
}
