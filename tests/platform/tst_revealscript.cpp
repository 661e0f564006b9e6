#include "platform/FinderScripts.h"

#include "ScriptFixtures.h"
#include "TestFiles.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace ScriptFixtures;
using namespace std::chrono_literals;

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

} // namespace

// revealInFinder2 asks the file manager on the session bus to show an item
// (a stand-in file manager here, on a private bus), falls back to opening
// the item's folder with the user's application for folders, and says so
// when nothing can show it.
class RevealScriptTest : public QObject
{
    Q_OBJECT

private:
    bool hasSessionBus() const { return QDBusConnection::sessionBus().isConnected(); }

    bool isFileManagerOnBus() const
    {
        return QDBusConnection::sessionBus().interface()->isServiceRegistered(fileManagerService).value();
    }

    // Starts the stand-in file manager unless it runs already.
    void startFileManager()
    {
        if (m_fileManager && m_fileManager->state() == QProcess::Running)
            return;
        m_fileManager = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STANDIN_RECORD"), m_fileManagerRecord);
        m_fileManager->setProcessEnvironment(environment);
        m_fileManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_fileManager->start(QStringLiteral(STANDIN_FILEMANAGER), {});
        QVERIFY2(m_fileManager->waitForStarted(), qPrintable(m_fileManager->errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(isFileManagerOnBus() || m_fileManager->state() != QProcess::Running, 10000);
        QVERIFY2(isFileManagerOnBus(), "the stand-in file manager did not take its name on the bus");
    }

    void stopFileManager()
    {
        if (m_fileManager) {
            m_fileManager->terminate();
            QVERIFY(m_fileManager->waitForFinished(10000));
            m_fileManager.reset();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!isFileManagerOnBus(), 10000);
    }

    QTemporaryDir m_fileManagerFolder;
    QString m_fileManagerRecord;
    std::unique_ptr<QProcess> m_fileManager;

private Q_SLOTS:
    void initTestCase()
    {
        // The tests write into the home: never let that reach the real user's.
        QVERIFY2(
            inThrowawayHome(), "run this test through tests/isolated.sh, which gives it a throwaway home");
        QVERIFY(m_fileManagerFolder.isValid());
        m_fileManagerRecord = m_fileManagerFolder.filePath(QStringLiteral("shown"));
    }

    void cleanupTestCase()
    {
        if (m_fileManager) {
            m_fileManager->terminate();
            m_fileManager->waitForFinished(10000);
        }
    }

    void revealSendsEncodedUri_data() { addAwkwardNames(); }

    void revealSendsEncodedUri()
    {
        QVERIFY2(hasSessionBus(), "no session bus: run this test under dbus-run-session");
        startFileManager();
        if (QTest::currentTestFailed())
            return;
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        QVERIFY(TestFiles::write(path, "shown"));
        QFile::remove(m_fileManagerRecord);

        const ScriptResult result = FinderScripts::revealInFinder2(path);
        QVERIFY2(result.ok, qPrintable(result.error));
        // ShowItems answers after recording, so the record is complete now.
        const QList<QByteArray> uris = TestFiles::read(m_fileManagerRecord).split('\n');
        QCOMPARE(uris.size(), 2);
        QCOMPARE(uris.last(), QByteArray());
        const QByteArray uri = uris.first();
        static const QRegularExpression fullyEncoded(QStringLiteral("^file:///[A-Za-z0-9._~/%-]+$"));
        QVERIFY2(fullyEncoded.match(QString::fromLatin1(uri)).hasMatch(), uri.constData());
        const QUrl url = QUrl::fromEncoded(uri, QUrl::StrictMode);
        QVERIFY2(url.isValid() && url.isLocalFile(), uri.constData());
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
        QCOMPARE(QUrl::fromEncoded(TestFiles::read(m_fileManagerRecord).trimmed()).toLocalFile(), design);
    }

    void revealReportsMissingItem()
    {
        QTemporaryDir folder;
        QFile::remove(m_fileManagerRecord);
        const ScriptResult result = FinderScripts::revealInFinder2(folder.filePath(QStringLiteral("gone")));
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!QFile::exists(m_fileManagerRecord));
    }

    void revealOpensFolderWithoutFileManager()
    {
        QVERIFY2(hasSessionBus(), "no session bus: run this test under dbus-run-session");
        stopFileManager();
        if (QTest::currentTestFailed())
            return;

        // A stand-in application, the user's default for folders, opens the folder.
        QTemporaryDir folder;
        const QString application = installRecorder(QStringLiteral(STANDIN_RECORD_ARGUMENTS), folder.path());
        QVERIFY(!application.isEmpty());
        const QString entry
            = desktopEntryFor(application, QStringLiteral("kestrelbox-standin-folders.desktop"));
        QVERIFY(!entry.isEmpty());
        const QString defaults = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list");
        QVERIFY(TestFiles::write(
            defaults, "[Default Applications]\ninode/directory=kestrelbox-standin-folders.desktop\n"));
        const auto removeDefaults = qScopeGuard([&] {
            QFile::remove(entry);
            QFile::remove(defaults);
        });
        const QString record = folder.filePath(QStringLiteral("record"));
        ScopedEnvironment recordPath("STANDIN_RECORD", record);

        const QString parent = folder.filePath(QStringLiteral("it's a \"folder\"\n-with $HOME"));
        const QString item = parent + QStringLiteral("/Blue.svxDesign");
        TestFiles::makeDesign(parent, QStringLiteral("Blue.svxDesign"));

        const ScriptResult result = FinderScripts::revealInFinder2(item);
        QVERIFY2(result.ok, qPrintable(result.error));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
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
        ScopedEnvironment dataHome("XDG_DATA_HOME", empty.path());
        ScopedEnvironment dataDirs("XDG_DATA_DIRS", empty.path());
        ScopedEnvironment configHome("XDG_CONFIG_HOME", empty.path());
        ScopedEnvironment configDirs("XDG_CONFIG_DIRS", empty.path());
        QTemporaryDir folder;
        const QString item = folder.filePath(QStringLiteral("a.css"));
        QVERIFY(TestFiles::write(item, "body {}"));

        const ScriptResult result = FinderScripts::revealInFinder2(item);
        QVERIFY(!result.ok);
        QVERIFY(result.error.startsWith(QStringLiteral("revealInFinder2: no file manager answered")));
        QVERIFY(!result.error.contains(QLatin1Char('\n')));
    }
};

QTEST_GUILESS_MAIN(RevealScriptTest)
#include "tst_revealscript.moc"
