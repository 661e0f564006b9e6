#include "platform/Dialogs.h"

#include "platform/QtDialogs.h"

namespace {

Dialogs *installed = nullptr;

} // namespace

Dialogs::~Dialogs() = default;

Dialogs &dialogs()
{
    if (installed)
        return *installed;
    static QtDialogs qtDialogs;
    return qtDialogs;
}

void setDialogs(Dialogs *replacement)
{
    installed = replacement;
}
