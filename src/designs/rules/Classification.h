#pragma once

#include <QString>

// What the selected row of a design list is, and which menu items that allows.
// Pure functions of a path and a row: the window passes what it sees.
namespace Classification {

// The name ends in ".svxDesign", ignoring case.
bool hasDesignName(const QString &name);

// Whether the file is a regular file (after links) that the picture reader
// recognises and that is small enough to decode; reads only its header.
bool opensAsPicture(const QString &path);

// The type word of the item at path: "theme", "folder", "image", "css",
// "html", "plist", "java", or empty for other files and for no item.
QString getType(const QString &path);

enum class ItemKind { DesignFolder, OtherFolder, PictureFile, OtherFile, Missing, NoRow };

// Sorts a row by its text (column 0) and the item its path names (column 1).
ItemKind classifyRow(bool hasRow, const QString &rowText, const QString &path);

struct MenuStates {
    bool saveAs = false;
    bool saveItemAs = false;
    bool find = false;
    bool selectAll = false;

    bool operator==(const MenuStates &) const = default;
};

MenuStates menuAvailability(const QString &type, bool hasCurrentListWithRow, bool textViewVisible);

} // namespace Classification
