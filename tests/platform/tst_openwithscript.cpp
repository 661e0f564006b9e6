/*
 * Tests that FinderScripts::openFileWith starts an application on a file and reports failures.
 * Each case builds a recorder program inside a QTemporaryDir. It points STANDIN_RECORD (and
 * sometimes STANDIN_GATE) at files in that folder through ScopedEnvironment, then calls
 * openFileWith. Success is judged by the record file appearing and holding exactly the file path
 * as its argument list. Desktop-entry rows wrap the recorder with desktopEntryFor and delete the
 * entry through a scope guard. Failure rows instead demand a non-empty, single-line error and no
 * record at all.
 */
#include "platform/FinderScripts.h"

#include "ScriptFixtures.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace ScriptFixtures;
using namespace std::chrono_literals;

// openFileWith opens a file of any name with an application given as an
// executable or a desktop entry, returns without waiting for it, and reports
// an application it cannot start in one line, starting nothing.
class OpenWithScriptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every test; a failed check here stops the whole run, so no case ever writes
    // into a real home.
    void initTestCase()
    {
        // The tests write into the home: never let that reach the real user's.
        QVERIFY2(
            inThrowawayHome(), "run this test through tests/isolated.sh, which gives it a throwaway home");
    }

    void openWithExecutable_data() { addAwkwardNames(); }

    void openWithExecutable()
    {
        QFETCH(QString, name);
        // The temporary folder and everything in it (recorder, file, record) is deleted when the
        // test function returns.
        QTemporaryDir folder;
        const QString application = installRecorder(QStringLiteral(STANDIN_RECORD_ARGUMENTS), folder.path());
        QVERIFY(!application.isEmpty());
        const QString file = folder.filePath(name);
        QVERIFY(TestFiles::write(file, "opened"));
        const QString record = folder.filePath(QStringLiteral("record"));
        ScopedEnvironment recordPath("STANDIN_RECORD", record);

        const ScriptResult result = FinderScripts::openFileWith(file, application);
        QVERIFY2(result.ok, qPrintable(result.error));
        // The record is polled for up to 10000 ms because openFileWith returns before the started
        // application has run.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        // A one-element list equal to the path shows an awkward name arrived as one argument,
        // neither split nor altered.
        QCOMPARE(recordedArguments(record), QStringList { file });
    }

    void openWithDesktopEntry_data() { addAwkwardNames(); }

    void openWithDesktopEntry()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString application = installRecorder(QStringLiteral(STANDIN_RECORD_ARGUMENTS), folder.path());
        QVERIFY(!application.isEmpty());
        const QString entry
            = desktopEntryFor(application, QStringLiteral("kestrelbox-standin-editor.desktop"));
        QVERIFY(!entry.isEmpty());
        // Removes the entry on every way out of the test, including the early return of a failing
        // QVERIFY.
        const auto removeEntry = qScopeGuard([&] { QFile::remove(entry); });
        const QString file = folder.filePath(name);
        QVERIFY(TestFiles::write(file, "opened"));
        const QString record = folder.filePath(QStringLiteral("record"));
        ScopedEnvironment recordPath("STANDIN_RECORD", record);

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
        QString application = installRecorder(QStringLiteral(STANDIN_RECORD_ARGUMENTS), folder.path());
        QVERIFY(!application.isEmpty());
        // In the desktop-entry row the path handed to openFileWith becomes the entry, with the
        // recorder still behind it.
        if (desktopEntry)
            application = desktopEntryFor(application, QStringLiteral("kestrelbox-standin-slow.desktop"));
        // Checked again because desktopEntryFor can return an empty path.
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
        ScopedEnvironment gatePath("STANDIN_GATE", gate);

        // The application waits for the gate, so the call can only have
        // returned without waiting for it.
        const ScriptResult result = FinderScripts::openFileWith(file, application);
        QVERIFY2(result.ok, qPrintable(result.error));
        // The gate file does not exist yet, so no record may exist either.
        QVERIFY(!QFile::exists(record));
        // Creating the gate releases the waiting application, which only then writes its record.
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
        const QString recorder = installRecorder(QStringLiteral(STANDIN_RECORD_ARGUMENTS), folder.path());
        QVERIFY(!recorder.isEmpty());
        QString file = folder.filePath(QStringLiteral("a.css"));
        QVERIFY(TestFiles::write(file, "not opened"));
        // The application path is named after the row, so "missing" and "missing.desktop", which
        // get no setup below, point at nothing.
        const QString application = folder.filePath(kind);
        if (kind == QLatin1String("plain file")) {
            QVERIFY(TestFiles::write(application, "#!/bin/sh\n"));
            // Owner read and write only, with no execute bit, so the script exists but cannot be
            // run.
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
        // This row passes the working recorder, so the absent file is the only possible cause of
        // failure.
        const bool missingFile = kind == QLatin1String("missing file");
        if (missingFile)
            file = folder.filePath(QStringLiteral("never there.css"));
        const QString record = folder.filePath(QStringLiteral("record"));
        ScopedEnvironment recordPath("STANDIN_RECORD", record);

        const ScriptResult result = FinderScripts::openFileWith(file, missingFile ? recorder : application);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        // The error must fit on one line.
        QVERIFY(!result.error.contains(QLatin1Char('\n')));
        // Gives any wrongly started application 200 ms to write its record before the absence
        // check, since a start would not be waited for.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(record));
    }
};

// Generates main for a test that needs no GUI application object.
QTEST_GUILESS_MAIN(OpenWithScriptTest)
#include "tst_openwithscript.moc"
