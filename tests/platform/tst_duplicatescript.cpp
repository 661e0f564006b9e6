#include "platform/FinderScripts.h"

#include "ScriptFixtures.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace ScriptFixtures;
using namespace std::chrono_literals;

// DuplicateItem copies an item beside itself under the next free copy name,
// links as links, and leaves the folder as it was when it fails or is
// stopped half-way.
class DuplicateScriptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The tests write into the home: never let that reach the real user's.
        QVERIFY2(
            inThrowawayHome(), "run this test through tests/isolated.sh, which gives it a throwaway home");
    }

    void duplicateNamesCopy_data()
    {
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
        QTest::newRow("final newline") << "ends in a newline\n"
                                       << "file"
                                       << "ends in a newline\n copy";
        QTest::newRow("percent") << "100%.css"
                                 << "file"
                                 << "100% copy.css";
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
        const auto original = tree(item);

        const ScriptResult result = FinderScripts::DuplicateItem(item);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.output, folder.filePath(copy));
        QCOMPARE(tree(result.output), original);
        QCOMPARE(tree(item), original);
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
        QTest::newRow("first free number")
            << "a.css" << QStringList { "a copy.css", "a copy 3.css" } << "file"
            << "a copy 2.css";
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
            before.insert(existing, tree(path));
        }
        const auto original = tree(item);

        const ScriptResult result = FinderScripts::DuplicateItem(item);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.output, folder.filePath(copy));
        QCOMPARE(tree(result.output), original);
        for (const QString &existing : taken)
            QCOMPARE(tree(folder.filePath(existing)), before.value(existing));
        QStringList expected = taken;
        expected << name << copy;
        expected.sort();
        QCOMPARE(entries(folder.path()), expected);
    }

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
        const auto original = tree(design);
        QCOMPARE(original.value(QStringLiteral("link to folder")), QByteArray("link images"));
        QVERIFY(!original.contains(QStringLiteral("link to folder/deeper")));

        const ScriptResult result = FinderScripts::DuplicateItem(design);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.output, folder.filePath(QStringLiteral("Tree copy.svxDesign")));
        QCOMPARE(tree(result.output), original);

        // The copy is a copy: changing it leaves the original and the link targets alone.
        QVERIFY(TestFiles::write(result.output + QStringLiteral("/images/deeper/photo.png"), "changed"));
        QVERIFY(
            TestFiles::write(result.output + QStringLiteral("/absolute link"), "changed through the link"));
        QCOMPARE(TestFiles::read(design + QStringLiteral("/images/deeper/photo.png")),
            QByteArray("not really a picture"));
        QCOMPARE(TestFiles::read(outside), QByteArray("changed through the link"));
        QVERIFY(TestFiles::write(outside, "outside"));
        QCOMPARE(tree(design), original);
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
        const QString name(252, QLatin1Char('x'));
        const QString design = TestFiles::makeDesign(folder.path(), name);
        const auto original = tree(design);

        const ScriptResult result = FinderScripts::DuplicateItem(design);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!result.error.contains(QLatin1Char('\n')));
        QCOMPARE(entries(folder.path()), QStringList { name });
        QCOMPARE(tree(design), original);
    }

    void duplicateInterruptedLeavesFolderAsItWas()
    {
        // A stand-in cp that starts the copy and hangs, so that the script is
        // stopped mid-copy; what it had made must go.
        QTemporaryDir tools;
        const QString copyTool = tools.filePath(QStringLiteral("cp"));
        const QString pidFile = tools.filePath(QStringLiteral("cp pid"));
        QVERIFY(TestFiles::write(copyTool,
            "#!/bin/sh\nfor last; do :; done\nmkdir -p \"$last\"\n"
            "echo partial >\"$last/partial\"\necho $$ >\"$STANDIN_PID\"\n"
            "exec sleep 60\n"));
        QVERIFY(QFile::setPermissions(copyTool, QFile::ReadOwner | QFile::ExeOwner));
        ScopedEnvironment path("PATH", tools.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        ScopedEnvironment pid("STANDIN_PID", pidFile);
        QTemporaryDir folder;
        const QString design = TestFiles::makeDesign(folder.path(), QStringLiteral("Blue.svxDesign"));

        const ScriptResult result
            = FinderScripts::runScript(script(QStringLiteral("DuplicateItem")), { design }, 1500ms);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(QStringLiteral("timed out")), qPrintable(result.error));
        QCOMPARE(entries(folder.path()), QStringList { QStringLiteral("Blue.svxDesign") });
        bool isNumber = false;
        const qint64 copyProcess = TestFiles::read(pidFile).trimmed().toLongLong(&isNumber);
        QVERIFY(isNumber);
        QTRY_VERIFY_WITH_TIMEOUT(!isProcessAlive(copyProcess), 5000);
    }
};

QTEST_GUILESS_MAIN(DuplicateScriptTest)
#include "tst_duplicatescript.moc"
