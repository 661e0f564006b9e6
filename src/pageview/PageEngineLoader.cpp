#include "pageview/PageEngineLoader.h"

#include "pageview/PageSurface.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

namespace {

#ifndef KESTRELBOX_BIN_TO_PAGE_ENGINE
#define KESTRELBOX_BIN_TO_PAGE_ENGINE ""
#endif

struct Loaded {
    bool tried = false;
    PageEngine *engine = nullptr;
    QString why;
};

Loaded &loaded()
{
    static Loaded state;
    return state;
}

QString tr(const char *text)
{
    return QCoreApplication::translate("PageEngineLoader", text);
}

} // namespace

namespace PageEngineLoader {

bool builtIn()
{
#ifdef KESTRELBOX_HAVE_PAGE_VIEW
    return true;
#else
    return false;
#endif
}

QString modulePath()
{
    const QString given = qEnvironmentVariable("KESTRELBOX_PAGE_ENGINE");
    if (!given.isEmpty())
        return given;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
        + QStringLiteral(KESTRELBOX_BIN_TO_PAGE_ENGINE) + QStringLiteral("/libkestrelbox_pageengine.so"));
}

PageEngine *engine(QString *why)
{
    Loaded &state = loaded();
    if (!state.tried) {
        state.tried = true;
        if (!builtIn()) {
            state.why = tr("The page view is not part of this build of Kestrelbox.");
        } else {
            // The module stays loaded for the rest of the run: the engine's
            // threads and processes outlive any one page.
            auto *loader = new QPluginLoader(modulePath(), qApp);
            loader->setLoadHints(QLibrary::PreventUnloadHint);
            QObject *instance = loader->instance();
            state.engine = instance ? qobject_cast<PageEngine *>(instance) : nullptr;
            if (!state.engine) {
                state.why = tr("The page view is not installed: its libraries (Qt WebEngine) could not be "
                               "loaded.");
                qWarning(
                    "kestrelbox: the page engine could not be loaded: %s", qPrintable(loader->errorString()));
            }
        }
    }
    if (why)
        *why = state.why;
    return state.engine;
}

} // namespace PageEngineLoader
