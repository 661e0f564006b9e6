#pragma once

#include <QProcess>
#include <QString>

// A file manager for the stall bench that answers only after a delay: a
// private session bus (dbus-daemon) and, on it, a process serving the
// freedesktop FileManager1 interface whose ShowItems answers after the delay
// and then appends the items shown to a record file. Both run in the bench's
// throwaway home, never on the machine's own bus.
class StandInFileManager
{
public:
    // The same executable, started with this first argument, is the service.
    static constexpr const char *serviceArgument = "--stand-in-file-manager";

    // Serves FileManager1 on the bus of DBUS_SESSION_BUS_ADDRESS: the
    // service's main, given the delay in seconds and the record's path.
    static int serve(int argc, char **argv);

    ~StandInFileManager();

    // Starts the bus and the service and points DBUS_SESSION_BUS_ADDRESS of
    // this process (and so of the scripts it runs) at that bus. False, with
    // the reason on the standard error, when either did not start.
    bool start(int delaySeconds, const QString &record);

private:
    QProcess m_bus;
    QProcess m_service;
};
