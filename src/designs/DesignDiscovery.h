#pragma once

#include <QString>

class FileLister;

// Whether a row's text names a design: its last ten characters are
// ".svxDesign", letter case ignored. Only the name is looked at.
bool isDesignName(const QString &rowText);

// Removes, from the last row up, every row whose text does not name a design.
void filterDesigns(FileLister *list);

// The designs that ship inside the Sandvox application at svLocation; empty
// when there is no location.
QString installedDesignsFolder(const QString &svLocation);

// Fills the installed and the user design lists afresh from their folders. A
// list whose folder is missing keeps its rows. When the stored Sandvox location
// is gone, Sandvox is looked for again (possibly asking the user) and discovery
// runs once more.
void getDesigns(FileLister *installed, FileLister *user);

// Fills the uninstalled list with the designs in folder.
void fillUninstalledList(FileLister *list, const QString &folder);
