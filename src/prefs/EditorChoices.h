#pragma once

#include "prefs/rules/PrefsDictionary.h"

#include <QString>

#include <array>

// The six kinds of file that each have an editor application, in the order
// the preferences window shows them, with what each row needs.
enum class EditorKind { Image, Text, Css, Plist, Html, Java };

struct EditorRow {
    EditorKind kind;
    const char *label;
    const char *chooserTitle;
    PrefKey key;
};

const std::array<EditorRow, 6> &editorRows();
const EditorRow &editorRow(EditorKind kind);

// The editor global of a kind (Globals::gImageEditor and so on).
QString &editorGlobal(EditorKind kind);

// The application that opens a file of this kind: the kind's own editor, or
// for CSS, PLIST, HTML and JavaScript files without one the default text
// editor. Empty when none is set.
const QString &editorInUse(EditorKind kind);

// What a row shows, so that it names what will really open the kind: the path
// and display name of editorInUse() when it exists, otherwise no path and the
// platform's text for a kind that nothing opens.
struct EditorDisplay {
    QString path;
    QString name;
};
EditorDisplay editorDisplay(EditorKind kind);

// Why path cannot be an editor, for the user, or an empty text when it can:
// it must be an application, and its path must fit in the preferences file,
// or it would work for this run and be gone at the next start.
QString editorRefusal(const QString &path);

// Makes path the kind's editor: in the preferences (the image editor also
// under gPreviewLocation) and in the editor global, so it is used at once.
void chooseEditor(EditorKind kind, const QString &path);
