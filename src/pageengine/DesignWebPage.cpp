#include "DesignWebPage.h"

#include "pageview/rules/DesignPage.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QWebEngineCertificateError>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

DesignWebPage::DesignWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    connect(
        this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
            Q_EMIT dialogRefused();
        });
    connect(this, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        request.reject();
        Q_EMIT dialogRefused();
    });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
        [this](QWebEngineRegisterProtocolHandlerRequest request) {
            request.reject();
            Q_EMIT dialogRefused();
        });
    // An authenticator left empty cancels the request; a certificate error
    // rejected stops the load. Neither asks the user.
    connect(this, &QWebEnginePage::authenticationRequired, this, [this](const QUrl &, QAuthenticator *asked) {
        *asked = QAuthenticator();
        Q_EMIT dialogRefused();
    });
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
        [this](const QUrl &, QAuthenticator *asked, const QString &) {
            *asked = QAuthenticator();
            Q_EMIT dialogRefused();
        });
    connect(this, &QWebEnginePage::certificateError, this,
        [](QWebEngineCertificateError error) { error.rejectCertificate(); });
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

void DesignWebPage::javaScriptAlert(const QUrl &, const QString &)
{
    Q_EMIT dialogRefused();
}

bool DesignWebPage::javaScriptConfirm(const QUrl &, const QString &message)
{
    Q_EMIT dialogRefused();
    // The engine asks the same when a page that holds on to being left
    // (beforeunload) is reloaded: the page is left, so that it shows the
    // design as it now is.
    return message
        == QCoreApplication::translate("QWebEnginePage",
            "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

bool DesignWebPage::javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *)
{
    Q_EMIT dialogRefused();
    return false;
}

QStringList DesignWebPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    Q_EMIT dialogRefused();
    return {};
}
