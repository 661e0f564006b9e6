/*
 * Data-driven tests of CommandLine::parse. Each row gives the arguments after the program path,
 * the expected action, the expected absolute paths, and texts the output must or must not hold.
 * The test slot prepends a program path and parses against a fixed working folder and version
 * "9.1". It then checks that a Run request has empty text and that any other request ends in a
 * newline. Further slots pin the exact version line, a relative path from the root folder, the
 * exit status per action, and that CommandLine::workingFolder names the process's current folder.
 */
#include "app/rules/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using CommandLine::Action;

namespace {

// A fixed absolute folder, so expected paths are built by plain concatenation and never depend on
// where the test runs.
const QByteArray workingFolder = "/home/ann/sites";

} // namespace

// The program's arguments: help and the version, wrong options, Qt's own
// options left alone, and the paths to show, made absolute byte for byte.
class CommandLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arguments_data()
    {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QByteArrayList>("paths");
        // Texts the output holds, or must not hold when written "!text".
        QTest::addColumn<QStringList>("says");

        // Actions go into an int column and are cast back in the test slot, so the data needs no
        // registered metatype for Action.
        const auto run = int(Action::Run);
        const auto help = int(Action::Help);
        const auto version = int(Action::Version);
        const auto error = int(Action::Error);
        const QStringList usage { "Usage: kestrelbox [options] [PATH...]" };
        // Help must list each option and Qt's -platform, but the entries marked with "!" must be
        // absent from it.
        const QStringList helpLines = usage
            + QStringList { "-h, --help", "-v, --version", "last\none that can be shown is shown",
                  "uninstalled", "folder holding designs", "-platform NAME", "!help-all", "!platformtheme" };

        QTest::newRow("nothing") << QByteArrayList {} << run << QByteArrayList {} << QStringList {};
        QTest::newRow("--version") << QByteArrayList { "--version" } << version << QByteArrayList {}
                                   << QStringList { "Kestrelbox 9.1\n" };
        QTest::newRow("-v") << QByteArrayList { "-v" } << version << QByteArrayList {}
                            << QStringList { "Kestrelbox 9.1\n" };
        QTest::newRow("--help") << QByteArrayList { "--help" } << help << QByteArrayList {} << helpLines;
        QTest::newRow("-h") << QByteArrayList { "-h" } << help << QByteArrayList {} << helpLines;
        // Help wins even when it comes last after a path and the version, and then no paths are
        // reported.
        QTest::newRow("help before the version and paths") << QByteArrayList { "Mine.svxDesign", "--version",
            "--help" } << help << QByteArrayList {} << helpLines;
        QTest::newRow("version with Qt's options")
            << QByteArrayList { "-platform", "xcb", "--version" } << version << QByteArrayList {}
            << QStringList { "Kestrelbox 9.1\n" };

        QTest::newRow("unknown long option")
            << QByteArrayList { "--frobnicate", "Mine.svxDesign" } << error << QByteArrayList {}
            << usage + QStringList { "kestrelbox: Unknown option 'frobnicate'.", "--help" };
        QTest::newRow("unknown short option")
            << QByteArrayList { "-x" } << error << QByteArrayList {} << usage + QStringList { "'x'" };
        // "-hv" is not taken as -h plus -v; the whole "hv" is named as the unknown option.
        QTest::newRow("letters run together are one word")
            << QByteArrayList { "-hv" } << error << QByteArrayList {} << usage + QStringList { "'hv'" };
        // A Qt option that takes a value fails when it is the last argument, even after a valid
        // path.
        QTest::newRow("Qt option without its value")
            << QByteArrayList { "Mine.svxDesign", "-platform" } << error << QByteArrayList {}
            << usage + QStringList { "Missing value after '-platform'" };
        // The expected text is decoded the way file names are, so the row holds under any local
        // 8-bit encoding.
        QTest::newRow("unknown option with a Latin-1 byte")
            << QByteArrayList { "--caf\xe9" } << error << QByteArrayList {}
            << usage + QStringList { QFile::decodeName("'caf\xe9'") };

        // Qt's options are skipped with their values, whether the value is separate or joined by
        // "=", so only the design is taken as a path.
        QTest::newRow("Qt's options are left to Qt")
            << QByteArrayList { "-platform", "offscreen", "--style=fusion", "-reverse", "-qwindowtitle", "T",
                   "Mine.svxDesign", "-stylesheet=a.qss", "-session", "s1" }
            << run << QByteArrayList { workingFolder + "/Mine.svxDesign" } << QStringList {};
        QTest::newRow("macOS process number")
            << QByteArrayList { "-psn_0_1234567", "Mine.svxDesign" } << run
            << QByteArrayList { workingFolder + "/Mine.svxDesign" } << QStringList {};
        // Absolute paths are not cleaned: doubled and trailing slashes survive.
        QTest::newRow("absolute path as given")
            << QByteArrayList { "/srv/designs//Blue.svxDesign/" } << run
            << QByteArrayList { "/srv/designs//Blue.svxDesign/" } << QStringList {};
        // Relative paths are joined to the working folder with one slash and not normalised, so
        // ".." and "." stay as written.
        QTest::newRow("relative paths start from the working folder")
            << QByteArrayList { "Downloads/../Blue.svxDesign", "./a b/c.css" } << run
            << QByteArrayList { workingFolder + "/Downloads/../Blue.svxDesign",
                   workingFolder + "/./a b/c.css" }
            << QStringList {};
        QTest::newRow("paths in the order given")
            << QByteArrayList { "b", "/a", "c" } << run
            << QByteArrayList { workingFolder + "/b", "/a", workingFolder + "/c" } << QStringList {};
        // After "--" every argument is a path, even one that looks like an option such as
        // "--help".
        QTest::newRow("a path that begins with a dash after --")
            << QByteArrayList { "--", "-odd.svxDesign", "--help" } << run
            << QByteArrayList { workingFolder + "/-odd.svxDesign", workingFolder + "/--help" }
            << QStringList {};
        // Paths stay bytes end to end, so sequences that are invalid in UTF-8 pass through
        // unchanged.
        QTest::newRow("a name with a Latin-1 byte keeps its bytes")
            << QByteArrayList { "Caf\xe9.svxDesign", "/tmp/\xff\xfe/x" } << run
            << QByteArrayList { workingFolder + "/Caf\xe9.svxDesign", "/tmp/\xff\xfe/x" } << QStringList {};
        // An empty argument is not joined to the working folder; it stays an empty path.
        QTest::newRow("an empty argument stays empty")
            << QByteArrayList { "" } << run << QByteArrayList { "" } << QStringList {};
    }

    void arguments()
    {
        QFETCH(QByteArrayList, arguments);
        QFETCH(int, action);
        QFETCH(QByteArrayList, paths);
        QFETCH(QStringList, says);
        // A program path is prepended because parse takes the full argument list, and the rows
        // show that the first entry never becomes a path.
        const CommandLine::Request request
            = CommandLine::parse(QByteArrayList { "/usr/bin/kestrelbox" } + arguments, workingFolder, "9.1");
        QCOMPARE(int(request.action), action);
        QCOMPARE(request.paths, paths);
        if (request.action == Action::Run)
            QVERIFY(request.text.isEmpty());
        else
            QVERIFY(request.text.endsWith('\n'));
        for (const QString &text : says) {
            // A leading "!" turns the check into one for absence; on failure the whole output is
            // printed.
            if (text.startsWith('!'))
                QVERIFY2(!request.text.contains(text.mid(1)), qPrintable(request.text));
            else
                QVERIFY2(request.text.contains(text), qPrintable(request.text));
        }
    }

    void theVersionLineIsTheWholeOutput()
    {
        const CommandLine::Request request
            = CommandLine::parse({ "kestrelbox", "--version" }, workingFolder, "3.0");
        // Nothing precedes or follows the version line; "3.0" also shows that the version comes
        // from the argument, not the build.
        QCOMPARE(request.text, QString("Kestrelbox 3.0\n"));
    }

    void relativePathsFromTheRootFolder()
    {
        // With "/" as the working folder the joined path has a single slash, "/srv", not "//srv".
        const CommandLine::Request request = CommandLine::parse({ "kestrelbox", "srv" }, "/", "3.0");
        QCOMPARE(request.paths, QByteArrayList { "/srv" });
    }

    void exitStatuses_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("status");
        QTest::newRow("help") << int(Action::Help) << 0;
        QTest::newRow("version") << int(Action::Version) << 0;
        // Help and version succeed with 0 and errors give 2; Run is not listed, since it has no
        // early exit.
        QTest::newRow("error") << int(Action::Error) << 2;
    }

    void exitStatuses()
    {
        QFETCH(int, action);
        QFETCH(int, status);
        QCOMPARE(CommandLine::exitStatus(Action(action)), status);
    }

    void theWorkingFolderIsTheProcesses()
    {
        // The system's own answer, compared by what it names.
        const QByteArray folder = CommandLine::workingFolder();
        QVERIFY(folder.startsWith('/'));
        // Canonical paths are compared, so a symbolic link in the current folder cannot make one
        // folder look like two.
        QCOMPARE(QFileInfo(QFile::decodeName(folder)).canonicalFilePath(), QDir::current().canonicalPath());
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
