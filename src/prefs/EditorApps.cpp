#include "prefs/EditorApps.h"

#include "platform/DesktopApps.h"
#include "platform/Dialogs.h"
#include "platform/FinderScripts.h"
#include "prefs/EditorChoices.h"
#include "prefs/EditorPaths.h"
#include "prefs/rules/PrefsDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <array>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("EditorApps", text);
}

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

// A stored path names an item only when it is absolute; anything else (a
// relic of another system, say) names nothing and is dropped quietly.
void readStoredEditor(PrefKey key, QString &editor, const QString &missingMessage)
{
    const QString stored = prefsDict().text(key);
    if (!QDir::isAbsolutePath(stored)) {
        editor.clear();
        return;
    }
    editor = stored;
    if (!exists(editor))
        dialogs().message(missingMessage);
}

// The global keeps a default that has gone, so the commands find it missing.
void readEditorWithDefault(PrefKey key, QString &editor, const QString &missingMessage,
    DesktopApps::DefaultApplication (*defaultEditor)())
{
    if (!prefsDict().text(key).isEmpty()) {
        readStoredEditor(key, editor, missingMessage);
        return;
    }
    const DesktopApps::DefaultApplication fallback = defaultEditor();
    editor = fallback.path;
    if ((editor.isEmpty() || !exists(editor)) && !fallback.missingMessage.isEmpty())
        dialogs().message(fallback.missingMessage);
}

// The editors that fall back on a desktop default, with their messages.
struct DefaultedEditor {
    PrefKey key;
    QString *editor;
    const char *missingMessage;
    DesktopApps::DefaultApplication (*defaultEditor)();
};

std::array<DefaultedEditor, 2> defaultedEditors()
{
    return { DefaultedEditor { PrefKey::gDefaultImageAppPath, &Globals::gImageEditor,
                 QT_TRANSLATE_NOOP("EditorApps", "Image Editor not found."),
                 DesktopApps::defaultImageEditor },
        DefaultedEditor { PrefKey::gTextEditorPath, &Globals::gTextEditor,
            QT_TRANSLATE_NOOP("EditorApps", "Default Text Editor not found."),
            DesktopApps::defaultTextEditor } };
}

// Editors without a default are left as they are when nothing is stored.
void readOptionalEditor(PrefKey key, QString &editor, const QString &missingMessage)
{
    if (!prefsDict().text(key).isEmpty())
        readStoredEditor(key, editor, missingMessage);
}

void readOptionalEditors()
{
    readOptionalEditor(PrefKey::gCssEditorPath, Globals::gCssEditor,
        QCoreApplication::translate("EditorApps", "CSS Editor not found."));
    readOptionalEditor(PrefKey::gPlistEditorPath, Globals::gPlistEditor,
        QCoreApplication::translate("EditorApps", "PLIST Editor not found."));
    readOptionalEditor(PrefKey::gHtmlEditorPath, Globals::gHtmlEditor,
        QCoreApplication::translate("EditorApps", "HTML Editor not found."));
    readOptionalEditor(PrefKey::gJavaEditorPath, Globals::gJavaEditor,
        QCoreApplication::translate("EditorApps", "JAVA Editor not found."));
}

} // namespace

void getApps()
{
    for (const DefaultedEditor &kind : defaultedEditors())
        readEditorWithDefault(kind.key, *kind.editor, tr(kind.missingMessage), kind.defaultEditor);
    readOptionalEditors();
}

void getStoredApps()
{
    for (const DefaultedEditor &kind : defaultedEditors()) {
        if (prefsDict().text(kind.key).isEmpty())
            kind.editor->clear();
        else
            readStoredEditor(kind.key, *kind.editor, tr(kind.missingMessage));
    }
    readOptionalEditors();
}

void getDefaultApps()
{
    for (const DefaultedEditor &kind : defaultedEditors()) {
        if (prefsDict().text(kind.key).isEmpty() && kind.editor->isEmpty())
            readEditorWithDefault(kind.key, *kind.editor, tr(kind.missingMessage), kind.defaultEditor);
    }
}

EditorChoice chooseEditor(const QString &fileName, bool isPicture)
{
    if (isPicture)
        return { editorInUse(EditorKind::Image), true };
    const auto endsWith = [&](const char *extension) {
        return fileName.endsWith(QLatin1String(extension), Qt::CaseInsensitive);
    };
    EditorKind kind = EditorKind::Text;
    if (endsWith(".css"))
        kind = EditorKind::Css;
    else if (endsWith(".html"))
        kind = EditorKind::Html;
    else if (endsWith(".js"))
        kind = EditorKind::Java;
    else if (endsWith(".plist"))
        kind = EditorKind::Plist;
    return { editorInUse(kind), false };
}

bool openInEditor(const QString &path, bool isPicture)
{
    const EditorChoice choice = chooseEditor(QFileInfo(path).fileName(), isPicture);
    if (choice.editor.isEmpty()) {
        dialogs().message(choice.forPictures
                ? QCoreApplication::translate(
                    "EditorApps", "No application is set to open images. Choose one in Preferences.")
                : QCoreApplication::translate(
                    "EditorApps", "No application is set to open text files. Choose one in Preferences."));
        return false;
    }
    if (!exists(choice.editor)) {
        dialogs().message(QCoreApplication::translate("EditorApps",
            "The application chosen to open this file, “%1”, is no longer there. "
            "Choose another one in Preferences.")
                              .arg(QDir::toNativeSeparators(choice.editor)));
        return false;
    }
    // The application starts in its own time; a failure is told when known.
    FinderScripts::startOpenFileWith(
        path, choice.editor, QCoreApplication::instance(), [path](const ScriptResult &result) {
            if (!result.ok)
                dialogs().message(
                    QCoreApplication::translate("EditorApps", "Kestrelbox could not open “%1”: %2")
                        .arg(QDir::toNativeSeparators(path), result.error));
        });
    return true;
}
