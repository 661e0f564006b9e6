#pragma once

#include <QString>

#include <optional>

// Versions are dotted numbers ("3", "3.0.1", "3.10"), compared field by
// field; a missing field counts as 0, so 3.1 and 3.1.0 are the same version.
namespace VersionCompare {

// True when text is one or more runs of ASCII digits joined by single dots,
// with nothing else (surrounding blanks aside). Pre-releases such as "3.1b2"
// are not versions here.
bool isDottedVersion(const QString &text);

// Negative, zero or positive as a is older than, the same as or newer than b;
// nothing when either is not a dotted version. Fields of any length compare
// as numbers, without overflow.
std::optional<int> compare(const QString &a, const QString &b);

// Whether published names a version newer than own; false whenever either is
// not a dotted version.
bool isNewer(const QString &own, const QString &published);

} // namespace VersionCompare
