#include "platform/DisplayCheck.h"

QString noDisplayReason(const QStringList &platformMessages)
{
    if (!platformMessages.isEmpty())
        return platformMessages.constLast().trimmed();
    return QStringLiteral("the window server could not be reached");
}
