#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the program's arguments ask for, decided before any window system is
// touched: help and the version are answered on the terminal, a wrong option
// is refused, and anything else starts the window with the paths given.
// Qt's own options (-platform NAME, -style NAME, -reverse, ...) are accepted
// and left for the application object to take.
namespace CommandLine {

enum class Action {
    Run, // start the window
    Help, // print text on standard output, exit 0
    Version, // print text on standard output, exit 0
    Error, // print text on standard error, exit 2
};

struct Request {
    Action action = Action::Run;
    // For Help and Version the whole output; for Error the reason and the
    // usage. Ends with a newline.
    QString text;
    // The paths to show, as absolute file system bytes in the order given:
    // relative ones are taken from the working folder, nothing is cleaned,
    // and an empty argument stays empty (it names nothing).
    QList<QByteArray> paths;
};

// arguments: the program's arguments as the system gave them, its own name
// first; workingFolder: the absolute folder relative paths start from;
// version: the program's version, as "3.0".
Request parse(const QList<QByteArray> &arguments, const QByteArray &workingFolder, const QString &version);

// The exit status for a request that ends the program without a window.
int exitStatus(Action action);

// The help text: the usage, what PATH does, the options.
QString helpText();

// The working folder's bytes as the system holds them, or empty.
QByteArray workingFolder();

} // namespace CommandLine
