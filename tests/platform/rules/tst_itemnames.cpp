#include "platform/rules/ItemNames.h"

#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class ItemNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void designHolding_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("design");
        QTest::newRow("the design itself") << "/home/u/Blue.svxDesign"
                                           << "/home/u/Blue.svxDesign";
        QTest::newRow("a file inside") << "/home/u/Blue.svxDesign/images/a.png"
                                       << "/home/u/Blue.svxDesign";
        QTest::newRow("any letter case") << "/home/u/Blue.SVXDESIGN/main.css"
                                         << "/home/u/Blue.SVXDESIGN";
        QTest::newRow("a design inside a design") << "/home/u/Outer.svxDesign/Inner.svxDesign/x.css"
                                                  << "/home/u/Outer.svxDesign/Inner.svxDesign";
        QTest::newRow("steps cleaned first") << "/home/u/Blue.svxDesign/../Red.svxDesign/x.css"
                                             << "/home/u/Red.svxDesign";
        QTest::newRow("in no design") << "/home/u/notes.txt" << QString();
        QTest::newRow("relative") << "Blue.svxDesign/main.css" << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void designHolding()
    {
        QFETCH(QString, path);
        QFETCH(QString, design);
        QCOMPARE(ItemNames::designHolding(path), design);
    }

    void freeCopyName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("design, name free")
            << "Foo.svxDesign" << QStringList { "Foo.svxDesign" } << "Foo copy.svxDesign";
        QTest::newRow("design, copy taken")
            << "Foo.svxDesign" << QStringList { "Foo.svxDesign", "Foo copy.svxDesign" }
            << "Foo copy 2.svxDesign";
        QTest::newRow("design, copy and copy 2 taken")
            << "Foo.svxDesign" << QStringList { "Foo copy.svxDesign", "Foo copy 2.svxDesign" }
            << "Foo copy 3.svxDesign";
        QTest::newRow("taken in another letter case")
            << "Foo.svxDesign" << QStringList { "foo COPY.svxdesign" } << "Foo copy 2.svxDesign";
        QTest::newRow("file with extension") << "a.css" << QStringList {} << "a copy.css";
        QTest::newRow("two dots") << "archive.tar.gz" << QStringList {} << "archive.tar copy.gz";
        QTest::newRow("leading dot only") << ".htaccess" << QStringList {} << ".htaccess copy";
        QTest::newRow("leading dot and extension") << ".site.css" << QStringList {} << ".site copy.css";
        QTest::newRow("trailing dot") << "notes." << QStringList {} << "notes. copy";
        QTest::newRow("no extension") << "README" << QStringList { "README copy" } << "README copy 2";
    }

    void freeCopyName()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        QCOMPARE(ItemNames::freeCopyName(name, existing), expected);
    }

    void checkRename_data()
    {
        QTest::addColumn<QString>("currentName");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        const QString taken = "A file with that name already exists in that location.";
        QTest::newRow("design to a new name") << "Old.svxDesign"
                                              << "New" << true;
        QTest::newRow("design, only letter case changes") << "Old.svxDesign"
                                                          << "OLD" << true;
        QTest::newRow("design, name unchanged") << "Old.svxDesign"
                                                << "Old" << false;
        QTest::newRow("design onto an existing design") << "Old.svxDesign"
                                                        << "Other" << false;
        QTest::newRow("design onto an existing design, other case") << "Old.svxDesign"
                                                                    << "other" << false;
        QTest::newRow("design named like a plain file of the folder") << "Old.svxDesign"
                                                                      << "notes" << true;
        QTest::newRow("file, proposed text unchanged drops the extension") << "banner.png"
                                                                           << "banner" << true;
        QTest::newRow("file with its extension typed") << "banner.png"
                                                       << "header.png" << true;
        QTest::newRow("folder, proposed text unchanged") << "images"
                                                         << "images" << false;
        QTest::newRow("folder, only letter case changes") << "images"
                                                          << "Images" << true;
        QTest::newRow("file onto another item, other case") << "banner.png"
                                                            << "NOTES" << false;
        QTest::newRow("empty") << "banner.png"
                               << "" << false;
        QTest::newRow("dot") << "banner.png"
                             << "." << false;
        QTest::newRow("dot dot") << "banner.png"
                                 << ".." << false;
        QTest::newRow("slash") << "banner.png"
                               << "a/b" << false;
        QTest::newRow("line break") << "banner.png"
                                    << "a\nb" << false;
        QTest::newRow("tab") << "banner.png"
                             << "a\tb" << false;
        QTest::newRow("delete character") << "banner.png" << QString("a") + QChar(0x7f) << false;
        QTest::newRow("255 bytes") << "banner.png" << QString(255, QChar('x')) << true;
        QTest::newRow("256 bytes") << "banner.png" << QString(256, QChar('x')) << false;
        QTest::newRow("design, final name over 255 bytes")
            << "Old.svxDesign" << QString(250, QChar('x')) << false;
        QTest::newRow("multibyte characters over 255 bytes")
            << "banner.png" << QString(128, QChar(0x00e9)) << false;
    }

    void checkRename()
    {
        QFETCH(QString, currentName);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const char *name : { "Old.svxDesign", "Other.svxDesign", "banner.png", "images", "notes" })
            QVERIFY(QDir(folder.path()).mkdir(name));
        const QStringList existing = ItemNames::entryNames(folder.path());
        QCOMPARE(existing.size(), 5);
        const QString finalName = ItemNames::finalRenameName(currentName, typed);
        const QString message
            = ItemNames::checkRename(folder.path(), currentName, typed, finalName, existing);
        QCOMPARE(message.isEmpty(), accepted);
    }

    void collisionMessage()
    {
        const QString message
            = ItemNames::checkRename("/tmp", "images", "images", "images", { "images", "other" });
        QCOMPARE(message, QString("A file with that name already exists in that location."));
    }

    void renameNames_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("finalName");
        QTest::newRow("design") << "Old.svxDesign"
                                << "New"
                                << "Old"
                                << "New.svxDesign";
        QTest::newRow("design in other case") << "Old.SVXDESIGN"
                                              << "New"
                                              << "Old"
                                              << "New.svxDesign";
        QTest::newRow("picture") << "banner.png"
                                 << "banner"
                                 << "banner"
                                 << "banner";
        QTest::newRow("two dots") << "jquery.min.js"
                                  << "lib"
                                  << "jquery"
                                  << "lib";
        QTest::newRow("no dot") << "README"
                                << "notes"
                                << "README"
                                << "notes";
    }

    void renameNames()
    {
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(QString, proposed);
        QFETCH(QString, finalName);
        QCOMPARE(ItemNames::proposedRenameText(shown), proposed);
        QCOMPARE(ItemNames::finalRenameName(shown, typed), finalName);
    }

    void saveItemNames_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::newRow("style sheet") << "style.css" << false << "mystyle"
                                     << "mystyle.css";
        QTest::newRow("extension typed too") << "style.css" << false << "mystyle.css"
                                             << "mystyle.css.css";
        QTest::newRow("second dot field") << "jquery.min.js" << false << "lib"
                                          << "lib.min";
        QTest::newRow("picture") << "logo.png" << false << "header"
                                 << "header.png";
        QTest::newRow("design") << "Blue.svxDesign" << true << "Copy"
                                << "Copy";
        QTest::newRow("no dot") << "README" << false << "notes"
                                << "notes.";
    }

    void saveItemNames()
    {
        QFETCH(QString, source);
        QFETCH(bool, isFolder);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QCOMPARE(ItemNames::saveItemFinalName(chosen, source, isFolder), expected);
    }

    void renameNeverReplaces()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QVERIFY(TestFiles::write(folder.filePath("a"), "a"));
        QVERIFY(QDir(folder.path()).mkpath("empty"));
        QVERIFY(QDir(folder.path()).mkpath("full/inner"));
        QString error;
        // An empty folder would be replaced by a plain rename of a folder.
        QVERIFY(
            !ItemNames::renameWithoutReplacing(folder.filePath("full"), folder.filePath("empty"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo::exists(folder.filePath("full/inner")));
        QVERIFY(!ItemNames::renameWithoutReplacing(folder.filePath("empty"), folder.filePath("a"), &error));
        QCOMPARE(TestFiles::read(folder.filePath("a")), QByteArray("a"));
        QVERIFY(ItemNames::renameWithoutReplacing(folder.filePath("a"), folder.filePath("A"), &error));
        QVERIFY(QFileInfo::exists(folder.filePath("A")));
        QVERIFY(ItemNames::renameWithoutReplacing(folder.filePath("full"), folder.filePath("new"), &error));
        QVERIFY(QFileInfo::exists(folder.filePath("new/inner")));
    }
};

QTEST_GUILESS_MAIN(ItemNamesTest)
#include "tst_itemnames.moc"
