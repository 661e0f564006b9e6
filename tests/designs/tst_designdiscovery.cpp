/*
 * Tests design discovery. getDesigns fills an installed list from a bundle's Contents/Designs
 * folder and a user list from the user designs folder. When the stored bundle location no longer
 * exists, it asks through dialogs. Every test builds its files under one temporary root and points
 * Globals::aFolder at an empty Applications folder inside it. It also resets the preferences
 * dictionary and hooks in ScriptedDialogs, so answers queued before a call are what discovery
 * receives and every dialog shown can be counted afterwards. Smaller tests cover the name check,
 * the filter that prunes non-design rows and the list filled from an arbitrary folder.
 */
#include "ScriptedDialogs.h"
#include "app/Globals.h"
#include "designs/DesignDiscovery.h"
#include "designs/FileLister.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"

#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestDesignDiscovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // Each _data slot feeds rows to the slot of the same name without the suffix, which QtTest
    // runs once per row with init and cleanup around every run.
    void designName_data();
    void designName();
    void userFolderFilter_data();
    void userFolderFilter();
    void sandvoxPresent();
    void firstLaunchWithoutUserFolder();
    void sandvoxWithoutDesignsFolder();
    void sandvoxMovedAndLocated();
    void sandvoxMovedIntoApplications();
    void sandvoxMovedAndDeclined();
    void storedLocationNamingNothing_data();
    void storedLocationNamingNothing();
    void locatedItemGoneAsWell();
    void refillDropsRowsAndSelection();
    void missingUserFolderKeepsRows();
    void filterKeepsNestedDesigns();
    void uninstalledList();

private:
    // Builds a minimal application bundle under folder. It holds an Info.plist, one design folder
    // per name in Contents/Designs, and a ReadMe.txt there that discovery must leave out. It
    // returns the bundle path, which tests store as the preference value.
    QString sandvoxAt(const QString &folder, const QStringList &designs);
    static QStringList names(const FileLister &list);

    // One temporary directory for the whole run; init deletes it and recreates only the
    // Applications folder beneath it, so paths built from m_root.path() stay the same across
    // tests.
    QTemporaryDir m_root;
    // Stands in for the application's dialogs while a test runs; init clears its queued answers
    // and record, and cleanup unhooks it.
    ScriptedDialogs m_dialogs;
    // The real per-user designs folder; init deletes it, so a test that needs it creates it
    // through TestFiles::makeDesign.
    QString m_user;
};

void TestDesignDiscovery::init()
{
    // Checked before deleting anything: without a valid temporary directory there is no root to
    // build paths under.
    QVERIFY(m_root.isValid());
    QDir(m_root.path()).removeRecursively();
    m_user = Paths::userDesignsFolder();
    QDir(m_user).removeRecursively();
    // Discovery looks here for a bundle when the stored location fails; keeping it inside the
    // temporary root keeps tests away from the real Applications folder.
    Globals::aFolder = m_root.path() + QStringLiteral("/Applications");
    QVERIFY(QDir().mkpath(Globals::aFolder));
    // Fresh preferences for each test, so a location written back by discovery in one test cannot
    // steer the next.
    prefsDict() = PrefsDictionary();
    m_dialogs.clear();
    // Hooked in after clearing, so no answer or record carries over from the previous test.
    setDialogs(&m_dialogs);
}

void TestDesignDiscovery::cleanup()
{
    // Detaches the scripted dialogs so nothing outside the test slots uses them.
    setDialogs(nullptr);
}

QString TestDesignDiscovery::sandvoxAt(const QString &folder, const QStringList &designs)
{
    const QString app = folder + QStringLiteral("/Sandvox.app");
    TestFiles::write(app + QStringLiteral("/Contents/Info.plist"), "<plist/>\n");
    for (const QString &design : designs)
        TestFiles::makeDesign(app + QStringLiteral("/Contents/Designs"), design);
    TestFiles::write(app + QStringLiteral("/Contents/Designs/ReadMe.txt"), "not a design\n");
    return app;
}

QStringList TestDesignDiscovery::names(const FileLister &list)
{
    QStringList names;
    // Reads column 0 of each visible row in display order, so opened children appear between their
    // parent and the rows after it.
    for (int row = 0; row < list.rowCount(); ++row)
        names << list.cellText(row, 0);
    return names;
}

