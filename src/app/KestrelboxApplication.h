#pragma once

#include <QApplication>

#include <memory>

class StallMonitor;

// The application object. An error that escapes an event handler is reported
// to the user, then the program ends in an orderly way instead of aborting.
// With KESTRELBOX_STALL_LOG naming a file, every pause of the window's event
// loop longer than 50 ms is written to it (see StallMonitor).
class KestrelboxApplication : public QApplication
{
    Q_OBJECT

public:
    KestrelboxApplication(int &argc, char **argv);
    ~KestrelboxApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // Keeps unsaved text edits in a rescue file, tells the user (naming it),
    // closes the windows and ends the event loop with exit code 1.
    static void reportUnexpectedError(const QString &what);

private:
    bool deliver(QObject *receiver, QEvent *event);

    std::unique_ptr<StallMonitor> m_stalls;
};
