/*
 * Exercises the FinderScripts runner and the four shell scripts it drives against real files in
 * temporary folders. The runner tests write small sh scripts, run them through runScript and
 * startScript, and check how output is trimmed, how errors are worded, how timeouts end a script,
 * and that processes a script started are stopped with it. The trash and duplicate tests give
 * items awkward names, compare snapshot maps of a tree taken before and after, and read .trashinfo
 * records under $XDG_DATA_HOME/Trash. The reveal and open tests use helper programs that write
 * what they received to the file named by STANDIN_RECORD, and a file manager process that claims
 * org.freedesktop.FileManager1 on the session bus. That process is kept in m_fileManager across
 * tests, and each test starts or stops it as it needs. initTestCase requires throwaway XDG data
 * and config folders before any other test runs.
 */
#include "platform/FinderScripts.h"
#include "platform/Paths.h"

#include "TestFiles.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Bus name the reveal tests wait for: startFileManager waits until it is registered, and
// stopFileManager waits until it is gone.
const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// Names that break scripts which quote carelessly, build command lines or
// paste paths into other languages (the GVariant text of a D-Bus call).
// The same script started without waiting: what it delivers later, and
// whether the call returned before delivering (it must never deliver at once).
struct Started {
    // Read right after startScript returns, so it is true only if the callback ran inside the call
    // itself.
    bool deliveredAtOnce = false;
    // Stays empty when nothing arrived before the deadline in startAndWait.
    std::optional<ScriptResult> result;
};

