#include "platform/Paths.h"
#include "update/MakersSite.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// The locations follow the environment, so tests and the sample launcher can
// redirect them without options of the program's own.
class PathsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsEnvironment()
    {
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        const QByteArray data = qgetenv("XDG_DATA_HOME");
        QVERIFY(!config.isEmpty());
        QCOMPARE(Paths::preferencesFolder(), QString::fromLocal8Bit(config) + "/kestrelbox");
        QCOMPARE(Paths::userDesignsFolder(), QString::fromLocal8Bit(data) + "/Sandvox");
        QCOMPARE(Paths::applicationsFolder(), QDir::homePath() + "/Applications");
    }

    void helpersBesideTheProgram()
    {
        QVERIFY2(QFileInfo(Paths::scriptsFolder()).isDir(), qPrintable(Paths::scriptsFolder()));
        QVERIFY2(QFileInfo(Paths::resourcesFolder()).isDir(), qPrintable(Paths::resourcesFolder()));
    }

    void siteHasNoTrailingSlash()
    {
        // The build's own address, not the one the test environment sets.
        qunsetenv("KESTRELBOX_SITE_URL");
        QVERIFY(MakersSite::siteUrl().startsWith("https://"));
        QVERIFY(!MakersSite::siteUrl().endsWith('/'));
    }
};

QTEST_GUILESS_MAIN(PathsTest)
#include "tst_paths.moc"
