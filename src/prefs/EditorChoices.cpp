#include "prefs/EditorChoices.h"

#include "app/Globals.h"
#include "platform/DesktopApps.h"

#include <QFileInfo>

const std::array<EditorRow, 6> &editorRows()
{
    static const std::array<EditorRow, 6> rows = { {
        { EditorKind::Image, "Image Editor", "Preview", "Select an Image Viewer/Editor application",
            PrefKey::gDefaultImageAppPath },
        { EditorKind::Text, "Default Text Editor", "Default Text Editor", "Select a text editing application",
            PrefKey::gTextEditorPath },
        { EditorKind::Css, "CSS Editor", "TextEdit", "Select a css editing application",
            PrefKey::gCssEditorPath },
        { EditorKind::Plist, "PLIST Editor", "TextEdit", "Select a plist editing application",
            PrefKey::gPlistEditorPath },
        { EditorKind::Html, "HTML Editor", "TextEdit", "Select a html editing application",
            PrefKey::gHtmlEditorPath },
        { EditorKind::Java, "JAVA Editor", "TextEdit", "Select a javascript editing application",
            PrefKey::gJavaEditorPath },
    } };
    return rows;
}

const EditorRow &editorRow(EditorKind kind)
{
    return editorRows().at(static_cast<std::size_t>(kind));
}

QString &editorGlobal(EditorKind kind)
{
    switch (kind) {
    case EditorKind::Image:
        return Globals::gImageEditor;
    case EditorKind::Text:
        return Globals::gTextEditor;
    case EditorKind::Css:
        return Globals::gCssEditor;
    case EditorKind::Plist:
        return Globals::gPlistEditor;
    case EditorKind::Html:
        return Globals::gHtmlEditor;
    case EditorKind::Java:
        break;
    }
    return Globals::gJavaEditor;
}

EditorDisplay editorDisplay(EditorKind kind)
{
    const QString &path = editorGlobal(kind);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return { QString(), QString::fromUtf8(editorRow(kind).initialName) };
    return { path, DesktopApps::displayName(path) };
}

void chooseEditor(EditorKind kind, const QString &path)
{
    if (kind == EditorKind::Image)
        prefsDict().setText(PrefKey::gPreviewLocation, path);
    prefsDict().setText(editorRow(kind).key, path);
    editorGlobal(kind) = path;
}
