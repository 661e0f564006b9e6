#include "DesignRequestGuard.h"

#include "pageview/rules/DesignPage.h"

void DesignRequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (DesignPage::allowsRequest(info.requestUrl(), m_host))
        return;
    info.block(true);
    if (m_refused)
        m_refused(info.requestUrl().toString());
}
