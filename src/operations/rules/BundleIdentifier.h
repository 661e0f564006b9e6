#pragma once

#include <QSet>
#include <QString>

// A design's bundle identifier (CFBundleIdentifier in its Info.plist), by
// which the site builder tells designs apart: letters, digits, "." and "-".
namespace BundleIdentifier {

// Whether identifier is one: not empty, only those characters, no empty part.
bool isValid(const QString &identifier);

// The identifier of a copy of the design identified by original: original
// made valid (any other character becomes "-"), without the "-copy" or
// "-copy-N" a copy of a copy has, then "-copy", "-copy-2", … until it is
// none of taken (letter case ignored).
QString forCopy(const QString &original, const QSet<QString> &taken);

} // namespace BundleIdentifier
