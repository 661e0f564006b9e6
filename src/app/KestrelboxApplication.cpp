#include "app/KestrelboxApplication.h"

#include "platform/Dialogs.h"

#include <exception>

KestrelboxApplication::KestrelboxApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Kestrelbox"));
    setApplicationDisplayName(QStringLiteral("Kestrelbox"));
    setApplicationVersion(QStringLiteral(KESTRELBOX_VERSION));
    setOrganizationName(QStringLiteral("Kestrelbox"));
    setDesktopFileName(QStringLiteral("example.kestrelbox.Kestrelbox"));
}

bool KestrelboxApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        reportUnexpectedError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        reportUnexpectedError(tr("an unknown error"));
    }
    return false;
}

void KestrelboxApplication::reportUnexpectedError(const QString &what)
{
    static bool reporting = false;
    if (reporting)
        return; // a second failure while closing must not loop
    reporting = true;
    dialogs().message(tr("Kestrelbox ran into an unexpected error and must close.\n\n%1").arg(what));
    try {
        closeAllWindows();
    } catch (...) {
        // Closing failed as well; ending is all that is left.
    }
    exit(1);
}
