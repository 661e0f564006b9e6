#include "platform/DisplayCheck.h"

#include <QFileInfo>

namespace {

QString environment(const char *name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// A local X display (":1" or ":1.0") listens on a socket in /tmp/.X11-unix;
// when that socket is missing, no server answers.
bool localXServerMissing(const QString &display)
{
    if (!display.startsWith(QLatin1Char(':')))
        return false;
    const QString number = display.mid(1).section(QLatin1Char('.'), 0, 0);
    bool isNumber = false;
    number.toInt(&isNumber);
    if (!isNumber)
        return false;
    return !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X") + number);
}

} // namespace

QString missingDisplayReason()
{
    const QString platform = environment("QT_QPA_PLATFORM").section(QLatin1Char(':'), 0, 0);
    const QString display = environment("DISPLAY");
    const QString wayland = environment("WAYLAND_DISPLAY");
    const bool wantsX = platform.isEmpty() || platform == QLatin1String("xcb");
    const bool wantsWayland = platform.isEmpty() || platform.startsWith(QLatin1String("wayland"));
    if (!wantsX && !wantsWayland)
        return {}; // offscreen, vnc and the like need no display
    if (wantsWayland && !wayland.isEmpty())
        return {};
    if (wantsX && !display.isEmpty()) {
        if (localXServerMissing(display))
            return QStringLiteral("no X server is running on display %1").arg(display);
        return {};
    }
    return QStringLiteral("no display found (DISPLAY and WAYLAND_DISPLAY are not set); "
                          "start it from a desktop session, or under xvfb-run");
}
