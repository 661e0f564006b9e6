/*
 * Ties the check together: addresses are built on the site chosen at call time, the fetch inherits
 * that site's loopback permission, and a downloaded body becomes a notice.
 */
#include "update/VersionCheck.h"

#include "update/MakersSite.h"
#include "update/VersionCheckSocket.h"
#include "update/rules/SiteAddress.h"

namespace VersionCheck {

QString ownVersion()
{
    return QStringLiteral(KESTRELBOX_VERSION);
}

QUrl versionFileAddress()
{
    return SiteAddress::address(MakersSite::site(), QStringLiteral("/VersionInfo/Kestrelbox.txt"));
}

QUrl downloadAddress()
{
    return SiteAddress::address(MakersSite::site(), QStringLiteral("/kestrelbox.zip"));
}

void doVersionCheck(VersionCheckSocket &socket, const QUrl &address)
{
    socket.fetch(address, MakersSite::site().loopbackHttpAllowed);
}

std::optional<VersionNotice> Event_DownloadComplete(const QByteArray &body)
{
    // Stored even when the version is not newer, and before the comparison.
    theVersionString = VersionFile::parse(body).version;
    return versionNoticeFor(body, ownVersion());
}

} // namespace VersionCheck
