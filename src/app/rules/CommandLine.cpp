#include "app/rules/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <unistd.h>

namespace CommandLine {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CommandLine", text);
}

struct OwnOption {
    QStringList names;
    const char *description;
};

const std::vector<OwnOption> &ownOptions()
{
    static const std::vector<OwnOption> options {
        { { QStringLiteral("h"), QStringLiteral("help") },
            QT_TRANSLATE_NOOP("CommandLine", "Show this help and exit.") },
        { { QStringLiteral("v"), QStringLiteral("version") },
            QT_TRANSLATE_NOOP("CommandLine", "Show the version and exit.") },
    };
    return options;
}

// The options QGuiApplication, QApplication and the X platform take out of
// the arguments themselves: accepted here, never listed in the help.
const char *const qtOptionsWithValue[] = { "platform", "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "geometry", "qwindowtitle", "title", "qwindowicon", "icon", "session", "display",
    "name", "visual", "style", "stylesheet", "qmljsdebugger" };
const char *const qtFlags[] = { "reverse", "testability", "widgetcount", "nograb", "dograb", "sync" };

void addOptions(QCommandLineParser &parser)
{
    // Qt's options are single-dash words ("-platform xcb"), never bundles of
    // one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OwnOption &option : ownOptions())
        parser.addOption(QCommandLineOption(option.names, tr(option.description)));
    for (const char *name : qtOptionsWithValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char *name : qtFlags) {
        QCommandLineOption option(QString::fromLatin1(name), QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

QString optionLines()
{
    QStringList names;
    int width = 0;
    for (const OwnOption &option : ownOptions()) {
        QStringList spelled;
        for (const QString &name : option.names)
            spelled << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        names << spelled.join(QStringLiteral(", "));
        width = std::max(width, int(names.constLast().size()));
    }
    QString lines;
    for (size_t i = 0; i < ownOptions().size(); ++i) {
        lines += QStringLiteral("  ") + names.at(qsizetype(i)).leftJustified(width + 2)
            + tr(ownOptions()[i].description) + QLatin1Char('\n');
    }
    return lines;
}

QString usageLine()
{
    return tr("Usage: kestrelbox [options] [PATH...]\n");
}

// The bytes an argument stands for. The parser was given every argument as
// Latin-1, one character a byte, so nothing of a name that is not valid text
// in the system's encoding is lost on the way.
QByteArray bytesOf(const QString &argument)
{
    return argument.toLatin1();
}

QByteArray absolute(const QByteArray &path, const QByteArray &workingFolder)
{
    if (path.isEmpty() || path.startsWith('/'))
        return path;
    if (workingFolder.endsWith('/'))
        return workingFolder + path;
    return workingFolder + '/' + path;
}

} // namespace

QString helpText()
{
    return usageLine() + tr("Browse and customise site-builder designs.\n\n")
        + tr("PATH says what the window shows when it opens:\n"
             "  - a design (a folder whose name ends in .svxDesign) is selected in the list\n"
             "    that holds it: the installed or the user designs, or else the uninstalled\n"
             "    designs, which then list the folder around it;\n"
             "  - a folder holding designs is listed as the uninstalled designs;\n"
             "  - a file or folder inside a design of any of these lists is selected there,\n"
             "    its design opened down to it, and shown as if it had been clicked.\n"
             "Relative paths start from the working folder. Given several paths, the last\n"
             "one that can be shown is shown. A path that begins with \"-\" goes after \"--\".\n\n")
        + tr("Options:\n") + optionLines() + QLatin1Char('\n')
        + tr("Qt's own options, such as -platform NAME or -style NAME, are accepted too.\n");
}

Request parse(const QList<QByteArray> &arguments, const QByteArray &workingFolder, const QString &version)
{
    QStringList texts;
    for (const QByteArray &argument : arguments) {
        // The process number an older macOS Finder adds is no option of ours.
        if (!texts.isEmpty() && argument.startsWith("-psn_"))
            continue;
        texts << QString::fromLatin1(argument);
    }
    if (texts.isEmpty())
        texts << QStringLiteral("kestrelbox");

    QCommandLineParser parser;
    addOptions(parser);
    Request request;
    if (!parser.parse(texts)) {
        request.action = Action::Error;
        // Back from Latin-1 to the system's encoding, so that an option
        // written with letters beyond ASCII reads as it was typed.
        const QString reason = QFile::decodeName(bytesOf(parser.errorText()));
        request.text = QStringLiteral("kestrelbox: ") + reason + QLatin1Char('\n') + usageLine()
            + tr("Try \"kestrelbox --help\" for more.\n");
        return request;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        request.action = Action::Help;
        request.text = helpText();
        return request;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        request.action = Action::Version;
        request.text = QStringLiteral("Kestrelbox ") + version + QLatin1Char('\n');
        return request;
    }
    const QStringList positional = parser.positionalArguments();
    for (const QString &argument : positional)
        request.paths << absolute(bytesOf(argument), workingFolder);
    return request;
}

int exitStatus(Action action)
{
    switch (action) {
    case Action::Help:
    case Action::Version:
        return 0;
    case Action::Error:
        return 2;
    case Action::Run:
        break;
    }
    return 0;
}

QByteArray workingFolder()
{
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return QByteArray(buffer.data());
}

} // namespace CommandLine
