#include "app/Launch.h"

#include "app/App.h"
#include "app/KestrelboxApplication.h"
#include "operations/rules/PartialCopies.h"
#include "platform/DisplayCheck.h"
#include "platform/Paths.h"
#include "platform/TerminationSignals.h"
#include "prefs/FileTypes1.h"

#include <QSessionManager>
#include <QTimer>

#include <memory>

int launchKestrelbox(int argc, char *argv[])
{
    FileTypes1::buildFileTypes();
    auto displayGuard = std::make_unique<DisplayGuard>();
    KestrelboxApplication application(argc, argv);
    displayGuard.reset();
    App app;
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
