#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>

// Small helpers for tests that build their fixtures on disk.
namespace TestFiles {

// Writes bytes to path, creating parent folders; fails the calling test on error.
bool write(const QString &path, const QByteArray &bytes);

QByteArray read(const QString &path);

// The same for a path given as file system bytes, so that a name that is not
// valid text in the system's encoding (a Latin-1 "caf\xe9") can be made:
// writes bytes to the file, or makes the folder, with the folders above it.
bool writeNative(const QByteArray &path, const QByteArray &bytes);
bool makeNativeFolder(const QByteArray &path);
// Removes path and everything under it, names that are not valid text too
// (which QDir::removeRecursively() leaves behind); links are removed, not
// followed.
bool removeNativeTree(const QByteArray &path);

// A picture of one colour in format ("PNG", "TIFF", ...), creating parent
// folders; false on error.
bool writePicture(
    const QString &path, QSize size, const char *format = "PNG", const QColor &colour = QColor(40, 90, 140));

// A minimal design folder "<folder>/<name>" with an Info.plist naming it.
QString makeDesign(const QString &folder, const QString &name);

// Every path under root, relative to it, with the start of each file's bytes
// in hex and a slash after each folder, sorted: compared before and after, it
// shows that nothing under root changed.
QStringList snapshot(const QString &root);

// The trash of the throwaway home, where the helper scripts move items.
QString trashFolder();

// The source tree's samples folder.
QString samplesFolder();

} // namespace TestFiles
