#include "platform/DisplayCheck.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace {

QtMessageHandler previousHandler = nullptr;
QStringList heldMessages;

void holdPlatformMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        const QString reason = noDisplayReason(heldMessages);
        std::fprintf(stderr, "kestrelbox: cannot open a window: %s\n", reason.toLocal8Bit().constData());
        std::fflush(stderr);
        // Nothing has been built that needs tidying; Qt would abort otherwise.
        std::_Exit(2);
    }
    const QByteArray category(context.category ? context.category : "");
    if (category.startsWith("qt.qpa")) {
        heldMessages.append(message);
        return;
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

DisplayGuard::DisplayGuard()
{
    heldMessages.clear();
    previousHandler = qInstallMessageHandler(holdPlatformMessages);
}

DisplayGuard::~DisplayGuard()
{
    // A window system was found: what Qt said about the ones it tried first
    // (a missing Wayland, say) is of no use to the user.
    qInstallMessageHandler(previousHandler);
    heldMessages.clear();
}
