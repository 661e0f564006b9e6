#include "app/KestrelboxApplication.h"

#include "mainwindow/Window1.h"
#include "platform/Dialogs.h"
#include "platform/StallMonitor.h"

#include <QAbstractEventDispatcher>
#include <QScopeGuard>
#include <QThread>

#include <exception>

KestrelboxApplication::KestrelboxApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Kestrelbox"));
    setApplicationDisplayName(QStringLiteral("Kestrelbox"));
    setApplicationVersion(QStringLiteral(KESTRELBOX_VERSION));
    setOrganizationName(QStringLiteral("Kestrelbox"));
    setDesktopFileName(QStringLiteral("example.kestrelbox.Kestrelbox"));

    m_stalls.reset(StallMonitor::fromEnvironment());
    if (m_stalls) {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            [this] { m_stalls->waiting(); });
    }
}

KestrelboxApplication::~KestrelboxApplication() = default;

bool KestrelboxApplication::notify(QObject *receiver, QEvent *event)
{
    // Only the window's thread is watched for stalls.
    if (!m_stalls || QThread::currentThread() != thread())
        return deliver(receiver, event);
    m_stalls->eventStarting(receiver, event);
    const auto finished = qScopeGuard([this] { m_stalls->eventFinished(); });
    return deliver(receiver, event);
}

bool KestrelboxApplication::deliver(QObject *receiver, QEvent *event)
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
    // Closing would ask about unsaved edits, which is no time for questions:
    // they are kept in a rescue file first, and the message says where.
    QString rescued;
    try {
        const QWidgetList windows = topLevelWidgets();
        for (QWidget *window : windows) {
            if (auto *main = qobject_cast<Window1 *>(window))
                rescued += main->rescueUnsavedText();
        }
    } catch (...) {
        rescued = tr("Your unsaved changes could not be kept.");
    }
    QString text = tr("Kestrelbox ran into an unexpected error and must close.\n\n%1").arg(what);
    if (!rescued.isEmpty())
        text += QStringLiteral("\n\n") + rescued;
    dialogs().message(text);
    try {
        closeAllWindows();
    } catch (...) {
        // Closing failed as well; ending is all that is left.
    }
    exit(1);
}
