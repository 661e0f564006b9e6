#include "DesignWebPage.h"

#include "pageview/rules/DesignPage.h"

#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

DesignWebPage::DesignWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    connect(
        this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
        });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
        [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
        [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
}

bool DesignWebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    return !DesignPage::relativePathOf(url, m_host).isEmpty();
}

QWebEnginePage *DesignWebPage::createWindow(WebWindowType)
{
    return nullptr;
}

void DesignWebPage::javaScriptConsoleMessage(
    JavaScriptConsoleMessageLevel, const QString &, int, const QString &)
{
    // The design's own messages are for its author's browser, not the terminal.
}
