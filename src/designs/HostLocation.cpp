#include "designs/HostLocation.h"

#include "app/Globals.h"
#include "platform/Dialogs.h"
#include "prefs/PrefsDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

void getSVLocation()
{
    // A stored location stays; whether it still exists is for the caller to judge.
    if (!prefsDict().bytes(PrefKey::gSVLocation).isEmpty())
        return;
    if (Globals::aFolder.isEmpty())
        return;

    const QString expected = QDir(Globals::aFolder).absoluteFilePath(QStringLiteral("Sandvox.app"));
    if (QFileInfo::exists(expected)) {
        prefsDict().setText(PrefKey::gSVLocation, expected);
        return;
    }

    const AlertButton answer = dialogs().alert({
        AlertIcon::Caution,
        QCoreApplication::translate("HostLocation", "Sandvox was not found in the expected location."),
        QCoreApplication::translate("HostLocation", "Do you want to locate Sandvox?"),
        QCoreApplication::translate("HostLocation", "Locate Sandvox"),
        {},
        true,
    });
    if (answer != AlertButton::Action)
        return;

    // Any item is accepted: nothing checks that the choice is Sandvox.
    const QString chosen = dialogs().chooseFile({
        QCoreApplication::translate("HostLocation", "Select Sandvox"),
        {},
        Globals::aFolder,
        true,
    });
    if (!chosen.isEmpty())
        prefsDict().setText(PrefKey::gSVLocation, chosen);
}
