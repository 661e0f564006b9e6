#pragma once

#include "update/rules/VersionFile.h"

#include <QString>
#include <QUrl>

#include <optional>

class VersionCheckSocket;

// Once a run: fetch the published version file and announce a newer version.
namespace VersionCheck {

// The version the last version file read named (empty until one was read).
inline QString theVersionString;

// This program's version, as the build defines it.
QString ownVersion();

// The version file and the download on the maker's site; invalid when there
// is no usable site.
QUrl versionFileAddress();
QUrl downloadAddress();

// Starts fetching the version file at address; returns at once. Nothing
// happens for an address that may not be fetched.
void doVersionCheck(VersionCheckSocket &socket, const QUrl &address);

// Reads a downloaded version file: remembers its name and version, and gives
// the notice to show when it names a newer version.
std::optional<VersionNotice> Event_DownloadComplete(const QByteArray &body);

} // namespace VersionCheck
