#pragma once

#include <QString>

// The Info.plist of a design, rewritten after a copy or a rename.
namespace PlistFile {

struct Outcome {
    bool changed = false;
    // Why the file was left as it was, for the user; empty when it was
    // changed, had nothing to change, or the design has no Info.plist.
    QString problem;
};

// In the Info.plist directly inside design, every occurrence of oldText
// (letter case ignored, outside markup) becomes newText. The file is replaced
// atomically and keeps its permissions; a link, a FIFO or anything but a
// regular file is left alone.
Outcome doRenamePlist(const QString &design, const QString &oldText, const QString &newText);

// After a copy: the original design's base name becomes copyBaseName.
Outcome doPlist(const QString &design, const QString &originalBaseName, const QString &copyBaseName);

// The bundle identifier in design's Info.plist; empty when it has none.
QString identifierOf(const QString &design);
// Gives design's Info.plist the bundle identifier identifier (where it has
// one), every other byte kept.
Outcome setIdentifier(const QString &design, const QString &identifier);

} // namespace PlistFile