void TestDesignDiscovery::designName_data()
{
    // The rows together show that isDesignName is a case-insensitive test for ".svxDesign" at the
    // very end of the name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isDesign");

    QTest::newRow("plain") << QStringLiteral("Blue.svxDesign") << true;
    QTest::newRow("suffix in capitals") << QStringLiteral("Blue.SVXDESIGN") << true;
    QTest::newRow("suffix not last") << QStringLiteral("Blue.svxDesign.old") << false;
    QTest::newRow("no suffix") << QStringLiteral("Blue") << false;
    // The nine letters without the dot are rejected, so the match includes the dot.
    QTest::newRow("nine characters") << QStringLiteral("svxDesign") << false;
    // Nothing is required before the dot; the suffix alone counts.
    QTest::newRow("suffix alone") << QStringLiteral(".svxDesign") << true;
    QTest::newRow("trailing space") << QStringLiteral("Blue.svxDesign ") << false;
    // A null name is not a design.
    QTest::newRow("empty") << QString() << false;
}

void TestDesignDiscovery::designName()
{
    QFETCH(QString, name);
    QFETCH(bool, isDesign);
    QCOMPARE(isDesignName(name), isDesign);
}

void TestDesignDiscovery::userFolderFilter_data()
{
    // Plain.svxDesign is added in every case, so a listed entry means two user rows and an
    // unlisted one means one.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<bool>("listed");

    QTest::newRow("suffix in capitals") << QStringLiteral("Blue.SVXDESIGN") << true << true;
    QTest::newRow("suffix not last") << QStringLiteral("Blue.svxDesign.old") << true << false;
    QTest::newRow("no suffix") << QStringLiteral("Blue") << true << false;
    // Has the suffix but begins with a dot; FileLister skips dot names before any design check.
    QTest::newRow("name begins with a dot") << QStringLiteral(".Hidden.svxDesign") << true << false;
    // A plain file with the suffix is still listed, as a non-folder row: the filter goes by name,
    // not by kind.
    QTest::newRow("plain file named like a design") << QStringLiteral("x.svxDesign") << false << true;
    QTest::newRow("plain file") << QStringLiteral("notes.txt") << false << false;
}

