#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT (what logout, shutdown, a closed terminal
// and Control-C send) into a signal of the event loop, so the program can end
// in order: the handler only writes the signal's number to a pipe, and the
// rest happens on the user-interface thread.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers; at most one object at a time.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
