#pragma once

#include <QString>
#include <QStringList>

// Naming rules for the items the design operations make or rename. Plain
// functions over names and folders, so that every rule is tested without a
// window.
namespace ItemNames {

// True when name ends in ".svxDesign", ignoring letter case.
bool isDesignName(const QString &name);

// The design folder that holds path (path itself when it is one; the
// innermost when designs lie inside designs), or empty. path is absolute;
// the rule goes by names alone.
QString designHolding(const QString &path);

// A design's name without ".svxDesign" (name itself when it has none).
QString designBaseName(const QString &name);

// The name split as a file manager does to insert " copy": the extension is
// what follows the last dot, except that a leading dot belongs to the name
// (".htaccess") and so does a trailing one ("notes.").
struct NameParts {
    QString base;
    QString extension; // with its dot, or empty
};
NameParts splitExtension(const QString &name);

// The copy name numbered n: "<base> copy<ext>" for 1, "<base> copy n<ext>"
// from 2 on.
QString copyName(const QString &name, int number);

// The first copy name ("Foo copy.svxDesign", then "Foo copy 2.svxDesign", ...)
// that no entry of existingNames takes, letter case ignored (so a copy never
// lands on a name that a case-insensitive volume would merge).
QString freeCopyName(const QString &name, const QStringList &existingNames);

// The names of every entry of a folder, hidden ones and broken links included.
QStringList entryNames(const QString &folder);

// The longest name, in bytes of the file system's encoding, that the volume
// of folder accepts.
int maximumNameBytes(const QString &folder);

// Checks the name typed for a rename of the item currentName in folder;
// finalName is what the item will be called (for a design the typed text
// followed by ".svxDesign"). Returns the message to show, or an empty text
// when the rename may go ahead.
QString checkRename(const QString &folder, const QString &currentName, const QString &typed,
    const QString &finalName, const QStringList &existingNames);

// The final name a rename gives: a design keeps its extension.
QString finalRenameName(const QString &currentName, const QString &typed);

// The text a rename proposes: the shown name up to its first dot.
QString proposedRenameText(const QString &shownName);

// The part of a name between its first and its second dot (after the first
// dot when there is only one; empty when there is none): "css" for
// "style.css", "min" for "jquery.min.js".
QString secondDotField(const QString &name);

// The name "Save Item As" gives: for a folder the chosen name as typed; for a
// file the chosen name, a dot and the source's second dot field.
QString saveItemFinalName(const QString &chosenName, const QString &sourceName, bool sourceIsFolder);

// Renames from to to without ever replacing an item named to (a rename that
// only changes letter case is allowed). error says why when it fails.
bool renameWithoutReplacing(const QString &from, const QString &to, QString *error);

} // namespace ItemNames
