#include "designs/DesignDiscovery.h"

#include "designs/FileLister.h"
#include "designs/HostLocation.h"
#include "designs/rules/Classification.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"

#include <QDir>
#include <QFileInfo>

namespace {

void refill(FileLister *list, const QString &folder)
{
    list->removeAllRows();
    list->listfiles(folder, -1);
    // The rows are filtered to designs at once, however many the folder holds.
    list->finishListing(-1);
}

void discover(FileLister *installed, FileLister *user, bool mayRelocate)
{
    // Only an absolute path names an item; anything else names nothing, and
    // is as good as a location that has gone.
    const QString svLocation = prefsDict().text(PrefKey::gSVLocation);
    if (!svLocation.isEmpty()) {
        if (QDir::isAbsolutePath(svLocation) && QFileInfo::exists(svLocation)) {
            const QString designs = installedDesignsFolder(svLocation);
            if (QFileInfo::exists(designs))
                refill(installed, designs);
        } else if (mayRelocate) {
            // Sandvox has moved since its path was stored: find it again and
            // start over once. The second run never asks again, even when the
            // item chosen has gone in the meantime.
            prefsDict().setText(PrefKey::gSVLocation, QString());
            getSVLocation();
            discover(installed, user, false);
        }
    }

    const QString userDesigns = Paths::userDesignsFolder();
    if (QFileInfo::exists(userDesigns))
        refill(user, userDesigns);

    filterDesigns(installed);
    filterDesigns(user);
}

} // namespace

bool isDesignName(const QString &rowText)
{
    return Classification::hasDesignName(rowText);
}

void filterDesigns(FileLister *list)
{
    for (int row = list->rowCount() - 1; row >= 0; --row) {
        if (!isDesignName(list->cellText(row, 0)))
            list->removeRow(row);
    }
}

QString installedDesignsFolder(const QString &svLocation)
{
    if (svLocation.isEmpty())
        return {};
    return QDir(svLocation).filePath(QStringLiteral("Contents/Designs"));
}

void getDesigns(FileLister *installed, FileLister *user)
{
    discover(installed, user, true);
}

void fillUninstalledList(FileLister *list, const QString &folder)
{
    refill(list, folder);
    filterDesigns(list);
}
