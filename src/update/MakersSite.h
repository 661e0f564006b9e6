#pragma once

#include "update/rules/SiteAddress.h"

#include <QString>

namespace MakersSite {

// The maker's web site: the build's setting, or the KESTRELBOX_SITE_URL
// variable when it names a usable site (see SiteAddress).
SiteAddress::Site site();

// The same site as text, without a trailing slash; empty when there is none.
QString siteUrl();

} // namespace MakersSite