// Starts a script with a QObject on the stack as receiver, then spins the event loop until the
// callback fills the result or the deadline passes. The receiver is destroyed on return, so a
// result that arrives later cannot reach this frame.
Started startAndWait(const QString &path, const QStringList &arguments, std::chrono::milliseconds timeout)
{
    Started started;
    QObject context;
    FinderScripts::startScript(path, arguments, timeout, &context,
        [&started](const ScriptResult &result) { started.result = result; });
    // Any value here means startScript called the callback before returning, which the tests
    // reject.
    started.deliveredAtOnce = started.result.has_value();
    // Allows 30 s beyond the runner's own timeout, so a script that hangs is still reported by the
    // runner and not cut off by this loop.
    QDeadlineTimer deadline(timeout + 30s);
    while (!started.result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return started;
}

void addAwkwardNames()
{
    // One column, "name", shared by the trash, reveal and open tests. Each row is a file name that
    // a script handling paths carelessly would split, glob, expand or misquote.
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("plain.txt");
    QTest::newRow("spaces and a tab") << QStringLiteral("two  spaces and a\ttab.txt");
    QTest::newRow("single quote") << QStringLiteral("it's.txt");
    QTest::newRow("double quotes") << QStringLiteral("say \"cheese\".txt");
    QTest::newRow("leading dash") << QStringLiteral("-rf");
    QTest::newRow("double dash") << QStringLiteral("--help");
    QTest::newRow("non-ASCII") << QStringLiteral("Grüße 東京 ☃.txt");
    QTest::newRow("newline") << QStringLiteral("first\nsecond.txt");
    QTest::newRow("percent") << QStringLiteral("100% %41%2F%0A.txt");
    QTest::newRow("shell syntax") << QStringLiteral("$(touch pwned) `id`; a|b & *?[x] \\ ~.txt");
    QTest::newRow("GVariant syntax") << QStringLiteral("'], ['file:x'], ('\".txt");
}

// Every entry of a folder, hidden ones and dangling links included, sorted.
QStringList entries(const QString &folder)
{
    QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Sorted so that comparisons with expected lists do not depend on the order the directory
    // returns.
    names.sort();
    return names;
}

// An item as a map from relative path to what is there: a folder, a link and
// its target as written, or a file and its bytes. Links are never followed.
QMap<QString, QByteArray> snapshot(const QString &path)
{
    QMap<QString, QByteArray> items;
    // Gives one map value per entry. For example, a file "a.css" holding "x" gives "file x", the
    // same file with the owner execute bit gives "executable x", and a link to main.css gives
    // "link main.css".
    const auto describe = [](const QString &item) -> QByteArray {
        const QFileInfo info(item);
        // The link test comes first because QFileInfo reports a link to a folder as a folder as
        // well; read_symlink returns the target text as written, relative or absolute.
        if (info.isSymLink())
            return "link "
                + QByteArray::fromStdString(
                    std::filesystem::read_symlink(QFile::encodeName(item).toStdString()).string());
        if (info.isDir())
            return "folder";
        QByteArray description = "file ";
        if (info.isExecutable())
            description = "executable ";
        return description + TestFiles::read(item);
    };
    // The item itself is stored under ".", so a link or a file given as the root is still
    // compared.
    items.insert(QStringLiteral("."), describe(path));
    const QFileInfo info(path);
    // Does not descend into a root that is a link to a folder; that root shows up only as its link
    // text.
    if (info.isDir() && !info.isSymLink()) {
        QDirIterator iterator(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (iterator.hasNext()) {
            const QString item = iterator.next();
            // Keys are relative to the root, so a snapshot of the original and one of its copy or
            // trashed form compare equal when their contents match.
            items.insert(QDir(path).relativeFilePath(item), describe(item));
        }
    }
    return items;
}

bool makeLink(const QString &target, const QString &link)
{
    std::error_code error;
    // The target is stored exactly as given, so a relative target resolves against the link's own
    // folder and not against the working directory.
    std::filesystem::create_symlink(
        QFile::encodeName(target).toStdString(), QFile::encodeName(link).toStdString(), error);
    // Returns false on any failure, for example when something already exists at the link path.
    return !error;
}

// The arguments the stand-in application recorded, or nothing when it did not run.
std::optional<QStringList> recordedArguments(const QString &recordPath)
{
    // A missing record file means the application never ran, and gives nullopt rather than an
    // empty list.
    QFile record(recordPath);
    if (!record.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList arguments;
    const QList<QByteArray> parts = record.readAll().split('\0');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        arguments.append(QFile::decodeName(parts.at(i)));
    return arguments;
}

// Quotes a path for the Exec key of a desktop entry: in double quotes, with a
// backslash before each double quote, backquote, dollar sign and backslash;
// then every backslash doubled by the key file's own escaping.
QString execQuoted(const QString &path)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // Traced for the path a"b\c: the loop gives "a\"b\\c" with its quotes, then doubling every
    // backslash gives "a\\"b\\\\c". The backslashes added by the loop are doubled too, because the
    // key file unescapes once before the Exec rules apply.
    return quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
}

// extraLines is appended verbatim after the Exec line, so each extra line must carry its own final
// newline.
bool writeDesktopEntry(const QString &path, const QString &exec, const QString &extraLines = {})
{
    return TestFiles::write(path,
        "[Desktop Entry]\nType=Application\nName=Stand-in\nExec=" + exec.toUtf8() + "\n"
            + extraLines.toUtf8());
}

// A process counts as alive while /proc has its stat file and its state is anything but Z. A
// zombie has exited and only waits for its parent to collect it.
bool isProcessAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The state comes right after the command name in parentheses. The last ')' is used because
    // the name itself may contain one: in "42 (a) b) S 1 ..." the state is S, two characters past
    // the last ')'.
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName >= 0 && line.mid(afterName + 2, 1) != "Z";
}

// Sets an environment variable for one scope; the scripts inherit it.
class ScopedEnvironment
{
public:
    // m_wasSet and m_old are captured in the initializer list, before the body overwrites the
    // variable, so the destructor can put back the value the variable had before.
    ScopedEnvironment(const char *name, const QString &value)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~ScopedEnvironment()
    {
        // Telling unset from set-but-empty lets the destructor restore the exact earlier state
        // instead of leaving an empty variable behind.
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    // Copying is disabled so that two objects never restore the same variable twice, in an order
    // that would be wrong.
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// Path of an installed script in Paths::scriptsFolder, the folder the program runs its scripts
// from, as opposed to the source tree that scriptsAreInstalled also checks.
QString script(const QString &name)
{
    return Paths::scriptsFolder() + QLatin1Char('/') + name;
}

} // namespace

class FinderScriptsTest : public QObject
{
    Q_OBJECT

private:
    // Follows the home trash layout: files/ holds the trashed items and info/ holds a
    // NAME.trashinfo record for each one.
    QString trashFolder() const { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash"); }

    // The name under which the trash keeps the item that was at originalPath,
    // found through the .trashinfo records; empty when it is not there.
    QString trashedName(const QString &originalPath) const
    {
        const QString infoFolder = trashFolder() + QStringLiteral("/info");
        const QStringList records
            = QDir(infoFolder).entryList({ QStringLiteral("*.trashinfo") }, QDir::Files | QDir::Hidden);
        // A record counts only if it has the [Trash Info] header and a DeletionDate line, and if
        // its percent-decoded Path equals originalPath exactly. Path=/tmp/a%20b.txt, for example,
        // matches /tmp/a b.txt.
        for (const QString &record : records) {
            const QList<QByteArray> lines
                = TestFiles::read(infoFolder + QLatin1Char('/') + record).split('\n');
            if (!lines.contains("[Trash Info]"))
                continue;
            bool dated = false;
            QString path;
            for (const QByteArray &line : lines) {
                if (line.startsWith("Path="))
                    path = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5)));
                dated = dated || line.startsWith("DeletionDate=");
            }
            if (dated && path == originalPath)
                return record.chopped(int(qstrlen(".trashinfo")));
        }
        return {};
    }

    bool hasSessionBus() const { return QDBusConnection::sessionBus().isConnected(); }

    bool isFileManagerOnBus() const
    {
        // Asks the bus daemon whether any connection currently owns the name, whatever process
        // that is.
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(fileManagerService).value();
    }

    // Starts the stand-in file manager unless it runs already.
    void startFileManager()
    {
        // Keeps a file manager that is still running from an earlier test, so tests after the
        // first reuse one process.
        if (m_fileManager && m_fileManager->state() == QProcess::Running)
            return;
        m_fileManager = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The file manager writes the URIs it is asked to show to this path; the reveal tests read
        // them from it.
        environment.insert(QStringLiteral("STANDIN_RECORD"), m_fileManagerRecord);
        m_fileManager->setProcessEnvironment(environment);
        // The child's error output goes to the test's own output, so its messages appear in the
        // log next to the failures.
        m_fileManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_fileManager->start(QStringLiteral(STANDIN_FILEMANAGER), {});
        // A failed QVERIFY here returns only from this helper; callers check
        // QTest::currentTestFailed afterwards.
        QVERIFY2(m_fileManager->waitForStarted(), qPrintable(m_fileManager->errorString()));
        // Waits until the name is registered or the process has exited, so a process that dies at
        // start does not cost the full 10 s.
        QTRY_VERIFY_WITH_TIMEOUT(isFileManagerOnBus() || m_fileManager->state() != QProcess::Running, 10000);
        QVERIFY2(isFileManagerOnBus(), "the stand-in file manager did not take its name on the bus");
    }

    void stopFileManager()
    {
        if (m_fileManager) {
            // terminate sends SIGTERM; waitForFinished gives the process up to 10 s to exit.
            m_fileManager->terminate();
            QVERIFY(m_fileManager->waitForFinished(10000));
            m_fileManager.reset();
        }
        // Runs even when this test holds no process, so a FileManager1 name owned by anything else
        // on the bus also fails the test.
        QTRY_VERIFY_WITH_TIMEOUT(!isFileManagerOnBus(), 10000);
    }

    // The stand-in application, copied to a path that itself needs quoting.
    QString installRecorder(const QString &folder)
    {
        // The path contains spaces, single and double quotes and $HOME, so a launcher that splits
        // or expands it fails to find the program.
        const QString application = folder + QStringLiteral("/Stand-in Apps/record 'arguments' \"$HOME\"");
        // On any failure an empty string is returned, which each caller checks with QVERIFY.
        if (!QDir().mkpath(QFileInfo(application).absolutePath())
            || !QFile::copy(QStringLiteral(STANDIN_RECORD_ARGUMENTS), application)
            || !QFile::setPermissions(application, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return {};
        return application;
    }

    QString desktopEntryFor(const QString &application, const QString &fileName)
    {
        // Placed under $XDG_DATA_HOME/applications so that desktop lookups in the throwaway home
        // find it by fileName as its desktop ID.
        const QString entry
            = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications/") + fileName;
        // The %f field code stands for the single file the entry is opened with; MimeType lets the
        // entry be chosen as default for folders and text.
        if (!writeDesktopEntry(entry, execQuoted(application) + QStringLiteral(" %f"),
                QStringLiteral("MimeType=inode/directory;text/plain;\n")))
            return {};
        return entry;
    }

    QTemporaryDir m_fileManagerFolder;
    QString m_fileManagerRecord;
    std::unique_ptr<QProcess> m_fileManager;

private Q_SLOTS:
    void initTestCase()
    {
        // The tests trash files: never let them reach the real user's trash.
        QVERIFY2(qEnvironmentVariableIsSet("XDG_DATA_HOME") && qEnvironmentVariableIsSet("XDG_CONFIG_HOME"),
            "run this test through tests/isolated.sh, which gives it a throwaway home");
        QVERIFY(m_fileManagerFolder.isValid());
        // Lives for the whole test case, inside the temporary folder kept in m_fileManagerFolder.
        m_fileManagerRecord = m_fileManagerFolder.filePath(QStringLiteral("shown"));
    }

    void cleanupTestCase()
    {
        // Unlike stopFileManager, nothing is verified here; the process is only asked to exit and
        // given up to 10 s.
        if (m_fileManager) {
            m_fileManager->terminate();
            m_fileManager->waitForFinished(10000);
        }
    }

    // The scripts the program runs

    void scriptsAreInstalled_data()
    {
        QTest::addColumn<QString>("name");
        // One row for each of the four scripts.
        for (const char *name : { "revealInFinder2", "trashItem", "DuplicateItem", "openFileWith" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void scriptsAreInstalled()
    {
        QFETCH(QString, name);
        const QFileInfo installed(script(name));
        QVERIFY2(installed.isFile() && installed.isExecutable(), qPrintable(installed.filePath()));
        // The installed copy must be a /bin/sh script and must have the execute bit.
        QVERIFY(TestFiles::read(installed.filePath()).startsWith("#!/bin/sh\n"));

        // Both platform sources are checked whichever platform runs the test, so a syntax error in
        // the macOS script also fails here.
        for (const char *platform : { "linux", "macos" }) {
            const QString source = QStringLiteral(KESTRELBOX_SOURCE_DIR "/src/platform/scripts/%1/%2")
                                       .arg(QLatin1String(platform), name);
            QVERIFY2(QFileInfo(source).isExecutable(), qPrintable(source + " is not executable"));
            QVERIFY(TestFiles::read(source).startsWith("#!/bin/sh\n"));
            QProcess syntaxCheck;
            // sh -n parses the script without running any of its commands.
            syntaxCheck.start(QStringLiteral("sh"), { QStringLiteral("-n"), source });
            QVERIFY(syntaxCheck.waitForFinished());
            QVERIFY2(syntaxCheck.exitStatus() == QProcess::NormalExit && syntaxCheck.exitCode() == 0,
                syntaxCheck.readAllStandardError().constData());
        }
    }

    void scriptsRejectWrongArguments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("arguments");
        // The temporary folder exists, so each row fails only for its argument count or for an
        // empty argument.
        const QString path = QDir::tempPath();
        QTest::newRow("reveal: none") << "revealInFinder2" << QStringList {};
        QTest::newRow("reveal: two") << "revealInFinder2" << QStringList { path, path };
        QTest::newRow("reveal: empty") << "revealInFinder2" << QStringList { QString() };
        QTest::newRow("trash: none") << "trashItem" << QStringList {};
        QTest::newRow("trash: empty") << "trashItem" << QStringList { QString() };
        QTest::newRow("duplicate: none") << "DuplicateItem" << QStringList {};
        QTest::newRow("duplicate: two") << "DuplicateItem" << QStringList { path, path };
        // openFileWith needs two arguments, the file and the application, so a file alone is a
        // usage error.
        QTest::newRow("open: file only") << "openFileWith" << QStringList { path };
        QTest::newRow("open: empty file") << "openFileWith" << QStringList { QString(), path };
        QTest::newRow("open: empty application") << "openFileWith" << QStringList { path, QString() };
    }

    void scriptsRejectWrongArguments()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, arguments);
        const ScriptResult result = FinderScripts::runScript(script(name), arguments, 15s);
        QVERIFY(!result.ok);
        // Every wrong call has to be answered with an error starting "usage:", not with some later
        // failure of the script.
        QCOMPARE(result.error.left(6), QStringLiteral("usage:"));
    }

    // Running a script

    void runnerPassesArgumentsVerbatim()
    {
        QTemporaryDir folder;
        const QString echo = folder.filePath(QStringLiteral("echo arguments"));
        // The script prints each argument followed by a NUL byte, so arguments holding newlines or
        // spaces come back unchanged.
        QVERIFY(TestFiles::write(echo, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done\n"));
        QVERIFY(QFile::setPermissions(echo, QFile::ReadOwner | QFile::ExeOwner));

        // Covers an empty argument, options such as -n and --, a glob, spaces, quotes, $HOME,
        // backquotes, a newline, shell operators and non-ASCII text.
        const QStringList arguments { QString(), QStringLiteral("-n"), QStringLiteral("--"),
            QStringLiteral("*"), QStringLiteral("a b"), QStringLiteral("it's \"$HOME\" `id`\n;|&"),
            QStringLiteral("Grüße") };
        const ScriptResult result = FinderScripts::runScript(echo, arguments, 15s);
        QVERIFY2(result.ok, qPrintable(result.error));
        QStringList received = result.output.split(QChar(0));
        // The last argument also ends in a NUL, so splitting leaves one empty element at the end;
        // it is checked and then removed before comparing.
        QCOMPARE(received.takeLast(), QString());
        QCOMPARE(received, arguments);
    }

    void runnerReturnsOutput_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("output");
        // Output is standard output with one final newline removed. "a b\n" and "a b" both give "a
        // b", "x\n\n" keeps one newline, and error output is ignored when the script succeeds.
        QTest::newRow("one line") << QByteArray("printf 'a b\\n'") << QStringLiteral("a b");
        QTest::newRow("no final newline") << QByteArray("printf 'a b'") << QStringLiteral("a b");
        QTest::newRow("only the final newline goes") << QByteArray("printf 'name ending in a newline\\n\\n'")
                                                     << QStringLiteral("name ending in a newline\n");
        QTest::newRow("several lines") << QByteArray("printf 'a\\nb\\n'") << QStringLiteral("a\nb");
        QTest::newRow("nothing") << QByteArray("true") << QString();
        QTest::newRow("messages do not count")
            << QByteArray("echo warning >&2; printf 'a\\n'") << QStringLiteral("a");
    }

    void runnerReturnsOutput()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, output);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("speak"));
        QVERIFY(TestFiles::write(path, "#!/bin/sh\n" + body + "\n"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
        const ScriptResult result = FinderScripts::runScript(path, {}, 15s);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.output, output);
        QVERIFY(result.error.isEmpty());
        // The same script started without waiting must give the same result, and only later.
        const Started started = startAndWait(path, {}, 15s);
        QVERIFY(!started.deliveredAtOnce);
        QVERIFY(started.result && started.result->ok);
        QCOMPARE(started.result->output, output);
    }

    void runnerReportsFailures_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("error");
        QTest::newRow("message") << QByteArray("#!/bin/sh\necho out; echo 'it went wrong' >&2; exit 3\n")
                                 << true << QStringLiteral("it went wrong");
        QTest::newRow("message on several lines")
            << QByteArray("#!/bin/sh\nprintf 'first\\n  second  \\n\\n' >&2; exit 1\n") << true
            << QStringLiteral("first second");
        // Without a message the exit status goes into the text, here 4.
        QTest::newRow("no message") << QByteArray("#!/bin/sh\nexit 4\n") << true
                                    << QStringLiteral("the helper script tool failed with exit status 4");
        // The shell kills itself with SIGKILL, so the run ends by signal; the "dying" message it
        // wrote is not used.
        QTest::newRow("crash") << QByteArray("#!/bin/sh\necho dying >&2; kill -KILL $$\n") << true
                               << QStringLiteral("the helper script tool stopped unexpectedly");
        QTest::newRow("not executable") << QByteArray("#!/bin/sh\nexit 0\n") << false
                                        << QStringLiteral("the helper script tool is not executable");
        // An empty contents column means no file is written at all.
        QTest::newRow("missing") << QByteArray() << false
                                 << QStringLiteral("the helper script tool is missing");
        QTest::newRow("cannot start") << QByteArray("#!/nonexistent/interpreter\n") << true
                                      << QStringLiteral("the helper script tool could not start: ");
    }

    void runnerReportsFailures()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, executable);
        QFETCH(QString, error);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("tool"));
        if (!contents.isEmpty()) {
            QVERIFY(TestFiles::write(path, contents));
            // WriteOwner is kept in both cases; the execute bit depends on the executable column.
            QVERIFY(QFile::setPermissions(path,
                QFile::ReadOwner | QFile::WriteOwner
                    | (executable ? QFile::ExeOwner : QFile::Permissions())));
        }
        const Started started = startAndWait(path, {}, 15s);
        QVERIFY(!started.deliveredAtOnce);
        QVERIFY(started.result);
        // The result of runScript and the result from startScript must both meet the same
        // expectation.
        for (const ScriptResult &result : { FinderScripts::runScript(path, {}, 15s), *started.result }) {
            QVERIFY(!result.ok);
            QVERIFY(result.output.isEmpty());
            if (error.endsWith(QLatin1Char(' ')))
                QVERIFY2(result.error.startsWith(error) && result.error.size() > error.size(),
                    qPrintable(result.error));
            else
                QCOMPARE(result.error, error);
        }
    }

    void runnerStopsHangingScript()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("hang"));
        const QString pidFile = folder.filePath(QStringLiteral("helper pid"));
        // The script puts sleep 60 in the background, writes its process id to the file given as
        // $1, and waits for it, so the helper outlives the script unless the runner stops it as
        // well.
        QVERIFY(TestFiles::write(path, "#!/bin/sh\nsleep 60 &\necho $! >\"$1\"\nwait\n"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));

        QElapsedTimer clock;
        clock.start();
        const ScriptResult result = FinderScripts::runScript(path, { pidFile }, 1500ms);
        QVERIFY(!result.ok);
        // The 1500 ms timeout appears in the message as 2 seconds, so it is rounded to whole
        // seconds.
        QCOMPARE(result.error, QStringLiteral("the helper script hang timed out after 2 seconds"));
        // Under 10 s even though the helper sleeps 60 s, so the runner does not wait for the
        // helper to end.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));

        // What the script started is stopped with it.
        bool isNumber = false;
        const qint64 helper = TestFiles::read(pidFile).trimmed().toLongLong(&isNumber);
        QVERIFY(isNumber && helper > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!isProcessAlive(helper), 5000);
    }

    // Started without waiting, a script that hangs is stopped at the timeout
    // with everything it started, and the result says so.
    void startedScriptThatHangsIsStopped()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("hang"));
        const QString pidFile = folder.filePath(QStringLiteral("helper pid"));
        // trap '' TERM makes the shell ignore SIGTERM, so stopping it needs more than that signal.
        QVERIFY(TestFiles::write(path, "#!/bin/sh\ntrap '' TERM\nsleep 60 &\necho $! >\"$1\"\nwait\n"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
        const Started started = startAndWait(path, { pidFile }, 1500ms);
        QVERIFY(!started.deliveredAtOnce);
        QVERIFY(started.result && !started.result->ok);
        QCOMPARE(started.result->error, QStringLiteral("the helper script hang timed out after 2 seconds"));
        bool isNumber = false;
        const qint64 helper = TestFiles::read(pidFile).trimmed().toLongLong(&isNumber);
        QVERIFY(isNumber && helper > 0);
        // The helper must be gone within 10 s, even though its parent ignored SIGTERM.
        QTRY_VERIFY_WITH_TIMEOUT(!isProcessAlive(helper), 10000);
    }

    // Nothing is delivered to a receiver that is gone.
    void nothingReachesAReceiverThatIsGone()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("quick"));
        QVERIFY(TestFiles::write(path, "#!/bin/sh\nexit 0\n"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
        bool delivered = false;
        auto receiver = std::make_unique<QObject>();
        // The result for this script can only arrive after receiver is destroyed on the next line.
        FinderScripts::startScript(
            path, {}, 15s, receiver.get(), [&delivered](const ScriptResult &) { delivered = true; });
        receiver.reset();
        // Another script started after it, to a live receiver, ends after it.
        const Started later = startAndWait(path, {}, 15s);
        QVERIFY(later.result && later.result->ok);
        // Handles any delivery still queued for the first script before checking that it did not
        // run.
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
    }

    // trashItem

    void trashMovesItemToTrash_data() { addAwkwardNames(); }

    void trashMovesItemToTrash()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        const QByteArray contents = "to be trashed: " + name.toUtf8();
        QVERIFY(TestFiles::write(path, contents));
        // A second file in the same folder shows that only the named item moves.
        QVERIFY(TestFiles::write(folder.filePath(QStringLiteral("neighbour")), "stays"));

        const ScriptResult result = FinderScripts::trashItem(path);
        QVERIFY2(result.ok, qPrintable(result.error));
        // The folder holds only the neighbour afterwards, so the item was moved and not copied.
        QCOMPARE(entries(folder.path()), QStringList { QStringLiteral("neighbour") });
        const QString trashed = trashedName(path);
        QVERIFY2(!trashed.isEmpty(), "no .trashinfo record names the item's path");
        QCOMPARE(TestFiles::read(trashFolder() + QStringLiteral("/files/") + trashed), contents);
    }

    void trashMovesFolderWhole()
    {
        QTemporaryDir folder;
        const QString design = TestFiles::makeDesign(folder.path(), QStringLiteral("Blue Sky.svxDesign"));
        // A relative link inside the folder; its target text must arrive unchanged in the trash.
        QVERIFY(makeLink(QStringLiteral("main.css"), design + QStringLiteral("/link")));
        const auto before = snapshot(design);

        const ScriptResult result = FinderScripts::trashItem(design);
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(entries(folder.path()).isEmpty());
        const QString trashed = trashedName(design);
        QVERIFY(!trashed.isEmpty());
        // The whole tree in the trash, links and execute bits included, must match what the folder
        // held before.
        QCOMPARE(snapshot(trashFolder() + QStringLiteral("/files/") + trashed), before);
    }

    void trashMovesLinkNotItsTarget()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("target.css"));
        const QString link = folder.filePath(QStringLiteral("link to target.css"));
        QVERIFY(TestFiles::write(target, "kept"));
        QVERIFY(makeLink(target, link));

        const ScriptResult result = FinderScripts::trashItem(link);
        QVERIFY2(result.ok, qPrintable(result.error));
        // Only the link leaves the folder; the target stays where it was and keeps its contents.
        QCOMPARE(entries(folder.path()), QStringList { QStringLiteral("target.css") });
        QCOMPARE(TestFiles::read(target), QByteArray("kept"));
        const QString trashed = trashedName(link);
        QVERIFY(!trashed.isEmpty());
        QVERIFY(QFileInfo(trashFolder() + QStringLiteral("/files/") + trashed).isSymLink());
    }

    void trashReportsMissingItem()
    {
        QTemporaryDir folder;
        const QString missing = folder.filePath(QStringLiteral("never there.css"));
        const ScriptResult result = FinderScripts::trashItem(missing);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        // Errors have to fit on one line.
        QVERIFY(!result.error.contains(QLatin1Char('\n')));
        QVERIFY(trashedName(missing).isEmpty());
    }

    // DuplicateItem

    void duplicateNamesCopy_data()
    {
        // The copy's name puts " copy" before the last extension. A leading dot does not start an
        // extension, and neither does a final dot with nothing after it: "archive.tar.gz" gives
        // "archive.tar copy.gz", ".htaccess" gives ".htaccess copy" and "notes." gives "notes.
        // copy".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("copy");
        QTest::newRow("design") << "Blue.svxDesign"
                                << "folder"
                                << "Blue copy.svxDesign";
        QTest::newRow("style sheet") << "a.css"
                                     << "file"
                                     << "a copy.css";
        QTest::newRow("no extension") << "README"
                                      << "file"
                                      << "README copy";
        QTest::newRow("folder") << "My Folder"
                                << "folder"
                                << "My Folder copy";
        QTest::newRow("two extensions") << "archive.tar.gz"
                                        << "file"
                                        << "archive.tar copy.gz";
        QTest::newRow("leading dot") << ".htaccess"
                                     << "file"
                                     << ".htaccess copy";
        QTest::newRow("leading dot and extension") << ".site.css"
                                                   << "file"
                                                   << ".site copy.css";
        QTest::newRow("trailing dot") << "notes."
                                      << "file"
                                      << "notes. copy";
        // The link's target does not exist, so the copy must be a link with the same target text
        // and not a copy of a file.
        QTest::newRow("link") << "shortcut.css"
                              << "link"
                              << "shortcut copy.css";
        QTest::newRow("spaces") << "two  spaces.css"
                                << "file"
                                << "two  spaces copy.css";
        QTest::newRow("single quote") << "it's.css"
                                      << "file"
                                      << "it's copy.css";
        QTest::newRow("double quotes") << "say \"cheese\".svxDesign"
                                       << "folder"
                                       << "say \"cheese\" copy.svxDesign";
        QTest::newRow("leading dash") << "-rf"
                                      << "file"
                                      << "-rf copy";
        QTest::newRow("non-ASCII") << "Grüße 東京.svxDesign"
                                   << "folder"
                                   << "Grüße 東京 copy.svxDesign";
        QTest::newRow("newline") << "first\nsecond.css"
                                 << "file"
                                 << "first\nsecond copy.css";
        // A name ending in a newline keeps it, and " copy" goes after it.
        QTest::newRow("final newline") << "ends in a newline\n"
                                       << "file"
                                       << "ends in a newline\n copy";
        QTest::newRow("percent") << "100%.css"
                                 << "file"
                                 << "100% copy.css";
        // The last dot counts even after a glob character, so "*.sh" gives "* copy.sh".
        QTest::newRow("shell syntax") << "$(touch pwned) `id`; *.sh"
                                      << "file"
                                      << "$(touch pwned) `id`; * copy.sh";
    }

    void duplicateNamesCopy()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, copy);
        QTemporaryDir folder;
        const QString item = folder.filePath(name);
        if (kind == QLatin1String("folder"))
            TestFiles::makeDesign(folder.path(), name);
        else if (kind == QLatin1String("link"))
            QVERIFY(makeLink(QStringLiteral("../elsewhere/target.css"), item));
        else
            QVERIFY(TestFiles::write(item, "contents of " + name.toUtf8()));
        const auto original = snapshot(item);

        const ScriptResult result = FinderScripts::DuplicateItem(item);
        QVERIFY2(result.ok, qPrintable(result.error));
        // The script's output is the full path of the copy it made.
        QCOMPARE(result.output, folder.filePath(copy));
        // Both the copy and the original must match the snapshot taken before, and the folder must
        // hold nothing but those two entries.
        QCOMPARE(snapshot(result.output), original);
        QCOMPARE(snapshot(item), original);
        QStringList expected { name, copy };
        expected.sort();
        QCOMPARE(entries(folder.path()), expected);
    }

    void duplicateNumbersCopy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("takenKind");
        QTest::addColumn<QString>("copy");
        QTest::newRow("copy taken") << "a.css" << QStringList { "a copy.css" } << "file"
                                    << "a copy 2.css";
        QTest::newRow("copy and copy 2 taken")
            << "a.css" << QStringList { "a copy.css", "a copy 2.css" } << "file"
            << "a copy 3.css";
        // Numbers start at 2 and the lowest free one is used: with "a copy 3.css" taken but "a
        // copy 2.css" free, the result is "a copy 2.css".
        QTest::newRow("first free number")
            << "a.css" << QStringList { "a copy.css", "a copy 3.css" } << "file"
            << "a copy 2.css";
        // A dangling link under the copy's name still takes that name, so the free-name check must
        // not follow links.
        QTest::newRow("dangling link") << "a.css" << QStringList { "a copy.css" } << "dangling link"
                                       << "a copy 2.css";
        QTest::newRow("folder of that name")
            << "Blue.svxDesign" << QStringList { "Blue copy.svxDesign", "Blue copy 2.svxDesign" } << "folder"
            << "Blue copy 3.svxDesign";
        QTest::newRow("no extension") << "README" << QStringList { "README copy" } << "file"
                                      << "README copy 2";
        QTest::newRow("awkward name")
            << "it's \"x\"\n-y.css" << QStringList { "it's \"x\"\n-y copy.css" } << "file"
            << "it's \"x\"\n-y copy 2.css";
    }

    void duplicateNumbersCopy()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, takenKind);
        QFETCH(QString, copy);
        QTemporaryDir folder;
        const QString item = folder.filePath(name);
        if (name.endsWith(QLatin1String(".svxDesign")))
            TestFiles::makeDesign(folder.path(), name);
        else
            QVERIFY(TestFiles::write(item, "original"));
        QMap<QString, QMap<QString, QByteArray>> before;
        for (const QString &existing : taken) {
            const QString path = folder.filePath(existing);
            if (takenKind == QLatin1String("folder"))
                QVERIFY(TestFiles::write(path + QStringLiteral("/already here.txt"), "older copy"));
            else if (takenKind == QLatin1String("dangling link"))
                QVERIFY(makeLink(QStringLiteral("nowhere"), path));
            else
                QVERIFY(TestFiles::write(path, "older copy"));
            before.insert(existing, snapshot(path));
        }
        const auto original = snapshot(item);

        const ScriptResult result = FinderScripts::DuplicateItem(item);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.output, folder.filePath(copy));
        QCOMPARE(snapshot(result.output), original);
        // No entry that already held a taken name may change.
        for (const QString &existing : taken)
            QCOMPARE(snapshot(folder.filePath(existing)), before.value(existing));
        QStringList expected = taken;
        expected << name << copy;
        expected.sort();
        QCOMPARE(entries(folder.path()), expected);
    }

    // The tree holds a nested file, a hidden file, an empty folder, an executable, relative,
    // absolute and dangling links, and a link to a folder. All of them must come through as they
    // are.
    void duplicateCopiesTreeWithLinksAsLinks()
    {
        QTemporaryDir folder;
        const QString outside = folder.filePath(QStringLiteral("outside.txt"));
        QVERIFY(TestFiles::write(outside, "outside"));
        const QString design = TestFiles::makeDesign(folder.path(), QStringLiteral("Tree.svxDesign"));
        QVERIFY(
            TestFiles::write(design + QStringLiteral("/images/deeper/photo.png"), "not really a picture"));
        QVERIFY(TestFiles::write(design + QStringLiteral("/.hidden"), "hidden"));
        QVERIFY(QDir().mkpath(design + QStringLiteral("/empty folder")));
        QVERIFY(TestFiles::write(design + QStringLiteral("/tool"), "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(
            design + QStringLiteral("/tool"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(
            makeLink(QStringLiteral("images/deeper/photo.png"), design + QStringLiteral("/relative link")));
        QVERIFY(makeLink(outside, design + QStringLiteral("/absolute link")));
        QVERIFY(makeLink(QStringLiteral("missing"), design + QStringLiteral("/dangling link")));
        QVERIFY(makeLink(QStringLiteral("images"), design + QStringLiteral("/link to folder")));
        const auto original = snapshot(design);
        // The snapshot records the folder link by its target text and does not list what lies
        // behind it.
        QCOMPARE(original.value(QStringLiteral("link to folder")), QByteArray("link images"));
        QVERIFY(!original.contains(QStringLiteral("link to folder/deeper")));

        const ScriptResult result = FinderScripts::DuplicateItem(design);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.output, folder.filePath(QStringLiteral("Tree copy.svxDesign")));
        QCOMPARE(snapshot(result.output), original);

        // The copy is a copy: changing it leaves the original and the link targets alone.
        QVERIFY(TestFiles::write(result.output + QStringLiteral("/images/deeper/photo.png"), "changed"));
        QVERIFY(
            TestFiles::write(result.output + QStringLiteral("/absolute link"), "changed through the link"));
        QCOMPARE(TestFiles::read(design + QStringLiteral("/images/deeper/photo.png")),
            QByteArray("not really a picture"));
        QCOMPARE(TestFiles::read(outside), QByteArray("changed through the link"));
        // outside.txt is written back before the last comparison, so the original tree compares
        // equal to its first snapshot.
        QVERIFY(TestFiles::write(outside, "outside"));
        QCOMPARE(snapshot(design), original);
    }

    void duplicateReportsMissingItem()
    {
        QTemporaryDir folder;
        const ScriptResult result
            = FinderScripts::DuplicateItem(folder.filePath(QStringLiteral("gone.svxDesign")));
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(result.output.isEmpty());
        QVERIFY(entries(folder.path()).isEmpty());
    }

    void duplicateFailureLeavesFolderAsItWas()
    {
        // The copy's name would be longer than a file name may be.
        QTemporaryDir folder;
        // 252 characters plus " copy" make 257, past the 255-byte name limit common to Linux file
        // systems.
        const QString name(252, QLatin1Char('x'));
        const QString design = TestFiles::makeDesign(folder.path(), name);
        const auto original = snapshot(design);

        const ScriptResult result = FinderScripts::DuplicateItem(design);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!result.error.contains(QLatin1Char('\n')));
        // Only the original is left; no partial copy remains under any name.
        QCOMPARE(entries(folder.path()), QStringList { name });
        QCOMPARE(snapshot(design), original);
    }

    void duplicateInterruptedLeavesFolderAsItWas()
    {
        // A stand-in cp that starts the copy and hangs, so that the script is
        // stopped mid-copy; what it had made must go.
        QTemporaryDir tools;
        const QString copyTool = tools.filePath(QStringLiteral("cp"));
        const QString pidFile = tools.filePath(QStringLiteral("cp pid"));
        // The fake cp takes its last argument as the destination, creates that folder with one
        // file in it, writes its process id to $STANDIN_PID, then execs sleep. The exec keeps the
        // same process id, so the recorded id belongs to the process that must be stopped.
        QVERIFY(TestFiles::write(copyTool,
            "#!/bin/sh\nfor last; do :; done\nmkdir -p \"$last\"\n"
            "echo partial >\"$last/partial\"\necho $$ >\"$STANDIN_PID\"\n"
            "exec sleep 60\n"));
        QVERIFY(QFile::setPermissions(copyTool, QFile::ReadOwner | QFile::ExeOwner));
        // Putting the tools folder first in PATH makes the script find this cp before the system
        // one.
        ScopedEnvironment path("PATH", tools.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        ScopedEnvironment pid("STANDIN_PID", pidFile);
        QTemporaryDir folder;
        const QString design = TestFiles::makeDesign(folder.path(), QStringLiteral("Blue.svxDesign"));

        // Calls the script through runScript with a 1500 ms timeout, so it is stopped while cp
        // hangs.
        const ScriptResult result
            = FinderScripts::runScript(script(QStringLiteral("DuplicateItem")), { design }, 1500ms);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(QStringLiteral("timed out")), qPrintable(result.error));
        // Whatever cp created must have been removed once the script was stopped.
        QCOMPARE(entries(folder.path()), QStringList { QStringLiteral("Blue.svxDesign") });
        bool isNumber = false;
        const qint64 copyProcess = TestFiles::read(pidFile).trimmed().toLongLong(&isNumber);
        QVERIFY(isNumber);
        QTRY_VERIFY_WITH_TIMEOUT(!isProcessAlive(copyProcess), 5000);
    }

    // revealInFinder2

    void revealSendsEncodedUri_data() { addAwkwardNames(); }

    void revealSendsEncodedUri()
    {
        QVERIFY2(hasSessionBus(), "no session bus: run this test under dbus-run-session");
        startFileManager();
        // startFileManager's QVERIFY only leaves the helper, so this test returns here itself when
        // the start failed.
        if (QTest::currentTestFailed())
            return;
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        QVERIFY(TestFiles::write(path, "shown"));
        // The old record is removed, so only what this call sends can be read afterwards.
        QFile::remove(m_fileManagerRecord);

        const ScriptResult result = FinderScripts::revealInFinder2(path);
        QVERIFY2(result.ok, qPrintable(result.error));
        // ShowItems answers after recording, so the record is complete now.
        const QList<QByteArray> uris = TestFiles::read(m_fileManagerRecord).split('\n');
        // Exactly one URI followed by a newline, so the split gives the URI and one empty element.
        QCOMPARE(uris.size(), 2);
        QCOMPARE(uris.last(), QByteArray());
        const QByteArray uri = uris.first();
        // Only unreserved characters, slashes and percent signs may appear, so every space, quote,
        // newline, percent sign or non-ASCII byte of the name must arrive percent-encoded.
        static const QRegularExpression fullyEncoded(QStringLiteral("^file:///[A-Za-z0-9._~/%-]+$"));
        QVERIFY2(fullyEncoded.match(QString::fromLatin1(uri)).hasMatch(), uri.constData());
        const QUrl url = QUrl::fromEncoded(uri, QUrl::StrictMode);
        QVERIFY2(url.isValid() && url.isLocalFile(), uri.constData());
        // Decoding the URI strictly must give back the exact path, so the encoding loses nothing.
        QCOMPARE(url.toLocalFile(), path);
    }

    void revealShowsFolder()
    {
        QVERIFY2(hasSessionBus(), "no session bus: run this test under dbus-run-session");
        startFileManager();
        if (QTest::currentTestFailed())
            return;
        QTemporaryDir folder;
        const QString design = TestFiles::makeDesign(folder.path(), QStringLiteral("Blue Sky.svxDesign"));
        QFile::remove(m_fileManagerRecord);

        const ScriptResult result = FinderScripts::revealInFinder2(design);
        QVERIFY2(result.ok, qPrintable(result.error));
        // trimmed drops the final newline before the URI is decoded; a folder is shown by its own
        // path.
        QCOMPARE(QUrl::fromEncoded(TestFiles::read(m_fileManagerRecord).trimmed()).toLocalFile(), design);
    }

    void revealReportsMissingItem()
    {
        QTemporaryDir folder;
        QFile::remove(m_fileManagerRecord);
        const ScriptResult result = FinderScripts::revealInFinder2(folder.filePath(QStringLiteral("gone")));
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        // No record means nothing reached the file manager, whether or not one was running.
        QVERIFY(!QFile::exists(m_fileManagerRecord));
    }

    void revealOpensFolderWithoutFileManager()
    {
        QVERIFY2(hasSessionBus(), "no session bus: run this test under dbus-run-session");
        // With no FileManager1 name on the bus, the script has to open the parent folder with the
        // default application for folders.
        stopFileManager();
        if (QTest::currentTestFailed())
            return;

        // A stand-in application, the user's default for folders, opens the folder.
        QTemporaryDir folder;
        const QString application = installRecorder(folder.path());
        QVERIFY(!application.isEmpty());
        const QString entry
            = desktopEntryFor(application, QStringLiteral("kestrelbox-standin-folders.desktop"));
        QVERIFY(!entry.isEmpty());
        const QString defaults = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list");
        // mimeapps.list in XDG_CONFIG_HOME makes the desktop entry the default for
        // inode/directory.
        QVERIFY(TestFiles::write(
            defaults, "[Default Applications]\ninode/directory=kestrelbox-standin-folders.desktop\n"));
        // The entry and the defaults are removed when the test ends, failed or not, so later tests
        // do not inherit them.
        const auto removeDefaults = qScopeGuard([&] {
            QFile::remove(entry);
            QFile::remove(defaults);
        });
        const QString record = folder.filePath(QStringLiteral("record"));
        ScopedEnvironment recordPath("STANDIN_RECORD", record);

        // The parent folder's name holds quotes, a newline, a leading dash after the newline and
        // $HOME, all passed through Exec quoting and %f.
        const QString parent = folder.filePath(QStringLiteral("it's a \"folder\"\n-with $HOME"));
        const QString item = parent + QStringLiteral("/Blue.svxDesign");
        TestFiles::makeDesign(parent, QStringLiteral("Blue.svxDesign"));

        const ScriptResult result = FinderScripts::revealInFinder2(item);
        QVERIFY2(result.ok, qPrintable(result.error));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        // The application receives the folder that holds the item, not the item itself.
        QCOMPARE(recordedArguments(record), QStringList { parent });
    }

    void revealReportsWhenNothingCanShowIt()
    {
        QVERIFY2(hasSessionBus(), "no session bus: run this test under dbus-run-session");
        stopFileManager();
        if (QTest::currentTestFailed())
            return;

        // No file manager on the bus, and no application anywhere for folders.
        QTemporaryDir empty;
        // Pointing every XDG data and config variable at an empty folder leaves no desktop entry
        // and no default application to find.
        ScopedEnvironment dataHome("XDG_DATA_HOME", empty.path());
        ScopedEnvironment dataDirs("XDG_DATA_DIRS", empty.path());
        ScopedEnvironment configHome("XDG_CONFIG_HOME", empty.path());
        ScopedEnvironment configDirs("XDG_CONFIG_DIRS", empty.path());
        QTemporaryDir folder;
        const QString item = folder.filePath(QStringLiteral("a.css"));
        QVERIFY(TestFiles::write(item, "body {}"));

        const ScriptResult result = FinderScripts::revealInFinder2(item);
        QVERIFY(!result.ok);
        // Only the prefix is fixed; the rest of the message may vary.
        QVERIFY(result.error.startsWith(QStringLiteral("revealInFinder2: no file manager answered")));
        QVERIFY(!result.error.contains(QLatin1Char('\n')));
    }

    // openFileWith

    void openWithExecutable_data() { addAwkwardNames(); }

    void openWithExecutable()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString application = installRecorder(folder.path());
        QVERIFY(!application.isEmpty());
        const QString file = folder.filePath(name);
        QVERIFY(TestFiles::write(file, "opened"));
        const QString record = folder.filePath(QStringLiteral("record"));
        ScopedEnvironment recordPath("STANDIN_RECORD", record);

        // The application is given as the path of an executable, which must receive the file as
        // its only argument.
        const ScriptResult result = FinderScripts::openFileWith(file, application);
        QVERIFY2(result.ok, qPrintable(result.error));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        QCOMPARE(recordedArguments(record), QStringList { file });
    }

    void openWithDesktopEntry_data() { addAwkwardNames(); }

    void openWithDesktopEntry()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString application = installRecorder(folder.path());
        QVERIFY(!application.isEmpty());
        const QString entry
            = desktopEntryFor(application, QStringLiteral("kestrelbox-standin-editor.desktop"));
        QVERIFY(!entry.isEmpty());
        const auto removeEntry = qScopeGuard([&] { QFile::remove(entry); });
        const QString file = folder.filePath(name);
        QVERIFY(TestFiles::write(file, "opened"));
        const QString record = folder.filePath(QStringLiteral("record"));
        ScopedEnvironment recordPath("STANDIN_RECORD", record);

        // Here the application is given as a desktop entry path, so the file reaches the recorder
        // through the entry's quoted Exec line.
        const ScriptResult result = FinderScripts::openFileWith(file, entry);
        QVERIFY2(result.ok, qPrintable(result.error));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        QCOMPARE(recordedArguments(record), QStringList { file });
    }

    void openWithReturnsAtOnce_data()
    {
        QTest::addColumn<bool>("desktopEntry");
        QTest::newRow("executable") << false;
        QTest::newRow("desktop entry") << true;
    }

    void openWithReturnsAtOnce()
    {
        QFETCH(bool, desktopEntry);
        QTemporaryDir folder;
        QString application = installRecorder(folder.path());
        QVERIFY(!application.isEmpty());
        // The same check runs once with an executable and once with a desktop entry.
        if (desktopEntry)
            application = desktopEntryFor(application, QStringLiteral("kestrelbox-standin-slow.desktop"));
        QVERIFY(!application.isEmpty());
        const auto removeEntry = qScopeGuard([&] {
            if (desktopEntry)
                QFile::remove(application);
        });
        const QString file = folder.filePath(QStringLiteral("a.css"));
        QVERIFY(TestFiles::write(file, "opened"));
        const QString record = folder.filePath(QStringLiteral("record"));
        const QString gate = folder.filePath(QStringLiteral("gate"));
        ScopedEnvironment recordPath("STANDIN_RECORD", record);
        // The recorder waits until the file named by STANDIN_GATE exists before recording
        // anything.
        ScopedEnvironment gatePath("STANDIN_GATE", gate);

        // The application waits for the gate, so the call can only have
        // returned without waiting for it.
        const ScriptResult result = FinderScripts::openFileWith(file, application);
        QVERIFY2(result.ok, qPrintable(result.error));
        // No record yet shows that openFileWith returned while the application was still waiting
        // at the gate.
        QVERIFY(!QFile::exists(record));
        // Creating the gate lets the application go on, and its record must then appear.
        QVERIFY(TestFiles::write(gate, "open"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        QCOMPARE(recordedArguments(record), QStringList { file });
    }

    void openWithReportsBadApplication_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing executable") << "missing";
        QTest::newRow("not executable") << "plain file";
        QTest::newRow("folder") << "folder";
        QTest::newRow("missing desktop entry") << "missing.desktop";
        QTest::newRow("desktop entry without Exec") << "no exec.desktop";
        QTest::newRow("desktop entry for a missing program") << "missing program.desktop";
        QTest::newRow("not a desktop entry") << "garbage.desktop";
        QTest::newRow("missing file") << "missing file";
    }

    void openWithReportsBadApplication()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QString recorder = installRecorder(folder.path());
        QVERIFY(!recorder.isEmpty());
        QString file = folder.filePath(QStringLiteral("a.css"));
        QVERIFY(TestFiles::write(file, "not opened"));
        // The kind doubles as the file name, so missing.desktop and the missing application are
        // never created.
        const QString application = folder.filePath(kind);
        if (kind == QLatin1String("plain file")) {
            QVERIFY(TestFiles::write(application, "#!/bin/sh\n"));
            QVERIFY(QFile::setPermissions(application, QFile::ReadOwner | QFile::WriteOwner));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(application));
        } else if (kind == QLatin1String("no exec.desktop")) {
            QVERIFY(TestFiles::write(application, "[Desktop Entry]\nType=Application\nName=Broken\n"));
        } else if (kind == QLatin1String("missing program.desktop")) {
            QVERIFY(writeDesktopEntry(application, QStringLiteral("/nonexistent/program %f")));
        } else if (kind == QLatin1String("garbage.desktop")) {
            QVERIFY(TestFiles::write(application, "this is not a key file\n"));
        }
        const bool missingFile = kind == QLatin1String("missing file");
        if (missingFile)
            file = folder.filePath(QStringLiteral("never there.css"));
        const QString record = folder.filePath(QStringLiteral("record"));
        ScopedEnvironment recordPath("STANDIN_RECORD", record);

        // For the missing-file row the working recorder is given, so the failure can only come
        // from the file.
        const ScriptResult result = FinderScripts::openFileWith(file, missingFile ? recorder : application);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!result.error.contains(QLatin1Char('\n')));
        // Gives an application started by mistake 200 ms to write its record before the record's
        // absence is checked.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(record));
    }
};

// Runs the tests under a QCoreApplication, with no GUI, so that processEvents and QProcess have an
// event loop.
QTEST_GUILESS_MAIN(FinderScriptsTest)
#include "tst_finderscripts.moc"
