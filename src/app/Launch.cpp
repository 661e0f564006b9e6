#include "app/Launch.h"

#include "app/App.h"
#include "app/KestrelboxApplication.h"
#include "app/rules/CommandLine.h"
#include "operations/rules/PartialCopies.h"
#include "pageview/PageEngineLoader.h"
#include "platform/DisplayCheck.h"
#include "platform/Paths.h"
#include "platform/TerminationSignals.h"
#include "prefs/FileTypes1.h"

#include <QSessionManager>
#include <QTimer>

#include <cstdio>
#include <memory>

int launchKestrelbox(int argc, char *argv[])
{
    // Help, the version and a wrong option are answered before any window
    // system is looked for, so they work over ssh and in scripts.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    const CommandLine::Request request
        = CommandLine::parse(arguments, CommandLine::workingFolder(), QStringLiteral(KESTRELBOX_VERSION));
    if (request.action != CommandLine::Action::Run) {
        std::FILE *stream = request.action == CommandLine::Action::Error ? stderr : stdout;
        std::fputs(request.text.toLocal8Bit().constData(), stream);
        std::fflush(stream);
        return CommandLine::exitStatus(request.action);
    }

    FileTypes1::buildFileTypes();
    auto displayGuard = std::make_unique<DisplayGuard>();
    // The Page view's engine (loaded later, if ever) shares the window's GL
    // contexts; this must be asked before the application object exists.
    if (PageEngineLoader::builtIn())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    KestrelboxApplication application(argc, argv);
    displayGuard.reset();
    App app;
    app.setStartPaths(request.paths);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &app, &App::Event_Close);
    // Logout, shutdown and a closed terminal end the program in order, as
    // the session manager's request to save does.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &app, &App::endInOrder);
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &app,
        [&app](QSessionManager &) { app.endInOrder(); });
    // Copies that a crash or a kill interrupted are left under hidden names;
    // their processes have ended, so nothing will finish them.
    PartialCopies::removeRecordedLeftovers(Paths::copyRecordFile(), { Paths::userDesignsFolder() });
    QTimer::singleShot(0, &app, &App::Event_Open);
    return application.exec();
}
