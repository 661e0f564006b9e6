#include "platform/DisplayCheck.h"

// The window server is always there for a program started by the user.
QString missingDisplayReason()
{
    return {};
}
