#include "app/Launch.h"

#include "app/App.h"
#include "app/KestrelboxApplication.h"
#include "platform/DisplayCheck.h"
#include "prefs/FileTypes1.h"

#include <QTimer>

#include <cstdio>

int launchKestrelbox(int argc, char *argv[])
{
    const QString noDisplay = missingDisplayReason();
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "kestrelbox: cannot open a window: %s\n", qPrintable(noDisplay));
        return 2;
    }

    FileTypes1::buildFileTypes();
    KestrelboxApplication application(argc, argv);
    App app;
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &app, &App::Event_Close);
    QTimer::singleShot(0, &app, &App::Event_Open);
    return application.exec();
}
