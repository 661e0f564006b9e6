#include "StandInApps.h"
#include "TestFiles.h"
#include "app/Globals.h"
#include "platform/DesktopApps.h"
#include "platform/ScriptedDialogs.h"
#include "prefs/EditorApps.h"
#include "prefs/PrefsDictionary.h"

#include <QFileInfo>
#include <QTest>

// The desktop's default applications as start-up finds them, with stand-in
// entries installed in the test's own folders before GIO first looks. The
// machine's own applications are never seen (tests/isolated.sh).
class DesktopDefaultsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_viewer = StandInApps::installDefault("kestrelbox-viewer", { "image/png", "image/jpeg" });
        m_writer = StandInApps::installDefault("kestrelbox-writer", { "text/plain" });
        QVERIFY(QFileInfo(m_viewer).isFile());
        QVERIFY(QFileInfo(m_writer).isFile());
        setDialogs(&m_dialogs);
    }

    void cleanupTestCase() { setDialogs(nullptr); }

    void standInsAreTheDefaults()
    {
        QCOMPARE(DesktopApps::defaultApplicationFor("image/png"), m_viewer);
        QCOMPARE(DesktopApps::defaultApplicationFor("image/jpeg"), m_viewer);
        QCOMPARE(DesktopApps::defaultApplicationFor("text/plain"), m_writer);
        QCOMPARE(DesktopApps::defaultApplicationFor("application/x-kestrelbox-nothing"), QString());
        QVERIFY(DesktopApps::isApplication(m_writer));
        QCOMPARE(DesktopApps::displayName(m_writer), QString("Stand-in kestrelbox-writer"));
    }

    void startUpTakesThemQuietly()
    {
        prefsDict() = PrefsDictionary();
        getApps();
        QCOMPARE(Globals::gImageEditor, m_viewer);
        QCOMPARE(Globals::gTextEditor, m_writer);
        QCOMPARE(Globals::gCssEditor, QString());
        QVERIFY(m_dialogs.shown().isEmpty());
    }

private:
    QString m_viewer;
    QString m_writer;
    ScriptedDialogs m_dialogs;
};

QTEST_GUILESS_MAIN(DesktopDefaultsTest)
#include "tst_desktopdefaults.moc"
