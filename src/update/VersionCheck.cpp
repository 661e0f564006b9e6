#include "update/VersionCheck.h"

#include "platform/Paths.h"
#include "update/VersionCheckSocket.h"
#include "update/rules/SiteAddress.h"

namespace VersionCheck {

QString ownVersion()
{
    return QStringLiteral(KESTRELBOX_VERSION);
}

QUrl versionFileAddress()
{
    return SiteAddress::address(Paths::site(), QStringLiteral("/VersionInfo/Kestrelbox.txt"));
}

QUrl downloadAddress()
{
    return SiteAddress::address(Paths::site(), QStringLiteral("/kestrelbox.zip"));
}

void doVersionCheck(VersionCheckSocket &socket, const QUrl &address)
{
    socket.fetch(address, Paths::site().loopbackHttpAllowed);
}

std::optional<VersionNotice> Event_DownloadComplete(const QByteArray &body)
{
    theVersionString = VersionFile::parse(body).version;
    return versionNoticeFor(body, ownVersion());
}

} // namespace VersionCheck
