#pragma once

#include <QCoreApplication>
#include <QString>

// Whether a text file shown in the text view may be written back, and if not,
// why, in words for the notice above the text. A file reached through a link
// that leaves its design is never written (a downloaded design could point
// one at a file in the user's home); a read-only file, or a file in a folder
// where no new file can be made (a save writes a new file beside the old one
// and renames it), could not be saved and is shown read-only from the start.
class EditPermission
{
    Q_DECLARE_TR_FUNCTIONS(EditPermission)

public:
    // The design folder holding path: the nearest enclosing folder whose name
    // ends in ".svxDesign"; empty when there is none.
    static QString designFolderOf(const QString &path);

    // False when path, or a folder on its way inside the design, is a link
    // whose target lies outside the design folder (or leads nowhere).
    static bool staysInDesign(const QString &path);

    // Where a link that leaves the design leads, for messages.
    static QString linkTarget(const QString &path);

    // Empty when the file can be edited and saved; otherwise why not.
    static QString whyReadOnly(const QString &path);
};
