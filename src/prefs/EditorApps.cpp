#include "prefs/EditorApps.h"

#include "app/Globals.h"
#include "platform/DesktopApps.h"
#include "platform/Dialogs.h"
#include "prefs/PrefsDictionary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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

// Editors without a default are left as they are when nothing is stored.
void readOptionalEditor(PrefKey key, QString &editor, const QString &missingMessage)
{
    if (!prefsDict().text(key).isEmpty())
        readStoredEditor(key, editor, missingMessage);
}

} // namespace

void getApps()
{
    readEditorWithDefault(PrefKey::gDefaultImageAppPath, Globals::gImageEditor, tr("Image Editor not found."),
        DesktopApps::defaultImageEditor);
    readEditorWithDefault(PrefKey::gTextEditorPath, Globals::gTextEditor,
        tr("Default Text Editor not found."), DesktopApps::defaultTextEditor);
    readOptionalEditor(PrefKey::gCssEditorPath, Globals::gCssEditor, tr("CSS Editor not found."));
    readOptionalEditor(PrefKey::gPlistEditorPath, Globals::gPlistEditor, tr("PLIST Editor not found."));
    readOptionalEditor(PrefKey::gHtmlEditorPath, Globals::gHtmlEditor, tr("HTML Editor not found."));
    readOptionalEditor(PrefKey::gJavaEditorPath, Globals::gJavaEditor, tr("JAVA Editor not found."));
}
