/*
 * Each call rereads the environment and picks the site afresh through SiteAddress::chooseSite.
 */
#include "update/MakersSite.h"

namespace MakersSite {

SiteAddress::Site site()
{
    return SiteAddress::chooseSite(
        QStringLiteral(KESTRELBOX_SITE_URL), qgetenv(SiteAddress::overrideVariable));
}

QString siteUrl()
{
    return site().url.toString();
}

} // namespace MakersSite
