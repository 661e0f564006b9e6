#include "platform/FinderScripts.h"

#include "ScriptFixtures.h"
#include "TestFiles.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using namespace ScriptFixtures;
using namespace std::chrono_literals;

namespace {

// The same script started without waiting: what it delivers later, and
// whether the call returned before delivering (it must never deliver at once).
struct Started {
    bool deliveredAtOnce = false;
    std::optional<ScriptResult> result;
};

Started startAndWait(const QString &path, const QStringList &arguments, std::chrono::milliseconds timeout)
{
    Started started;
    QObject context;
    FinderScripts::startScript(path, arguments, timeout, &context,
        [&started](const ScriptResult &result) { started.result = result; });
    started.deliveredAtOnce = started.result.has_value();
    QDeadlineTimer deadline(timeout + 30s);
    while (!started.result && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return started;
}

} // namespace

// The helper scripts are installed and refuse wrong arguments; the runner
// hands a script its arguments verbatim, returns its output, reports each
// way it can fail in one sentence, and stops a script that hangs with
// everything it started, whether it waits for the script or not.
class ScriptRunnerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The tests write into the home: never let that reach the real user's.
        QVERIFY2(
            inThrowawayHome(), "run this test through tests/isolated.sh, which gives it a throwaway home");
    }

    void scriptsAreInstalled_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : { "revealInFinder2", "trashItem", "DuplicateItem", "openFileWith" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void scriptsAreInstalled()
    {
        QFETCH(QString, name);
        const QFileInfo installed(script(name));
        QVERIFY2(installed.isFile() && installed.isExecutable(), qPrintable(installed.filePath()));
        QVERIFY(TestFiles::read(installed.filePath()).startsWith("#!/bin/sh\n"));

        for (const char *platform : { "linux", "macos" }) {
            const QString source = QStringLiteral(KESTRELBOX_SOURCE_DIR "/src/platform/scripts/%1/%2")
                                       .arg(QLatin1String(platform), name);
            QVERIFY2(QFileInfo(source).isExecutable(), qPrintable(source + " is not executable"));
            QVERIFY(TestFiles::read(source).startsWith("#!/bin/sh\n"));
            QProcess syntaxCheck;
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
        const QString path = QDir::tempPath();
        QTest::newRow("reveal: none") << "revealInFinder2" << QStringList {};
        QTest::newRow("reveal: two") << "revealInFinder2" << QStringList { path, path };
        QTest::newRow("reveal: empty") << "revealInFinder2" << QStringList { QString() };
        QTest::newRow("trash: none") << "trashItem" << QStringList {};
        QTest::newRow("trash: empty") << "trashItem" << QStringList { QString() };
        QTest::newRow("duplicate: none") << "DuplicateItem" << QStringList {};
        QTest::newRow("duplicate: two") << "DuplicateItem" << QStringList { path, path };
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
        QCOMPARE(result.error.left(6), QStringLiteral("usage:"));
    }

    void runnerPassesArgumentsVerbatim()
    {
        QTemporaryDir folder;
        const QString echo = folder.filePath(QStringLiteral("echo arguments"));
        QVERIFY(TestFiles::write(echo, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done\n"));
        QVERIFY(QFile::setPermissions(echo, QFile::ReadOwner | QFile::ExeOwner));

        const QStringList arguments { QString(), QStringLiteral("-n"), QStringLiteral("--"),
            QStringLiteral("*"), QStringLiteral("a b"), QStringLiteral("it's \"$HOME\" `id`\n;|&"),
            QStringLiteral("Grüße") };
        const ScriptResult result = FinderScripts::runScript(echo, arguments, 15s);
        QVERIFY2(result.ok, qPrintable(result.error));
        QStringList received = result.output.split(QChar(0));
        QCOMPARE(received.takeLast(), QString());
        QCOMPARE(received, arguments);
    }

    void runnerReturnsOutput_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("output");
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
        QTest::newRow("no message") << QByteArray("#!/bin/sh\nexit 4\n") << true
                                    << QStringLiteral("the helper script tool failed with exit status 4");
        QTest::newRow("crash") << QByteArray("#!/bin/sh\necho dying >&2; kill -KILL $$\n") << true
                               << QStringLiteral("the helper script tool stopped unexpectedly");
        QTest::newRow("not executable") << QByteArray("#!/bin/sh\nexit 0\n") << false
                                        << QStringLiteral("the helper script tool is not executable");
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
            QVERIFY(QFile::setPermissions(path,
                QFile::ReadOwner | QFile::WriteOwner
                    | (executable ? QFile::ExeOwner : QFile::Permissions())));
        }
        const Started started = startAndWait(path, {}, 15s);
        QVERIFY(!started.deliveredAtOnce);
        QVERIFY(started.result);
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
        QVERIFY(TestFiles::write(path, "#!/bin/sh\nsleep 60 &\necho $! >\"$1\"\nwait\n"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));

        QElapsedTimer clock;
        clock.start();
        const ScriptResult result = FinderScripts::runScript(path, { pidFile }, 1500ms);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QStringLiteral("the helper script hang timed out after 2 seconds"));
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
        QVERIFY(TestFiles::write(path, "#!/bin/sh\ntrap '' TERM\nsleep 60 &\necho $! >\"$1\"\nwait\n"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner));
        const Started started = startAndWait(path, { pidFile }, 1500ms);
        QVERIFY(!started.deliveredAtOnce);
        QVERIFY(started.result && !started.result->ok);
        QCOMPARE(started.result->error, QStringLiteral("the helper script hang timed out after 2 seconds"));
        bool isNumber = false;
        const qint64 helper = TestFiles::read(pidFile).trimmed().toLongLong(&isNumber);
        QVERIFY(isNumber && helper > 0);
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
        FinderScripts::startScript(
            path, {}, 15s, receiver.get(), [&delivered](const ScriptResult &) { delivered = true; });
        receiver.reset();
        // Another script started after it, to a live receiver, ends after it.
        const Started later = startAndWait(path, {}, 15s);
        QVERIFY(later.result && later.result->ok);
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
    }
};

QTEST_GUILESS_MAIN(ScriptRunnerTest)
#include "tst_scriptrunner.moc"
