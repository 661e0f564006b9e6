#include "designs/HostLocation.h"

#include "platform/ApplicationsFolder.h"
#include "platform/Dialogs.h"
#include "prefs/rules/PrefsDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The preferences file counts a value's bytes in one byte.
constexpr qsizetype longestStorableLocation = 255;

bool namesAnItem(const QString &location)
{
    return QDir::isAbsolutePath(location);
}

} // namespace

void getSVLocation()
{
    // A stored location stays; whether it still exists is for the caller to
    // judge. A value that is no absolute path at all (a bare name, an old Mac
    // colon path, random bytes) names nothing and counts as never stored.
    if (!prefsDict().bytes(PrefKey::gSVLocation).isEmpty()) {
        if (namesAnItem(prefsDict().text(PrefKey::gSVLocation)))
            return;
        prefsDict().setText(PrefKey::gSVLocation, QString());
    }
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
    if (chosen.isEmpty())
        return;
    // A longer location could not be written to the preferences file, and a
    // later start would ask all over again without saying why.
    if (QFile::encodeName(chosen).size() > longestStorableLocation) {
        dialogs().message(QCoreApplication::translate("HostLocation",
            "The location of Sandvox is too long to be remembered (more than %1 bytes). Move Sandvox to a "
            "folder with a shorter path, then locate it again.")
                              .arg(longestStorableLocation));
        return;
    }
    prefsDict().setText(PrefKey::gSVLocation, chosen);
}