void TestDesignDiscovery::userFolderFilter()
{
    QFETCH(QString, name);
    QFETCH(bool, isFolder);
    QFETCH(bool, listed);
    TestFiles::makeDesign(m_user, QStringLiteral("Plain.svxDesign"));
    if (isFolder)
        TestFiles::makeDesign(m_user, name);
    else
        QVERIFY(TestFiles::write(m_user + QLatin1Char('/') + name, "plain\n"));

    FileLister installed;
    FileLister user;
    getDesigns(&installed, &user);

    // For example, "Blue.SVXDESIGN" gives 2 rows, while "Blue" gives 1, leaving only
    // Plain.svxDesign.
    QCOMPARE(user.rowCount(), listed ? 2 : 1);
    const int row = names(user).indexOf(name);
    QCOMPARE(row >= 0, listed);
    if (listed) {
        QCOMPARE(user.isFolderRow(row), isFolder);
        // Column 1 holds the entry's absolute path.
        QCOMPARE(user.cellText(row, 1), m_user + QLatin1Char('/') + name);
    }
    // No stored location and no bundle in Globals::aFolder: the installed list stays empty and no
    // dialog is shown.
    QCOMPARE(installed.rowCount(), 0);
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestDesignDiscovery::sandvoxPresent()
{
    const QString app
        = sandvoxAt(Globals::aFolder, { QStringLiteral("Blue.svxDesign"), QStringLiteral("Arc.svxDesign") });
    prefsDict().setText(PrefKey::gSVLocation, app);
    TestFiles::makeDesign(m_user, QStringLiteral("Mine.svxDesign"));

    FileLister installed;
    FileLister user;
    getDesigns(&installed, &user);

    // Installed rows are sorted by name (Arc before Blue), and ReadMe.txt is filtered out.
    QCOMPARE(
        names(installed), QStringList({ QStringLiteral("Arc.svxDesign"), QStringLiteral("Blue.svxDesign") }));
    QCOMPARE(installed.cellText(0, 1), app + QStringLiteral("/Contents/Designs/Arc.svxDesign"));
    QCOMPARE(names(user), QStringList(QStringLiteral("Mine.svxDesign")));
    // installedDesignsFolder appends /Contents/Designs; an empty bundle path gives an empty
    // result, not a bare "/Contents/Designs".
    QCOMPARE(installedDesignsFolder(app), app + QStringLiteral("/Contents/Designs"));
    QCOMPARE(installedDesignsFolder(QString()), QString());
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestDesignDiscovery::firstLaunchWithoutUserFolder()
{
    const QString app = sandvoxAt(Globals::aFolder, { QStringLiteral("Blue.svxDesign") });
    prefsDict().setText(PrefKey::gSVLocation, app);

    FileLister installed;
    FileLister user;
    getDesigns(&installed, &user);

    QCOMPARE(names(installed), QStringList(QStringLiteral("Blue.svxDesign")));
    // No user designs folder yields an empty user list without any dialog.
    QCOMPARE(user.rowCount(), 0);
    QVERIFY(m_dialogs.shown().isEmpty());
    // Discovery does not make the user designs folder.
    QVERIFY(!QFileInfo::exists(m_user));
}

void TestDesignDiscovery::sandvoxWithoutDesignsFolder()
{
    const QString app = sandvoxAt(Globals::aFolder, { QStringLiteral("Blue.svxDesign") });
    prefsDict().setText(PrefKey::gSVLocation, app);
    FileLister installed;
    FileLister user;
    getDesigns(&installed, &user);

    // Contents/Designs is removed after a first fill; the bundle itself still exists.
    QVERIFY(QDir(app + QStringLiteral("/Contents/Designs")).removeRecursively());
    getDesigns(&installed, &user);

    // The second call keeps the earlier rows and the stored location and asks nothing: a bundle
    // that exists without a designs folder is not treated as moved.
    QCOMPARE(names(installed), QStringList(QStringLiteral("Blue.svxDesign")));
    QCOMPARE(prefsDict().text(PrefKey::gSVLocation), app);
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestDesignDiscovery::sandvoxMovedAndLocated()
{
    prefsDict().setText(PrefKey::gSVLocation, m_root.path() + QStringLiteral("/Old place/Sandvox.app"));
    const QString moved
        = sandvoxAt(m_root.path() + QStringLiteral("/New place"), { QStringLiteral("New.svxDesign") });
    TestFiles::makeDesign(m_user, QStringLiteral("Mine.svxDesign"));
    // Answers for the two dialogs discovery raises when the stored bundle is gone: the alert's
    // action button, then the chooser's path.
    m_dialogs.answerAlert(AlertButton::Action);
    m_dialogs.answerPath(moved);

    FileLister installed;
    FileLister user;
    getDesigns(&installed, &user);

    QCOMPARE(names(installed), QStringList(QStringLiteral("New.svxDesign")));
    QCOMPARE(installed.cellText(0, 1), moved + QStringLiteral("/Contents/Designs/New.svxDesign"));
    // The chosen bundle is written back as the stored location.
    QCOMPARE(prefsDict().text(PrefKey::gSVLocation), moved);
    QCOMPARE(names(user), QStringList(QStringLiteral("Mine.svxDesign")));
    QCOMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size(), 1);
    QCOMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::ChooseFile).size(), 1);
    // Both queued answers were consumed.
    QVERIFY(m_dialogs.unanswered().isEmpty());
}

void TestDesignDiscovery::sandvoxMovedIntoApplications()
{
    prefsDict().setText(PrefKey::gSVLocation, m_root.path() + QStringLiteral("/Old place/Sandvox.app"));
    // The stored location names nothing, but a bundle sits in Globals::aFolder; discovery takes it
    // without asking and stores its path.
    const QString app = sandvoxAt(Globals::aFolder, { QStringLiteral("Blue.svxDesign") });

    FileLister installed;
    FileLister user;
    getDesigns(&installed, &user);

    QCOMPARE(names(installed), QStringList(QStringLiteral("Blue.svxDesign")));
    QCOMPARE(prefsDict().text(PrefKey::gSVLocation), app);
    QVERIFY(m_dialogs.shown().isEmpty());
}

// A stored location that is no absolute path names nothing: Sandvox is looked
// for in the Applications folder, and the bad value is not kept.
void TestDesignDiscovery::storedLocationNamingNothing_data()
{
    // Stored as raw bytes rather than text, so values that are not valid text reach the reader
    // too.
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("bare name") << QByteArray("Sandvox.app");
    // A colon-separated path is not absolute by the platform's rules.
    QTest::newRow("old Mac path") << QByteArray("Macintosh HD:Applications:Sandvox.app");
    QTest::newRow("random bytes") << QByteArray("\x93\x01zq\xff\xfe", 6);
}

