/*
 * Converts the stored byte values to and from text with the file system's encoding of names, gives
 * each key its name, and holds the single dictionary for the run.
 */
#include "prefs/rules/PrefsDictionary.h"

#include <QFile>

QString PrefsDictionary::text(PrefKey key) const
{
    return QFile::decodeName(m_values[index(key)]);
}

void PrefsDictionary::setText(PrefKey key, const QString &value)
{
    m_values[index(key)] = QFile::encodeName(value);
}

QString PrefsDictionary::keyName(PrefKey key)
{
    // The names are listed in PrefKey order and index(key) picks one, so a new key needs its name
    // added here in the same place.
    static const char *const names[prefTextKeyCount] = {
        "gSVLocation",
        "gPreviewLocation",
        "gDefaultImageAppPath",
        "gTextEditorPath",
        "gCssEditorPath",
        "gPlistEditorPath",
        "gHtmlEditorPath",
        "gJavaEditorPath",
    };
    return QString::fromLatin1(names[index(key)]);
}

PrefsDictionary &prefsDict()
{
    // This local static is created on the first call, so it holds the defaults until
    // getPreferences() replaces it.
    static PrefsDictionary dictionary;
    return dictionary;
}
