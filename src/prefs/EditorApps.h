#pragma once

#include <QString>

// Fills the editor globals from the preferences at start-up, falling back on
// the desktop's defaults for the image editor and the default text editor,
// and tells the user about every chosen application that has gone. A desktop
// without a default says nothing here (see DesktopApps::DefaultApplication).
void getApps();

// getApps in two halves, for start-up. getStoredApps fills the editors the
// preferences name (with their messages) and leaves the two that fall back on
// a desktop default empty; getDefaultApps then looks the defaults up for
// those still unset and empty, keeping an editor set in between. Finding a
// default starts the desktop's application database, milliseconds that the
// window need not wait for: nothing opens in an editor before it is on screen.
void getStoredApps();
void getDefaultApps();

// The application an item opens in, chosen by one rule for Edit Text, Edit
// Image and the double clicks: a picture in the image editor; a text file in
// the editor of its kind, by the end of its name (".css", ".html", ".js",
// ".plist", letter case ignored), or in the default text editor when that
// kind has none. A chosen editor that has gone is not replaced by the default.
struct EditorChoice {
    QString editor; // empty: none is set
    bool forPictures = false;
};
EditorChoice chooseEditor(const QString &fileName, bool isPicture);

// Opens the item with the chosen editor, without waiting for it to start.
// When none is set, or it has gone, the user is told why and false is
// returned; an editor that then fails to start is told of when that is known.
bool openInEditor(const QString &path, bool isPicture);
