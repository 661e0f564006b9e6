#include "operations/rules/PartialCopies.h"

#include "TestFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

constexpr qint64 endedPid = 4242;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

class PartialCopiesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("owner"); // 0: not a partial copy's name
        QTest::newRow("design") << ".Foo copy.svxDesign.kestrelbox-partial-123-a1b2c3" << qint64(123);
        QTest::newRow("file") << ".header.png.kestrelbox-partial-77-zzzzzz" << qint64(77);
        QTest::newRow("name with dots and spaces") << ". . ..kestrelbox-partial-9-000000" << qint64(9);
        QTest::newRow("the design itself") << "Foo copy.svxDesign" << qint64(0);
        QTest::newRow("not hidden") << "Foo.kestrelbox-partial-123-a1b2c3" << qint64(0);
        QTest::newRow("short token") << ".Foo.kestrelbox-partial-123-a1b2c" << qint64(0);
        QTest::newRow("capital token") << ".Foo.kestrelbox-partial-123-A1B2C3" << qint64(0);
        QTest::newRow("something after") << ".Foo.kestrelbox-partial-123-a1b2c3.bak" << qint64(0);
        QTest::newRow("no process number") << ".Foo.kestrelbox-partial--a1b2c3" << qint64(0);
        QTest::newRow("process number 0") << ".Foo.kestrelbox-partial-0-a1b2c3" << qint64(0);
        QTest::newRow("leading zero") << ".Foo.kestrelbox-partial-0123-a1b2c3" << qint64(0);
        QTest::newRow("letters in the number") << ".Foo.kestrelbox-partial-12x-a1b2c3" << qint64(0);
        QTest::newRow("number too large") << ".Foo.kestrelbox-partial-99999999999-a1b2c3" << qint64(0);
        QTest::newRow("another program's") << ".Foo.partial-123-a1b2c3" << qint64(0);
    }

    void names()
    {
        QFETCH(QString, name);
        QFETCH(qint64, owner);
        QCOMPARE(PartialCopies::owner(name).value_or(0), owner);
    }

    void madeNamesRoundTrip_data()
    {
        QTest::addColumn<QString>("finalName");
        QTest::newRow("design") << "Blue copy.svxDesign";
        QTest::newRow("255 bytes") << QString(255, 'a');
        QTest::newRow("several bytes a character") << QString(120, QChar(0x00e9)) + QString::fromUtf8("🎨🎨🎨");
    }

    // A name this process makes says it is this process's, fits the volume's
    // limit and keeps as much of the final name as fits, never half a character.
    void madeNamesRoundTrip()
    {
        QFETCH(QString, finalName);
        const QString name = PartialCopies::newPartialName(finalName);
        QCOMPARE(PartialCopies::owner(name).value_or(0), QCoreApplication::applicationPid());
        QVERIFY(QFile::encodeName(name).size() <= 255);
        QVERIFY(name.startsWith('.'));
        const QString kept = name.mid(1, name.indexOf(".kestrelbox-partial-") - 1);
        QVERIFY(finalName.startsWith(kept));
        QVERIFY(!kept.isEmpty());
        QVERIFY(kept.isValidUtf16());
        QVERIFY(PartialCopies::newPartialName(finalName) != name);
    }

    void removeLeftovers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("running");
        QTest::addColumn<qint64>("startedAfterMs"); // the owner's start relative to now; unknown: 0
        QTest::addColumn<bool>("removed");
        const QString ended
            = QStringLiteral(".Foo copy.svxDesign.kestrelbox-partial-%1-abc123").arg(endedPid);
        QTest::newRow("owner ended") << ended << false << qint64(0) << true;
        QTest::newRow("owner runs, started before") << ended << true << qint64(-3600000) << false;
        QTest::newRow("owner runs, start unknown") << ended << true << qint64(0) << false;
        QTest::newRow("number reused by a later process") << ended << true << qint64(3600000) << true;
        QTest::newRow("later process, within the clock's doubt") << ended << true << qint64(1000) << false;
        // Names an ended process would own if they were partial copies'.
        for (const char *other :
            { "Foo copy.svxDesign", ".Foo copy.svxDesign", "Foo.kestrelbox-partial-4242-abc123",
                ".Foo.kestrelbox-partial-4242-abc123.bak", ".Foo.kestrelbox-partial-4242-abc12",
                ".Foo.kestrelbox-partial-04242-abc123", ".Foo.kestrelbox-partial-4242x-abc123" })
            QTest::newRow(other) << QString::fromLatin1(other) << false << qint64(0) << false;
    }

    // Only leftovers go, whatever they are (a tree, a file, a link), and
    // nothing reached through them.
    void removeLeftovers()
    {
        QFETCH(QString, name);
        QFETCH(bool, running);
        QFETCH(qint64, startedAfterMs);
        QFETCH(bool, removed);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString folder = root.filePath("Sandvox");
        const QString outside = root.filePath("outside/kept.txt");
        QVERIFY(TestFiles::write(outside, "not a leftover\n"));
        QVERIFY(TestFiles::makeDesign(folder, "Keep.svxDesign").size() > 0);
        QVERIFY(TestFiles::write(folder + "/" + name + "/images/d/e/a.png", QByteArray(100, 'a')));
        QVERIFY(::chmod(QFile::encodeName(folder + "/" + name + "/images/d").constData(), 0500) == 0);
        const QString asFile = QStringLiteral(".a.css.kestrelbox-partial-%1-file01").arg(endedPid);
        const QString asLink = QStringLiteral(".b.svxDesign.kestrelbox-partial-%1-link01").arg(endedPid);
        QVERIFY(TestFiles::write(folder + "/" + asFile, "a {}\n"));
        QVERIFY(QFile::link(root.filePath("outside"), folder + "/" + asLink));

        const qint64 now = nowMs();
        QList<qint64> asked;
        const int count = PartialCopies::removeLeftovers(folder, [&](qint64 pid) {
            asked << pid;
            PartialCopies::OwnerState state;
            state.running = running;
            state.startedMs = running && startedAfterMs != 0 ? now + startedAfterMs : -1;
            return state;
        });

        const bool fileAndLinkGo = !running || startedAfterMs > 2000;
        QCOMPARE(QFileInfo::exists(folder + "/" + name), !removed);
        QCOMPARE(QFileInfo::exists(folder + "/" + asFile), !fileAndLinkGo);
        QCOMPARE(QFileInfo(folder + "/" + asLink).isSymLink(), !fileAndLinkGo);
        QCOMPARE(count, (removed ? 1 : 0) + (fileAndLinkGo ? 2 : 0));
        QVERIFY(QFileInfo::exists(folder + "/Keep.svxDesign/Info.plist"));
        QCOMPARE(TestFiles::read(outside), QByteArray("not a leftover\n"));
        QVERIFY(!asked.isEmpty());
        for (qint64 pid : asked)
            QCOMPARE(pid, endedPid);
    }

    // Copies made elsewhere are looked for where the record says they were
    // begun; the record then keeps only folders with copies still under way.
    void recordedFolders()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString record = root.filePath("data/kestrelbox/copies-begun");
        const QString designs = root.filePath("Sandvox");
        const QString desktop = root.filePath("Desktop");
        const QString busy = root.filePath("Busy");
        const QString unrecorded = root.filePath("Unrecorded");
        const QString ended = PartialCopies::partialName("A.svxDesign", endedPid, "ended0");
        const QString running = PartialCopies::partialName("B.svxDesign", 77, "runs00");
        for (const QString &folder : { designs, desktop, unrecorded })
            QVERIFY(TestFiles::write(folder + "/" + ended + "/Info.plist", "<plist/>\n"));
        QVERIFY(TestFiles::write(busy + "/" + running + "/Info.plist", "<plist/>\n"));

        QVERIFY(PartialCopies::recordFolder(record, desktop));
        QVERIFY(PartialCopies::recordFolder(record, busy));
        QVERIFY(PartialCopies::recordFolder(record, desktop + "/"));
        QCOMPARE(TestFiles::read(record), QFile::encodeName(desktop + "\n" + busy + "\n"));

        const int removed = PartialCopies::removeRecordedLeftovers(record, { designs }, [](qint64 pid) {
            PartialCopies::OwnerState state;
            state.running = pid != endedPid;
            return state;
        });
        QCOMPARE(removed, 2);
        QVERIFY(!QFileInfo::exists(designs + "/" + ended));
        QVERIFY(!QFileInfo::exists(desktop + "/" + ended));
        QVERIFY(QFileInfo::exists(unrecorded + "/" + ended));
        QVERIFY(QFileInfo::exists(busy + "/" + running));
        QCOMPARE(TestFiles::read(record), QFile::encodeName(busy + "\n"));
    }

    // The real question to the system: a process that has ended leaves its
    // copies to be removed; this running process keeps the one it makes now.
    void realProcesses()
    {
        QProcess child;
        child.start(QStringLiteral("/bin/true"), {});
        QVERIFY(child.waitForStarted());
        const qint64 childPid = child.processId();
        QVERIFY(child.waitForFinished());

        const PartialCopies::OwnerState self
            = PartialCopies::probeProcess(QCoreApplication::applicationPid());
        QVERIFY(self.running);
        QVERIFY(self.startedMs > 0);
        QVERIFY(self.startedMs <= nowMs() + 1000);
        QVERIFY(!PartialCopies::probeProcess(childPid).running);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString ours = folder.filePath(
            PartialCopies::partialName("A.svxDesign", QCoreApplication::applicationPid(), "ours00"));
        const QString theirs = folder.filePath(PartialCopies::partialName("A.svxDesign", childPid, "ended0"));
        QVERIFY(TestFiles::write(ours + "/Info.plist", "<plist/>\n"));
        QVERIFY(TestFiles::write(theirs + "/Info.plist", "<plist/>\n"));
        QCOMPARE(PartialCopies::removeLeftovers(folder.path()), 1);
        QVERIFY(QFileInfo::exists(ours));
        QVERIFY(!QFileInfo::exists(theirs));
    }
};

QTEST_GUILESS_MAIN(PartialCopiesTest)
#include "tst_partialcopies.moc"
