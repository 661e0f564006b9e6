/*
 * Tests PathTargets::locate, which takes a path as raw file-system bytes plus the folders of the
 * installed and user lists. It answers with a PathTarget: the decoded path it was given, the list
 * and folder to show, the rows to open down to the item, or a problem message. initTestCase builds
 * one tree of designs, plain files, links and names holding the \xe9 byte under a temporary
 * folder, and every test reads it through m_root. The last tests combine several targets with
 * lastShown and problems, which report the one to show and explain the rest.
 */
#include "designs/rules/PathTarget.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString latinE(QChar::ReplacementCharacter); // how the lists show the Latin-1 byte E9
// The installed designs folder, given as a path below the root. folders() hands it to locate as
// the Installed list's folder.
const QString installed = "Apps/Sandvox.app/Contents/Designs";

} // namespace

// Where a path the program was started with is shown: which list, the folder
// it shows and the rows down to the item, over real folders with links and
// names that are not valid UTF-8.
class PathTargetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_temporary.isValid());
        // The canonical path has its links resolved, so the expected paths built from m_root match
        // the paths that locate reports after it follows links.
        m_root = QDir(m_temporary.path()).canonicalPath();
        // Kept as bytes so writeNative can create names holding the \xe9 byte, which a QString
        // path cannot carry.
        const QByteArray root = QFile::encodeName(m_root);
        const QString blue = TestFiles::makeDesign(m_root + "/" + installed, "Blue.svxDesign");
        QVERIFY(TestFiles::writePicture(blue + "/images/banner.png", { 8, 4 }));

        const QString mine = TestFiles::makeDesign(m_root + "/User", "Mine.svxDesign");
        QVERIFY(TestFiles::write(mine + "/css/main.css", "p {}\n"));
        QVERIFY(TestFiles::write(mine + "/.git/config", "[core]\n"));
        // This name and the folder below lie inside a user design, so locate is expected to reach
        // them and stop at the name it cannot decode.
        QVERIFY(TestFiles::writeNative(root + "/User/Mine.svxDesign/caf\xe9.css", "a {}\n"));
        QVERIFY(TestFiles::writeNative(root + "/User/Mine.svxDesign/caf\xe9/inner.css", "b {}\n"));
        // The relative target resolves against the link's own folder, to
        // Mine.svxDesign/css/main.css.
        QVERIFY(QFile::link("css/main.css", mine + "/link.css"));
        // The target does not exist, so this is a link that leads nowhere, still inside the
        // design.
        QVERIFY(QFile::link("nowhere.css", mine + "/gone.css"));
        QVERIFY(TestFiles::write(m_root + "/User/notes.txt", "not a design\n"));
        // Sub holds a design, which makes User/Sub a folder of designs of its own, separate from
        // the user list.
        TestFiles::makeDesign(m_root + "/User/Sub", "Nested.svxDesign");

        const QString green = TestFiles::makeDesign(m_root + "/Downloads", "Green.svxDesign");
        QVERIFY(TestFiles::write(green + "/pages/index.html", "<p></p>\n"));
        // A design nested inside Green's "old" folder. The rows for paths below it are expected
        // from Green, the outer design.
        TestFiles::makeDesign(green + "/old", "Inner.svxDesign");
        TestFiles::makeDesign(m_root + "/Downloads", "Red.svxDesign");
        QVERIFY(TestFiles::writeNative(root + "/Downloads/Caf\xe9.svxDesign/Info.plist", "<plist/>\n"));
        QVERIFY(TestFiles::write(m_root + "/Downloads/readme.txt", "read me\n"));
        // The design itself has a valid name, but the folder that holds it does not.
        QVERIFY(TestFiles::writeNative(root + "/Caf\xe9/Yellow.svxDesign/Info.plist", "<plist/>\n"));
        QVERIFY(QDir().mkpath(m_root + "/Empty"));
        // A plain file whose name ends like a design, so the name alone must not make it one.
        QVERIFY(TestFiles::write(m_root + "/Fake.svxDesign", "a file named as a design\n"));

        // Links at the root to a design, to the user folder, to a folder of designs and to a
        // target that does not exist.
        QVERIFY(QFile::link(mine, m_root + "/Shortcut"));
        QVERIFY(QFile::link(m_root + "/User", m_root + "/UserLink"));
        QVERIFY(QFile::link(m_root + "/Downloads", m_root + "/ToDownloads"));
        QVERIFY(QFile::link(m_root + "/nothing", m_root + "/dangling"));
    }

    // The rows run from the design down to the item, each given below the root. An empty problem
    // means the path can be shown.
    void locate_data()
    {
        QTest::addColumn<QByteArray>("path"); // below the root
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("folder"); // below the root
        QTest::addColumn<QStringList>("rows"); // below the root
        QTest::addColumn<QString>("problem"); // part of it; empty when shown

        const int uninstalled = int(DesignList::Uninstalled);
        const int installedList = int(DesignList::Installed);
        const int user = int(DesignList::User);
        const QString blue = installed + "/Blue.svxDesign";
        const QString mine = "User/Mine.svxDesign";
        const QString green = "Downloads/Green.svxDesign";

        QTest::newRow("design in a plain folder")
            << QByteArray("Downloads/Red.svxDesign") << uninstalled << "Downloads"
            << QStringList { "Downloads/Red.svxDesign" } << QString();
        QTest::newRow("folder of designs")
            << QByteArray("Downloads") << uninstalled << "Downloads" << QStringList {} << QString();
        // "." and ".." are resolved first: "Downloads/Green.svxDesign/../" lands back on
        // Downloads.
        QTest::newRow("folder of designs by dots and a slash")
            << QByteArray("Downloads/./Green.svxDesign/../") << uninstalled << "Downloads" << QStringList {}
            << QString();
        QTest::newRow("file deep inside an uninstalled design")
            << QByteArray("Downloads/Green.svxDesign/pages/index.html") << uninstalled << "Downloads"
            << QStringList { green, green + "/pages", green + "/pages/index.html" } << QString();
        QTest::newRow("design inside a design: from the outer one")
            << QByteArray("Downloads/Green.svxDesign/old/Inner.svxDesign/main.css") << uninstalled
            << "Downloads"
            << QStringList { green, green + "/old", green + "/old/Inner.svxDesign",
                   green + "/old/Inner.svxDesign/main.css" }
            << QString();
        QTest::newRow("installed design") << (installed + "/Blue.svxDesign").toUtf8() << installedList
                                          << installed << QStringList { blue } << QString();
        QTest::newRow("file deep inside an installed design")
            << (blue + "/images/banner.png").toUtf8() << installedList << installed
            << QStringList { blue, blue + "/images", blue + "/images/banner.png" } << QString();
        QTest::newRow("user design") << QByteArray("User/Mine.svxDesign") << user << "User"
                                     << QStringList { mine } << QString();
        QTest::newRow("file deep inside a user design")
            << QByteArray("User/Mine.svxDesign/css/main.css") << user << "User"
            << QStringList { mine, mine + "/css", mine + "/css/main.css" } << QString();
        QTest::newRow("the user designs folder")
            << QByteArray("User") << user << "User" << QStringList {} << QString();
        // Only the user folder itself belongs to the user list. A folder of designs below it is
        // shown in the Uninstalled list, with itself as the folder.
        QTest::newRow("folder of designs inside the user folder")
            << QByteArray("User/Sub") << uninstalled << "User/Sub" << QStringList {} << QString();
        // The link is followed to User/Mine.svxDesign, so the list, folder and rows are those of
        // the real design.
        QTest::newRow("link to a user design")
            << QByteArray("Shortcut") << user << "User" << QStringList { mine } << QString();
        QTest::newRow("path through a link to the user folder")
            << QByteArray("UserLink/Mine.svxDesign/css/main.css") << user << "User"
            << QStringList { mine, mine + "/css", mine + "/css/main.css" } << QString();
        QTest::newRow("link inside a design is its own row")
            << QByteArray("User/Mine.svxDesign/link.css") << user << "User"
            << QStringList { mine, mine + "/link.css" } << QString();
        QTest::newRow("link inside a design that leads nowhere")
            << QByteArray("User/Mine.svxDesign/gone.css") << user << "User"
            << QStringList { mine, mine + "/gone.css" } << QString();
        QTest::newRow("link to a folder of designs")
            << QByteArray("ToDownloads") << uninstalled << "ToDownloads" << QStringList {} << QString();
        QTest::newRow("Latin-1 name inside a user design")
            << QByteArray("User/Mine.svxDesign/caf\xe9.css") << user << "User"
            << QStringList { mine, mine + "/caf" + latinE + ".css" } << QString();
        // The rows end at the folder whose name cannot be decoded, and inner.css gets no row.
        QTest::newRow("below a Latin-1 folder: the rows stop at it")
            << QByteArray("User/Mine.svxDesign/caf\xe9/inner.css") << user << "User"
            << QStringList { mine, mine + "/caf" + latinE } << QString();
        QTest::newRow("Latin-1 design in a plain folder")
            << QByteArray("Downloads/Caf\xe9.svxDesign") << uninstalled << "Downloads"
            << QStringList { "Downloads/Caf" + latinE + ".svxDesign" } << QString();

        QTest::newRow("design in a folder with a Latin-1 name")
            << QByteArray("Caf\xe9/Yellow.svxDesign") << uninstalled << QString() << QStringList {}
            << "is not valid text in the file system's encoding";
        QTest::newRow("missing") << QByteArray("Downloads/Purple.svxDesign") << uninstalled << QString()
                                 << QStringList {} << "does not exist";
        QTest::newRow("missing below a file") << QByteArray("Downloads/readme.txt/more") << uninstalled
                                              << QString() << QStringList {} << "does not exist";
        QTest::newRow("file outside any design") << QByteArray("Downloads/readme.txt") << uninstalled
                                                 << QString() << QStringList {} << "is neither a design";
        QTest::newRow("file in the user folder, outside the designs")
            << QByteArray("User/notes.txt") << uninstalled << QString() << QStringList {}
            << "is neither a design";
        QTest::newRow("empty folder")
            << QByteArray("Empty") << uninstalled << QString() << QStringList {} << "is neither a design";
        QTest::newRow("link that leads nowhere")
            << QByteArray("dangling") << uninstalled << QString() << QStringList {} << "is neither a design";
        QTest::newRow("file named as a design") << QByteArray("Fake.svxDesign") << uninstalled << QString()
                                                << QStringList {} << "is neither a design";
        // locate returns early when a problem is set, so this row's list and folder values are
        // never compared.
        QTest::newRow("hidden item inside a design") << QByteArray("User/Mine.svxDesign/.git/config") << user
                                                     << "User" << QStringList {} << "is hidden";
    }

    void locate()
    {
        QFETCH(QByteArray, path);
        QFETCH(int, list);
        QFETCH(QString, folder);
        QFETCH(QStringList, rows);
        QFETCH(QString, problem);
        // The absolute path is joined as bytes, so a name holding \xe9 reaches locate as it lies
        // on disk.
        const PathTarget target = PathTargets::locate(QFile::encodeName(m_root) + "/" + path, folders());
        // given must be the same bytes decoded by the file system's rules, whether or not the path
        // can be shown.
        QCOMPARE(target.given, QFile::decodeName(QFile::encodeName(m_root) + "/" + path));
        if (!problem.isEmpty()) {
            QVERIFY(!target.canBeShown());
            QVERIFY2(target.problem.contains(problem), qPrintable(target.problem));
            // The message names the path, or the folder that is in the way.
            QVERIFY2(target.problem.contains(m_root), qPrintable(target.problem));
            QVERIFY(target.rows.isEmpty());
            return;
        }
        QVERIFY2(target.canBeShown(), qPrintable(target.problem));
        QCOMPARE(int(target.list), list);
        QCOMPARE(target.folder, m_root + "/" + folder);
        QStringList expected;
        for (const QString &row : rows)
            expected << m_root + "/" + row;
        QCOMPARE(target.rows, expected);
    }

    // An empty byte array must be reported as a problem that mentions "empty", not located.
    void anEmptyPathNamesNothing()
    {
        const PathTarget target = PathTargets::locate(QByteArray(), folders());
        QVERIFY(!target.canBeShown());
        QVERIFY2(target.problem.contains("empty"), qPrintable(target.problem));
    }

    void listFoldersAreSpelledAsTheListsSpellThem()
    {
        // A folder held with a trailing slash and a dot is listed cleaned,
        // and so are the rows.
        PathTargets::ListFolders messy;
        // Only the user folder is set, written with a "." part and a trailing slash, so the clean
        // spellings asserted below must come from locate.
        messy.user = m_root + "/./User/";
        const PathTarget target
            = PathTargets::locate(QFile::encodeName(m_root + "/User/Mine.svxDesign"), messy);
        QCOMPARE(target.list, DesignList::User);
        QCOMPARE(target.folder, m_root + "/User");
        QCOMPARE(target.rows, QStringList { m_root + "/User/Mine.svxDesign" });
    }

    // With no installed folder set, Blue falls back to the Uninstalled list, and its folder stays
    // the installed designs folder.
    void withoutInstalledDesignsTheyAreUninstalled()
    {
        PathTargets::ListFolders userOnly;
        userOnly.user = m_root + "/User";
        const PathTarget target
            = PathTargets::locate(QFile::encodeName(m_root + "/" + installed + "/Blue.svxDesign"), userOnly);
        QCOMPARE(target.list, DesignList::Uninstalled);
        QCOMPARE(target.folder, m_root + "/" + installed);
    }

    // shown is the index lastShown must return, or -1 when no target can be shown. explained
    // counts the targets that cannot be shown. In "a later one that cannot be shown", index 1 is
    // shown, and "Missing" is the one explained.
    void theLastShownWinsAndTheOthersAreExplained_data()
    {
        QTest::addColumn<QByteArrayList>("paths");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("explained");
        QTest::newRow("one that can be shown") << QByteArrayList { "User" } << 0 << 0;
        QTest::newRow("the last of two") << QByteArrayList { "User", "Downloads" } << 1 << 0;
        QTest::newRow("a later one that cannot be shown")
            << QByteArrayList { "Downloads", "User/Mine.svxDesign/css", "Missing" } << 1 << 1;
        QTest::newRow("none can be shown") << QByteArrayList { "Missing", "Empty" } << -1 << 2;
        QTest::newRow("no paths") << QByteArrayList {} << -1 << 0;
    }

    void theLastShownWinsAndTheOthersAreExplained()
    {
        QFETCH(QByteArrayList, paths);
        QFETCH(int, shown);
        QFETCH(int, explained);
        QList<PathTarget> targets;
        for (const QByteArray &path : paths)
            targets << PathTargets::locate(QFile::encodeName(m_root) + "/" + path, folders());
        QCOMPARE(int(PathTargets::lastShown(targets)), shown);
        const QString problems = PathTargets::problems(targets);
        // The combined text is empty exactly when every target can be shown, including when there
        // are no targets.
        QCOMPARE(problems.isEmpty(), explained == 0);
        for (const PathTarget &target : targets) {
            if (!target.canBeShown())
                QVERIFY2(problems.contains(target.problem), qPrintable(problems));
        }
        // Messages are separated by a blank line, so n explained targets give n - 1 "\n\n"
        // separators: two failures give one.
        if (explained > 1)
            QCOMPARE(int(problems.count("\n\n")), explained - 1);
    }

private:
    // The installed folder first, then the user folder. Both are rebuilt from m_root on each call.
    PathTargets::ListFolders folders() const { return { m_root + "/" + installed, m_root + "/User" }; }

    // Lives as long as the test object, so the tree built in initTestCase stays for every test and
    // is removed with the object.
    QTemporaryDir m_temporary;
    QString m_root;
};

QTEST_GUILESS_MAIN(PathTargetTest)
#include "tst_pathtarget.moc"
