#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The files two design folders differ in, seen from this design against
// another (the one it came from, say). Files are compared by their bytes,
// links by their targets (never followed, so nothing outside either design
// is read), and FIFOs, devices and sockets by their kind only: they are
// never opened. Folders themselves are not listed, only what they hold.
namespace DesignDifferences {

enum class Kind {
    Added, // only this design has it
    Removed, // only the other design has it
    Changed, // both have it, with other bytes or of another kind
};

struct Difference {
    QByteArray path; // inside the designs, as the file system's bytes
    Kind kind = Kind::Changed;
    // The Info.plist differs only in the design's name, as a duplicate's or
    // a renamed design's does.
    bool expected = false;
    bool operator==(const Difference &other) const = default;
};

// The differences, ordered by path. keepGoing, when given, is asked between
// files; when it answers false the list so far is given.
QList<Difference> list(
    const QString &design, const QString &other, const std::function<bool()> &keepGoing = {});

// Whether the Info.plist contents mine (of design) and theirs (of other)
// differ only by the designs' names.
bool onlyNameDiffers(
    const QByteArray &mine, const QString &design, const QByteArray &theirs, const QString &other);

// The design to compare design with when the user names none: origin (the
// design it was duplicated from) when it is a folder, else the design of the
// same name in installedFolder; empty when neither is there.
QString defaultOther(const QString &design, const QString &origin, const QString &installedFolder);

} // namespace DesignDifferences
