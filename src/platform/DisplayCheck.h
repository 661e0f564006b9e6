#pragma once

#include <QString>
#include <QStringList>

// Qt picks and starts the window system itself (QT_QPA_PLATFORM with its
// fallback list, the -platform argument, X servers on any kind of socket) and
// aborts with a long message when none can be started. While a DisplayGuard
// lives, Qt's platform messages are held back; if Qt gives up, the user gets
// one line saying why and the process ends with status 2. Create one just
// before the application object and drop it once that exists.
class DisplayGuard
{
public:
    DisplayGuard();
    ~DisplayGuard();

    DisplayGuard(const DisplayGuard &) = delete;
    DisplayGuard &operator=(const DisplayGuard &) = delete;
};

// The line's reason, from the platform messages Qt gave before it gave up.
QString noDisplayReason(const QStringList &platformMessages);
