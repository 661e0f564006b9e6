#pragma once

#include <QString>
#include <QStringList>

// Stand-in applications for tests that need the desktop to offer one. They go
// into the test's own folders only (isolated.sh gives each test empty ones):
// the desktop entry into $XDG_DATA_HOME/applications, the default choice into
// $XDG_CONFIG_HOME/mimeapps.list. GIO reads those folders once per process,
// so install before the first GIO call.
namespace StandInApps {

// Installs "<id>.desktop", running command (a desktop entry Exec line), with
// the given icon (an icon file's path, or none), as the default application
// for each of mimeTypes. Returns the entry's path, or an empty string when it
// could not be written.
QString installDefault(const QString &id, const QStringList &mimeTypes,
    const QString &command = QStringLiteral("/bin/true %f"), const QString &icon = QString());

// What a stand-in editor writes to its record: the path it was given, or the
// bytes of the file at that path.
enum class Records { Path, Contents };

// A stand-in editor at path: a script that writes what it records to record
// (under another name first, so that the record appears whole). Returns
// path, or an empty string when the script could not be written.
QString installEditor(const QString &path, const QString &record, Records records = Records::Path);

} // namespace StandInApps
