#pragma once

#include <QString>
#include <QStringList>

// A kind of file that a chooser or a drop target accepts, named by its name.
struct FileType {
    QString name;
    QString extensionText; // the extensions as one text: ".png, .jpg"
    QStringList extensions;
    QString macType;
    QString macCreator;
};

namespace FileTypes1 {

// Empty until buildFileTypes() runs at start-up; unchanged afterwards.
inline FileType pApplication;
inline FileType pImage;
inline FileType pAll;

void buildFileTypes();

// Filters for a Qt file dialog; empty admits any item. Every extension is
// listed in lower and upper case, because some dialogs on Linux (GTK's)
// match patterns case-sensitively; mixed case such as ".Png" still relies on
// admits() after the choice.
QStringList nameFiltersFor(const FileType &type);

// Whether the type takes the item: "image" a file whose name ends in one of
// its extensions (ignoring case), "application" what the platform runs as an
// application, "all" anything.
bool admits(const FileType &type, const QString &path);

} // namespace FileTypes1