void TestDesignDiscovery::storedLocationNamingNothing()
{
    QFETCH(QByteArray, stored);
    prefsDict().setBytes(PrefKey::gSVLocation, stored);
    const QString app = sandvoxAt(Globals::aFolder, { QStringLiteral("Blue.svxDesign") });

    FileLister installed;
    FileLister user;
    getDesigns(&installed, &user);

    QCOMPARE(names(installed), QStringList(QStringLiteral("Blue.svxDesign")));
    // text() now reads back the found bundle's path instead of the bytes stored above.
    QCOMPARE(prefsDict().text(PrefKey::gSVLocation), app);
    QVERIFY(m_dialogs.shown().isEmpty());
}

void TestDesignDiscovery::sandvoxMovedAndDeclined()
{
    const QString app
        = sandvoxAt(m_root.path() + QStringLiteral("/Elsewhere"), { QStringLiteral("Blue.svxDesign") });
    prefsDict().setText(PrefKey::gSVLocation, app);
    FileLister installed;
    FileLister user;
    getDesigns(&installed, &user);
    // A selection made before the bundle moves, checked after the second fill.
    installed.setSelectedRow(0);
    QCOMPARE(names(installed), QStringList(QStringLiteral("Blue.svxDesign")));

    // Renaming the parent folder leaves the stored path naming nothing.
    QVERIFY(QDir().rename(
        m_root.path() + QStringLiteral("/Elsewhere"), m_root.path() + QStringLiteral("/Moved")));
    TestFiles::makeDesign(m_user, QStringLiteral("Mine.svxDesign"));
    // Cancel at the alert means no chooser is shown, so no path answer is queued.
    m_dialogs.answerAlert(AlertButton::Cancel);
    getDesigns(&installed, &user);

    QCOMPARE(names(installed), QStringList(QStringLiteral("Blue.svxDesign")));
    // Declining leaves the installed rows and selection from the earlier fill as they were, while
    // the stored location becomes an empty string.
    QCOMPARE(installed.selectedRow(), 0);
    QCOMPARE(prefsDict().text(PrefKey::gSVLocation), QString());
    // The user list is still filled although the installed side was declined.
    QCOMPARE(names(user), QStringList(QStringLiteral("Mine.svxDesign")));
    QCOMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size(), 1);
    QCOMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::ChooseFile).size(), 0);
    QVERIFY(m_dialogs.unanswered().isEmpty());
}

void TestDesignDiscovery::locatedItemGoneAsWell()
{
    // The user points to an item that does not exist (it went while the
    // chooser was open): discovery asks only once.
    prefsDict().setText(PrefKey::gSVLocation, m_root.path() + QStringLiteral("/Old place/Sandvox.app"));
    const QString gone = m_root.path() + QStringLiteral("/Gone/Sandvox.app");
    m_dialogs.answerAlert(AlertButton::Action);
    m_dialogs.answerPath(gone);

    FileLister installed;
    FileLister user;
    getDesigns(&installed, &user);

    // Nothing exists at the chosen path, so there are no installed rows; the path is stored anyway
    // and no second alert follows.
    QCOMPARE(installed.rowCount(), 0);
    QCOMPARE(prefsDict().text(PrefKey::gSVLocation), gone);
    QCOMPARE(m_dialogs.shownOfKind(ScriptedDialogs::Kind::Alert).size(), 1);
    QVERIFY(m_dialogs.unanswered().isEmpty());
}

void TestDesignDiscovery::refillDropsRowsAndSelection()
{
    TestFiles::makeDesign(m_user, QStringLiteral("Blue.svxDesign"));
    FileLister installed;
    FileLister user;
    getDesigns(&installed, &user);
    // Opening Blue.svxDesign adds the two files makeDesign puts in it, Info.plist and main.css,
    // giving three rows before the refill.
    user.setExpanded(0, true);
    user.setSelectedRow(1);
    QCOMPARE(user.rowCount(), 3);

    TestFiles::makeDesign(m_user, QStringLiteral("Blue copy.svxDesign"));
    // A refill with the folder present rebuilds the rows: "Blue copy" sorts before
    // "Blue.svxDesign" since space comes before dot, and the selection and open state are dropped.
    getDesigns(&installed, &user);

    QCOMPARE(names(user),
        QStringList({ QStringLiteral("Blue copy.svxDesign"), QStringLiteral("Blue.svxDesign") }));
    QCOMPARE(user.selectedRow(), -1);
    // Row 1 is now the closed Blue.svxDesign, not a child row.
    QVERIFY(!user.isExpanded(1));
}

