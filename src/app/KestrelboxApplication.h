#pragma once

#include <QApplication>

// The application object. An error that escapes an event handler is reported
// to the user, then the program ends in an orderly way instead of aborting.
class KestrelboxApplication : public QApplication
{
    Q_OBJECT

public:
    KestrelboxApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Keeps unsaved text edits in a rescue file, tells the user (naming it),
    // closes the windows and ends the event loop with exit code 1.
    static void reportUnexpectedError(const QString &what);
};
