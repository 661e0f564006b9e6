#include "PageEnginePlugin.h"

#include "DesignView.h"
#include "EngineSwitches.h"
#include "pageview/rules/DesignPage.h"

#include <QWebEngineUrlScheme>

PageEnginePlugin::PageEnginePlugin()
{
    // A scheme must be known before the engine's first profile exists; the
    // module is loaded before any page is made, which is early enough. (The
    // engine's other need, Qt::AA_ShareOpenGLContexts, has to be set before
    // the application object exists: the program sets it at start-up.)
    static const bool registered = [] {
        QWebEngineUrlScheme design(DesignPage::scheme);
        design.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        design.setFlags(
            QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
        QWebEngineUrlScheme::registerScheme(design);
        return true;
    }();
    Q_UNUSED(registered);
}

PageSurface *PageEnginePlugin::createSurface(QWidget *parent)
{
    // The first view makes the engine's first profile, which starts the engine.
    const EngineSwitches switches;
    return new DesignView(parent);
}
