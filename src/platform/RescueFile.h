#pragma once

#include <QByteArray>
#include <QString>

// Keeps text that could not be saved where it was meant to go, in the user's
// data folder, so that ending the program never loses it.
namespace RescueFile {

// The folder rescued texts go to ("kestrelbox/rescued" in the user's data
// folder); not created here.
QString folder();

// Writes bytes to a new file in folder() named after originalName, taking
// "name 2.css", "name 3.css", … when the name is taken: an existing file is
// never replaced. Returns the new file's path, or an empty string with error
// saying why.
QString keep(const QString &originalName, const QByteArray &bytes, QString *error = nullptr);

} // namespace RescueFile