void TestDesignDiscovery::missingUserFolderKeepsRows()
{
    TestFiles::makeDesign(m_user, QStringLiteral("Blue.svxDesign"));
    TestFiles::makeDesign(m_user, QStringLiteral("Red.svxDesign"));
    FileLister installed;
    FileLister user;
    getDesigns(&installed, &user);
    user.setSelectedRow(1);

    // The user folder is deleted after a fill.
    QVERIFY(QDir(m_user).removeRecursively());
    getDesigns(&installed, &user);

    // With the folder gone the list is not emptied: both rows and the selection of row 1 stay, and
    // neither a dialog nor a message appears.
    QCOMPARE(names(user), QStringList({ QStringLiteral("Blue.svxDesign"), QStringLiteral("Red.svxDesign") }));
    QCOMPARE(user.selectedRow(), 1);
    QVERIFY(m_dialogs.shown().isEmpty());
    QVERIFY(m_dialogs.messages().isEmpty());
}

void TestDesignDiscovery::filterKeepsNestedDesigns()
{
    // A list that was not refilled may hold opened rows; the filter looks at
    // every row, children included, and a removed row takes its children along.
    const QString source = m_root.path() + QStringLiteral("/Source");
    // Archive is a plain folder holding a design, so Old.svxDesign must leave with it.
    TestFiles::makeDesign(source + QStringLiteral("/Archive"), QStringLiteral("Old.svxDesign"));
    const QString blue = TestFiles::makeDesign(source, QStringLiteral("Blue.svxDesign"));
    // A design nested inside Blue.svxDesign, which must survive as Blue's child.
    TestFiles::makeDesign(blue, QStringLiteral("Inner.svxDesign"));
    TestFiles::makeDesign(source, QStringLiteral("Red.svxDesign"));
    FileLister list;
    list.listfiles(source, -1);
    // Row 0 is Archive; once it is open, Blue.svxDesign sits at row 2 and is opened next.
    list.setExpanded(0, true);
    list.setExpanded(2, true);
    QCOMPARE(names(list),
        QStringList({ QStringLiteral("Archive"), QStringLiteral("Old.svxDesign"),
            QStringLiteral("Blue.svxDesign"), QStringLiteral("Info.plist"), QStringLiteral("Inner.svxDesign"),
            QStringLiteral("main.css"), QStringLiteral("Red.svxDesign") }));

    // Of the seven rows, Archive (taking Old.svxDesign), Info.plist and main.css go, leaving
    // three.
    filterDesigns(&list);

    QCOMPARE(names(list),
        QStringList({ QStringLiteral("Blue.svxDesign"), QStringLiteral("Inner.svxDesign"),
            QStringLiteral("Red.svxDesign") }));
    // Inner.svxDesign keeps Blue.svxDesign as its parent item.
    QCOMPARE(list.itemAtRow(1)->parent(), list.itemAtRow(0));
    QCOMPARE(list.cellText(2, 1), source + QStringLiteral("/Red.svxDesign"));
}

void TestDesignDiscovery::uninstalledList()
{
    const QString first = m_root.path() + QStringLiteral("/First");
    const QString second = m_root.path() + QStringLiteral("/Second");
    TestFiles::makeDesign(first, QStringLiteral("Old.svxDesign"));
    TestFiles::makeDesign(second, QStringLiteral("Zed.svxDesign"));
    TestFiles::makeDesign(second, QStringLiteral("ash.svxdesign"));
    QVERIFY(TestFiles::write(second + QStringLiteral("/notes.txt"), "notes\n"));
    QVERIFY(QDir().mkpath(second + QStringLiteral("/Pictures")));

    FileLister list;
    // Each call fills the list from one folder's designs.
    fillUninstalledList(&list, first);
    list.setSelectedRow(0);
    // Filling from a second folder replaces the first folder's rows and clears the selection made
    // on them.
    fillUninstalledList(&list, second);

    // Only names ending in the suffix, in any case, are listed; notes.txt and Pictures are not,
    // and order ignores case (ash before Zed).
    QCOMPARE(names(list), QStringList({ QStringLiteral("ash.svxdesign"), QStringLiteral("Zed.svxDesign") }));
    QCOMPARE(list.selectedRow(), -1);
    QCOMPARE(list.cellText(1, 1), second + QStringLiteral("/Zed.svxDesign"));
}

// Generates main(), which creates the application object the list widgets need.
QTEST_MAIN(TestDesignDiscovery)
#include "tst_designdiscovery.moc"
