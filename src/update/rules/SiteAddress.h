#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Which web addresses the program talks to. The maker's site is HTTPS; plain
// HTTP is taken only for a loopback address given through the environment
// (a test server or a packager's check on this machine).
namespace SiteAddress {

// The variable that overrides the site set at build time.
inline constexpr char overrideVariable[] = "KESTRELBOX_SITE_URL";

struct Site {
    QUrl url; // without a trailing slash; invalid when there is no usable site
    bool loopbackHttpAllowed = false;
};

bool isLoopbackHost(const QString &host);

// The site to use: the override when it is set and usable, otherwise the
// build's own setting when that is HTTPS. An override that is not usable
// (plain HTTP to another machine, another scheme, junk) is ignored.
Site chooseSite(const QString &buildSetting, const QByteArray &overrideValue);

// An address on the site ("/VersionInfo/Kestrelbox.txt"); invalid when the
// site is.
QUrl address(const Site &site, const QString &path);

// Whether a request may go to url: HTTPS, or plain HTTP to a loopback host
// when the site allows it.
bool mayFetch(const QUrl &url, bool loopbackHttpAllowed);

// Whether a redirect from one address to another may be followed: the target
// may be fetched, and an HTTPS address never leads to plain HTTP.
bool mayFollowRedirect(const QUrl &from, const QUrl &to, bool loopbackHttpAllowed);

} // namespace SiteAddress
