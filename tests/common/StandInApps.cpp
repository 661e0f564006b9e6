#include "StandInApps.h"

#include "TestFiles.h"

#include <QFile>

namespace StandInApps {

QString installDefault(
    const QString &id, const QStringList &mimeTypes, const QString &command, const QString &icon)
{
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (dataHome.isEmpty() || configHome.isEmpty())
        return {}; // never the real user's folders
    const QString entry = dataHome + QStringLiteral("/applications/") + id + QStringLiteral(".desktop");
    // Types {"image/png", "text/plain"} give "MimeType=image/png;text/plain;", ending with the
    // separator.
    QByteArray text = "[Desktop Entry]\nType=Application\nName=Stand-in " + id.toUtf8()
        + "\nExec=" + command.toUtf8() + "\nMimeType=" + mimeTypes.join(QLatin1Char(';')).toUtf8() + ";\n";
    if (!icon.isEmpty())
        text += "Icon=" + icon.toUtf8() + '\n';
    if (!TestFiles::write(entry, text))
        return {};

    // The list holds one section, so new defaults can simply be appended.
    const QString listPath = configHome + QStringLiteral("/mimeapps.list");
    QByteArray list = TestFiles::read(listPath);
    // A missing or empty list starts with the section header. An existing list is appended to, so
    // installing twice for a type adds a second line for it.
    if (list.isEmpty())
        list = "[Default Applications]\n";
    for (const QString &type : mimeTypes)
        list += type.toUtf8() + '=' + id.toUtf8() + ".desktop\n";
    if (!TestFiles::write(listPath, list))
        return {};
    return entry;
}

QString installEditor(const QString &path, const QString &record, Records records)
{
    const QByteArray part = "\"" + record.toUtf8() + ".part\"";
    // printf '%s' writes the path without a newline; cat copies the file's bytes.
    const QByteArray write = records == Records::Path ? "printf '%s' \"$1\"" : "cat \"$1\"";
    if (!TestFiles::write(
            path, "#!/bin/sh\n" + write + " > " + part + "\nmv " + part + " \"" + record.toUtf8() + "\"\n")
        || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return path;
}

} // namespace StandInApps
