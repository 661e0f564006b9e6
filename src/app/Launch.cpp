#include "app/Launch.h"

#include <QApplication>

int launchKestrelbox(int argc, char *argv[])
{
    QApplication application(argc, argv);
    return 0;
}
