/*
 * Decides which addresses the update code may talk to. asSite reduces text to a bare origin and
 * path. chooseSite takes the override if mayFetch accepts it, allowing loopback HTTP, and
 * otherwise the build setting only as HTTPS. address appends a path to the chosen site.
 * mayFollowRedirect adds a no-downgrade rule on top of mayFetch.
 */
#include "update/rules/SiteAddress.h"

#include <QStringList>

namespace {

bool isHttps(const QUrl &url)
{
    return url.scheme() == QLatin1String("https");
}

bool isHttp(const QUrl &url)
{
    return url.scheme() == QLatin1String("http");
}

// A site is a bare origin with an optional path: no user name, password,
// query or fragment that could smuggle another meaning in.
QUrl asSite(const QString &text)
{
    QString trimmed = text.trimmed();
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery()
        || url.hasFragment())
        return {};
    return url;
}

} // namespace

namespace SiteAddress {

bool isLoopbackHost(const QString &host)
{
    const QString name = host.toLower();
    if (name == QLatin1String("localhost") || name == QLatin1String("::1"))
        return true;
    const QString v4 = name.startsWith(QLatin1String("::ffff:")) ? name.mid(7) : name;
    const QStringList parts = v4.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return name == QLatin1String("0:0:0:0:0:0:0:1");
    for (const QString &part : parts) {
        bool number = false;
        const int value = part.toInt(&number);
        // Four numeric parts of at most three digits, each 0 to 255; "127.1" has two parts and
        // fails, "0127.0.0.1" fails on length.
        if (!number || value < 0 || value > 255 || part.size() > 3)
            return false;
    }
    return parts.first().toInt() == 127;
}

Site chooseSite(const QString &buildSetting, const QByteArray &overrideValue)
{
    if (!overrideValue.isEmpty()) {
        const QUrl url = asSite(QString::fromUtf8(overrideValue));
        // Loopback HTTP is allowed for the override, and the site keeps that permission only when
        // the override really is plain HTTP.
        if (mayFetch(url, true))
            return { url, isHttp(url) };
    }
    const QUrl built = asSite(buildSetting);
    // Loopback not allowed, so only an HTTPS build setting survives.
    if (mayFetch(built, false))
        return { built, false };
    return {};
}

QUrl address(const Site &site, const QString &path)
{
    if (!site.url.isValid())
        return {};
    QUrl url = site.url;
    url.setPath(url.path() + path);
    return url;
}

bool mayFetch(const QUrl &url, bool loopbackHttpAllowed)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (isHttps(url))
        return true;
    // Any scheme other than https and http ends here as false.
    return loopbackHttpAllowed && isHttp(url) && isLoopbackHost(url.host());
}

bool mayFollowRedirect(const QUrl &from, const QUrl &to, bool loopbackHttpAllowed)
{
    // Only a downgrade is refused; HTTP to HTTPS passes on to mayFetch.
    if (isHttps(from) && !isHttps(to))
        return false;
    return mayFetch(to, loopbackHttpAllowed);
}

} // namespace SiteAddress
