#include "prefs/EditorChoices.h"

#include "platform/DesktopApps.h"
#include "prefs/EditorPaths.h"
#include "prefs/PreferencesFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

// The labels and titles are translated where the preferences window shows them.
const std::array<EditorRow, 6> &editorRows()
{
    static const std::array<EditorRow, 6> rows = { {
        { EditorKind::Image, QT_TRANSLATE_NOOP("prefsWindow", "Image Editor"),
            QT_TRANSLATE_NOOP("prefsWindow", "Select an Image Viewer/Editor application"),
            PrefKey::gDefaultImageAppPath },
        { EditorKind::Text, QT_TRANSLATE_NOOP("prefsWindow", "Default Text Editor"),
            QT_TRANSLATE_NOOP("prefsWindow", "Select a text editing application"), PrefKey::gTextEditorPath },
        { EditorKind::Css, QT_TRANSLATE_NOOP("prefsWindow", "CSS Editor"),
            QT_TRANSLATE_NOOP("prefsWindow", "Select a css editing application"), PrefKey::gCssEditorPath },
        { EditorKind::Plist, QT_TRANSLATE_NOOP("prefsWindow", "PLIST Editor"),
            QT_TRANSLATE_NOOP("prefsWindow", "Select a plist editing application"),
            PrefKey::gPlistEditorPath },
        { EditorKind::Html, QT_TRANSLATE_NOOP("prefsWindow", "HTML Editor"),
            QT_TRANSLATE_NOOP("prefsWindow", "Select a html editing application"), PrefKey::gHtmlEditorPath },
        { EditorKind::Java, QT_TRANSLATE_NOOP("prefsWindow", "JAVA Editor"),
            QT_TRANSLATE_NOOP("prefsWindow", "Select a javascript editing application"),
            PrefKey::gJavaEditorPath },
    } };
    return rows;
}

namespace {

DesktopApps::EditorRole editorRole(EditorKind kind)
{
    if (kind == EditorKind::Image)
        return DesktopApps::EditorRole::ImageEditor;
    if (kind == EditorKind::Text)
        return DesktopApps::EditorRole::DefaultTextEditor;
    return DesktopApps::EditorRole::TextEditorOfAKind;
}

} // namespace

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

const QString &editorInUse(EditorKind kind)
{
    const QString &own = editorGlobal(kind);
    if (own.isEmpty() && kind != EditorKind::Image)
        return Globals::gTextEditor;
    return own;
}

EditorDisplay editorDisplay(EditorKind kind)
{
    const QString &path = editorInUse(kind);
    if (!path.isEmpty() && QFileInfo::exists(path))
        return { path, DesktopApps::displayName(path) };
    return { QString(), DesktopApps::noApplicationName(editorRole(kind)) };
}

QString editorRefusal(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    if (!DesktopApps::isApplication(path))
        return QCoreApplication::translate("EditorChoices",
            "“%1” cannot open files, because it is not an application. Choose an application.")
            .arg(name);
    if (!fitsInPreferences(path))
        return QCoreApplication::translate("EditorChoices",
            "“%1” cannot be kept as an editor, because its path is too long for the preferences "
            "(%2 bytes, where at most %3 can be kept). Choose it where its path is shorter.")
            .arg(name)
            .arg(QFile::encodeName(path).size())
            .arg(maxPreferenceBytes);
    return {};
}

void chooseEditor(EditorKind kind, const QString &path)
{
    if (kind == EditorKind::Image)
        prefsDict().setText(PrefKey::gPreviewLocation, path);
    prefsDict().setText(editorRow(kind).key, path);
    editorGlobal(kind) = path;
}
