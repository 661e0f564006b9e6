#pragma once

#include <QString>

// Starts an application bundle, detached, and brings it to the front.
namespace AppLauncher {

struct Result {
    bool ok = false;
    QString error; // for the user
};

Result launch(const QString &bundle);

// The program inside a bundle that this system can run, or empty.
QString bundleExecutable(const QString &bundle);

} // namespace AppLauncher
