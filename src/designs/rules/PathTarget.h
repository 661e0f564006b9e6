#pragma once

#include "designs/rules/ToolbarStates.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Where a path the program was started with is shown: the design list, the
// folder that list shows and the rows from the design down to the item,
// spelled as the list spells its rows; or why it cannot be shown. Decided on
// the path's bytes, so that an item whose name is not valid text in the
// system's encoding is found too.
struct PathTarget {
    // The path, for messages.
    QString given;
    // Why the path cannot be shown, as a sentence; empty when it can.
    QString problem;
    DesignList list = DesignList::Uninstalled;
    // The folder the list shows: the one to open in the uninstalled list; for
    // the other two the folder they show anyway.
    QString folder;
    // The rows to open and select, from the design's row down to the item's;
    // empty when the list is only brought forward with nothing selected. A
    // name on the way that is not valid text ends them: no row opens beneath
    // it, and selecting it says why.
    QStringList rows;

    bool canBeShown() const { return problem.isEmpty(); }
};

namespace PathTargets {

// The folders the installed and the user design lists show, as the program
// holds them; empty for a list that shows no folder.
struct ListFolders {
    QString installed;
    QString user;
};

// Where path, absolute file system bytes, is shown:
// - inside a design of the installed or the user designs: in that list;
// - any other design, or an item inside one: in the uninstalled list opened
//   on the folder that holds the (outermost) design;
// - a folder holding designs: in the uninstalled list opened on it;
// - the folder of the installed or the user designs: that list.
// "." and ".." are taken by name, as a shell's cd does. A path that reaches a
// list through links is shown where it leads; an item that is itself a link
// inside a design is shown as the link's row.
PathTarget locate(const QByteArray &path, const ListFolders &folders);

// The index of the last target that can be shown, or -1.
qsizetype lastShown(const QList<PathTarget> &targets);

// Why the targets that cannot be shown are not, one paragraph each; empty
// when every one can.
QString problems(const QList<PathTarget> &targets);

} // namespace PathTargets
