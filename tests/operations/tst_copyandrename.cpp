#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "app/Globals.h"
#include "designs/FileLister.h"
#include "history/DesignHistory.h"
#include "mainwindow/Window1.h"
#include "operations/DesignOperations.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using Kind = ScriptedDialogs::Kind;

// Duplicate, Rename, Save Item As and Save Theme As on a real window over real
// design folders, with the real helper scripts: the names copies get, what
// is refused and why, and that a cancelled or refused command leaves every
// folder as it was; questions are answered by ScriptedDialogs.
class CopyAndRenameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dialogs.clear();
        prefsDict() = PrefsDictionary();
        Globals::gImageEditor.clear();
        Globals::gTextEditor.clear();
        Globals::gCssEditor.clear();
        QVERIFY(SampleDesigns::makeOperationDesigns(
            QTest::currentTestFunction() != QByteArray("duplicateInstalledCreatesTheUserFolder")));
        m_installed = MainWindowFixture::installedDesigns();
        m_user = Paths::userDesignsFolder();
        m_elsewhere = QDir::homePath() + "/elsewhere";
        QVERIFY(m_window.open(m_dialogs));
    }

    void cleanup()
    {
        m_window.close();
        Globals::theBox = nullptr;
    }

    void duplicate_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("copyName");
        QTest::addColumn<QByteArray>("plistTitle");
        QTest::newRow("installed design") << "installed" << QStringList() << "Blue copy.svxDesign"
                                          << QByteArray("<string>Blue copy</string>");
        QTest::newRow("installed design, its name and copy name taken")
            << "installed" << QStringList { "Blue.svxDesign", "Blue copy.svxDesign" }
            << "Blue copy 2.svxDesign" << QByteArray("<string>Blue copy 2</string>");
        QTest::newRow("user design") << "user" << QStringList() << "Mine copy.svxDesign"
                                     << QByteArray("<string>Mine copy.svxDesign</string>");
        QTest::newRow("user design, copy name taken")
            << "user" << QStringList { "Mine copy.svxDesign" } << "Mine copy 2.svxDesign"
            << QByteArray("<string>Mine copy 2.svxDesign</string>");
    }

    void duplicate()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, taken);
        QFETCH(QString, copyName);
        QFETCH(QByteArray, plistTitle);
        for (const QString &name : taken)
            QVERIFY(TestFiles::write(
                m_user + "/" + name + "/Info.plist", "<string>" + name.toUtf8() + "</string>"));
        if (!taken.isEmpty())
            m_window->getDesigns();
        QStringList untouched;
        for (const QString &name : taken)
            untouched << TestFiles::snapshot(m_user + "/" + name).join('|');
        const QString original
            = list == "installed" ? m_installed + "/Blue.svxDesign" : m_user + "/Mine.svxDesign";
        const QStringList originalBefore = TestFiles::snapshot(original);

        QVERIFY(m_window.select(
            list == "installed" ? m_window->ListBox1 : m_window->ListBox2, QFileInfo(original).fileName()));
        m_window->Toolbar11_Action("duplicate");
        QVERIFY(m_window.waitForCopies());

        QVERIFY2(m_dialogs.messages().isEmpty(), qPrintable(m_dialogs.messages().join('\n')));
        const QString copy = m_user + "/" + copyName;
        QVERIFY(QFileInfo(copy).isDir());
        QVERIFY(TestFiles::read(copy + "/Info.plist").contains(plistTitle));
        if (list == "installed") {
            const QString base = QFileInfo(copyName).completeBaseName();
            QCOMPARE(TestFiles::read(copy + "/Info.plist"),
                QByteArray(SampleDesigns::blueInfoPlist())
                    .replace("<string>Blue</string>", "<string>" + base.toUtf8() + "</string>")
                    .replace("Bluebird &amp; BLUE", base.toUtf8() + "bird &amp; " + base.toUtf8()));
            QVERIFY(QFileInfo::exists(copy + "/images/.hidden"));
        }
        QCOMPARE(TestFiles::snapshot(original), originalBefore);
        for (int i = 0; i < taken.size(); ++i)
            QCOMPARE(TestFiles::snapshot(m_user + "/" + taken.at(i)).join('|'), untouched.at(i));
        bool listed = false;
        for (int row = 0; row < m_window->ListBox2->rowCount(); ++row)
            listed = listed || m_window->ListBox2->cellText(row, 0) == copyName;
        QVERIFY(listed);
    }

    // A copy is a design of its own: its bundle identifier is made from the
    // original's, valid, and taken by no installed or user design; every
    // other byte of its Info.plist is as the rename of its name left it.
    void duplicateGetsAnIdentifierOfItsOwn()
    {
        const QByteArray head
            = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
              "\t<key>CFBundleIdentifier</key>\n\t<string>";
        const QByteArray tail = "</string>\n\t<key>title</key>\n\t<string>Mine</string>\n</dict>\n</plist>\n";
        QVERIFY(TestFiles::write(
            m_user + "/Mine.svxDesign/Info.plist", head + "example.kestrelbox.design.Mine" + tail));
        // Another design already has the first name a copy would get.
        QVERIFY(TestFiles::write(
            m_user + "/Other.svxDesign/Info.plist", head + "example.kestrelbox.design.Mine-copy" + tail));
        m_window->getDesigns();
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign"));
        m_window->Toolbar11_Action("duplicate");
        QVERIFY(m_window.waitForCopies());
        QVERIFY2(m_dialogs.messages().isEmpty(), qPrintable(m_dialogs.messages().join('\n')));
        QCOMPARE(TestFiles::read(m_user + "/Mine copy.svxDesign/Info.plist"),
            QByteArray(head + "example.kestrelbox.design.Mine-copy-2" + tail)
                .replace("<string>Mine</string>", "<string>Mine copy.svxDesign</string>"));
    }

    void duplicateInstalledCreatesTheUserFolder()
    {
        QVERIFY(!QFileInfo::exists(m_user));
        QVERIFY(m_window.select(m_window->ListBox1, "Blue.svxDesign"));
        m_window->Toolbar11_Action("Duplicate");
        QVERIFY(m_window.waitForCopies());
        QVERIFY(QFileInfo::exists(m_user + "/Blue copy.svxDesign/Info.plist"));
        QVERIFY(TestFiles::read(m_user + "/Blue copy.svxDesign/Info.plist").contains("Blue copybird"));
    }

    // Info.plist is rewritten while the copy still has its hidden working
    // name; a problem with it names the copy where the user will find it.
    void duplicateNamesTheFinishedCopyInItsMessages()
    {
        const QString plist = m_installed + "/Blue.svxDesign/Info.plist";
        QVERIFY(QFile::remove(plist));
        QVERIFY(QFile::link("elsewhere.plist", plist));
        QVERIFY(m_window.select(m_window->ListBox1, "Blue.svxDesign"));
        m_window->Toolbar11_Action("Duplicate");
        QVERIFY(m_window.waitForCopies());
        const QString copy = m_user + "/Blue copy.svxDesign";
        QVERIFY(QFileInfo(copy + "/Info.plist").isSymLink());
        const QStringList expected { "The Info.plist file “" + QDir::toNativeSeparators(copy + "/Info.plist")
            + "” was not changed: it is not a regular file." };
        QVERIFY2(m_dialogs.messages() == expected, qPrintable(m_dialogs.messages().join('\n')));
        QCOMPARE(QDir(m_user).entryList(QDir::AllEntries | QDir::Hidden).filter("kestrelbox-partial"),
            QStringList());
    }

    void duplicateFromTheUninstalledListDoesNothing()
    {
        TestFiles::makeDesign(m_elsewhere + "/Downloads", "Far.svxDesign");
        QVERIFY(m_window.openUninstalled(m_elsewhere + "/Downloads"));
        QVERIFY(m_window.select(m_window->uninstalledList, "Far.svxDesign"));
        const QStringList before = TestFiles::snapshot(QDir::homePath());
        m_window->Toolbar11_Action("Duplicate");
        QVERIFY(m_window.waitForCopies());
        QCOMPARE(TestFiles::snapshot(QDir::homePath()), before);
    }

    void cancellingALongCopyLeavesNothing()
    {
        QVERIFY(TestFiles::write(m_installed + "/Blue.svxDesign/big.bin", QByteArray(20 * 1024 * 1024, 'b')));
        QVERIFY(m_window.select(m_window->ListBox1, "Blue.svxDesign"));
        const QStringList before = TestFiles::snapshot(QDir::homePath());
        const int rows = m_window->ListBox2->rowCount();
        m_dialogs.cancelProgressAfter(2);
        m_window->Toolbar11_Action("Duplicate");
        QVERIFY(m_window.waitForCopies());
        QCOMPARE(m_dialogs.shownOfKind(Kind::Progress).size(), 1);
        QVERIFY(m_dialogs.progressReports().size() >= 3);
        QCOMPARE(TestFiles::snapshot(QDir::homePath()), before);
        QCOMPARE(m_window->ListBox2->rowCount(), rows);
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    // A copy runs on while the window answers. Until it has ended, the
    // commands refuse the design it copies, and say so; the copy then ends
    // as it would have, and the design is as it was.
    void commandsRefuseADesignBeingCopied_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *command : { "Duplicate", "Rename", "Delete", "SaveAs", "SaveItemAs" })
            QTest::newRow(command) << QString(command);
    }

    void commandsRefuseADesignBeingCopied()
    {
        QFETCH(QString, command);
        const QString design = m_user + "/Mine.svxDesign";
        QVERIFY(QDir().mkpath(m_elsewhere));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign"));
        const QStringList before = TestFiles::snapshot(design);
        m_dialogs.holdProgress();
        m_window->Toolbar11_Action("Duplicate");
        QVERIFY(m_window->operations()->isCopying());

        // Answers for a command that would go ahead.
        m_dialogs.answerText("Renamed");
        m_dialogs.answerAlert(AlertButton::Action);
        m_dialogs.answerPath(m_elsewhere + "/saved");
        if (command == "SaveAs")
            m_window->_FileSaveAs_Action();
        else if (command == "SaveItemAs")
            m_window->_FileSaveItemAs_Action();
        else
            m_window->Toolbar11_Action(command);
        QCOMPARE(m_dialogs.messages(),
            QStringList { "“Mine.svxDesign” is being copied. Try again once the copy has finished." });
        QCOMPARE(m_dialogs.pendingAnswers(), 3);

        m_dialogs.releaseProgress();
        QVERIFY(m_window.waitForCopies());
        QCOMPARE(TestFiles::snapshot(design), before);
        QCOMPARE(QDir(m_elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
        QVERIFY(TestFiles::read(m_user + "/Mine copy.svxDesign/Info.plist").contains("Mine copy.svxDesign"));
        QVERIFY(MainWindowFixture::rowNamed(m_window->ListBox2, "Mine copy.svxDesign") >= 0);
        QCOMPARE(m_dialogs.messages().size(), 1);
    }

    void rename_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QStringList>("typed"); // answers in order; the last one accepted
        QTest::addColumn<QString>("finalName"); // empty: nothing renamed
        QTest::addColumn<int>("refusals");
        QTest::newRow("design") << "Mine.svxDesign"
                                << "Mine" << QStringList { "New" } << "New.svxDesign" << 0;
        QTest::newRow("design, letter case only")
            << "Mine.svxDesign"
            << "Mine" << QStringList { "MINE" } << "MINE.svxDesign" << 0;
        QTest::newRow("picture, proposed text") << "Mine.svxDesign/banner.png"
                                                << "banner" << QStringList { "banner" } << "banner" << 0;
        QTest::newRow("picture with extension typed")
            << "Mine.svxDesign/banner.png"
            << "banner" << QStringList { "header.png" } << "header.png" << 0;
        // The name as it is: nothing to do and nothing to say.
        QTest::newRow("folder, name unchanged") << "Mine.svxDesign/images"
                                                << "images" << QStringList { "images" } << "" << 0;
        QTest::newRow("design, proposed name unchanged") << "Mine.svxDesign"
                                                         << "Mine" << QStringList { "Mine" } << "" << 0;
        QTest::newRow("refused names, then a good one")
            << "Mine.svxDesign/style.css"
            << "style"
            << QStringList { "", ".", "..", "a/b", "tab\there", QString(300, 'x'), "BANNER.png", "site.css" }
            << "site.css" << 7;
        QTest::newRow("design onto an existing design refused")
            << "Mine.svxDesign"
            << "Mine" << QStringList { "Other", "other" } << "" << 2;
    }

    void rename()
    {
        QFETCH(QString, item);
        QFETCH(QString, proposed);
        QFETCH(QStringList, typed);
        QFETCH(QString, finalName);
        QFETCH(int, refusals);
        QVERIFY(TestFiles::write(m_user + "/Other.svxDesign/Info.plist", "<string>Other</string>"));
        m_window->getDesigns();
        const QString path = m_user + "/" + item;
        QVERIFY(m_window.select(m_window->ListBox2, item));
        const int row = m_window->ListBox2->selectedRow();
        const QStringList before = TestFiles::snapshot(m_user);
        for (const QString &text : typed)
            m_dialogs.answerText(text);
        m_window->Toolbar11_Action("RENAME");

        const QList<ScriptedDialogs::Shown> asked = m_dialogs.shownOfKind(Kind::AskName);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().suggestedName, proposed);
        QCOMPARE(asked.first().message, QString("Enter new item name:"));
        QCOMPARE(m_dialogs.messages().size(), refusals);
        if (finalName.isEmpty()) {
            QCOMPARE(TestFiles::snapshot(m_user), before);
            if (refusals > 0 && typed.last().compare("other", Qt::CaseInsensitive) == 0)
                QCOMPARE(m_dialogs.messages().last(),
                    QString("A file with that name already exists in that location."));
            return;
        }
        const QString target = QFileInfo(path).absolutePath() + "/" + finalName;
        QVERIFY(QFileInfo::exists(target));
        QVERIFY(finalName.compare(QFileInfo(path).fileName(), Qt::CaseInsensitive) == 0
            || !QFileInfo::exists(path));
        QCOMPARE(m_window->ListBox2->cellText(row, 0), finalName);
        QCOMPARE(m_window->ListBox2->cellText(row, 1), target);
        if (finalName.endsWith(".svxDesign")) {
            const QString base = finalName.chopped(10);
            QCOMPARE(TestFiles::read(target + "/Info.plist"),
                QByteArray("<plist><dict><key>" + base.toUtf8() + "</key><string>" + base.toUtf8()
                    + "</string></dict></plist>\n"));
        }
    }

    void saveItemAs_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected"); // empty: nothing saved
        QTest::newRow("style sheet") << "Mine.svxDesign/style.css"
                                     << "mystyle"
                                     << "mystyle.css";
        QTest::newRow("extension typed") << "Mine.svxDesign/style.css"
                                         << "mystyle.css"
                                         << "mystyle.css.css";
        QTest::newRow("design") << "Mine.svxDesign"
                                << "Copy"
                                << "Copy";
        QTest::newRow("final name taken") << "Mine.svxDesign/style.css"
                                          << "taken"
                                          << "";
        QTest::newRow("design onto an existing folder") << "Mine.svxDesign"
                                                        << "folder"
                                                        << "";
        QTest::newRow("replacing the file agreed to") << "Mine.svxDesign"
                                                      << "file"
                                                      << "";
    }

    void saveItemAs()
    {
        QFETCH(QString, item);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QVERIFY(TestFiles::write(m_elsewhere + "/taken.css", "keep me"));
        QVERIFY(TestFiles::write(m_elsewhere + "/folder/inside", "keep me"));
        QVERIFY(TestFiles::write(m_elsewhere + "/file", "keep me"));
        QVERIFY(m_window.select(m_window->ListBox2, item));
        const QStringList before = TestFiles::snapshot(m_elsewhere);
        m_dialogs.answerPath(m_elsewhere + "/" + chosen);
        m_window->_FileSaveItemAs_Action();
        QVERIFY(m_window.waitForCopies());
        const ScriptedDialogs::Shown dialog = m_dialogs.shownOfKind(Kind::SaveFile).first();
        QCOMPARE(dialog.title, QString("Save Item As"));
        QCOMPARE(dialog.message, QString("Save"));
        QCOMPARE(dialog.suggestedName, QString("untitled"));
        if (expected.isEmpty()) {
            QCOMPARE(TestFiles::snapshot(m_elsewhere), before);
            QCOMPARE(m_dialogs.messages().size(), 1);
            QVERIFY(m_dialogs.messages().first().contains("already exists"));
            return;
        }
        QVERIFY(m_dialogs.messages().isEmpty());
        const QString source = m_user + "/" + item;
        QCOMPARE(TestFiles::snapshot(m_elsewhere + "/" + expected), TestFiles::snapshot(source));
        if (QFileInfo(source).isFile())
            QCOMPARE(TestFiles::read(m_elsewhere + "/" + expected), TestFiles::read(source));
    }

    // The save dialog asks before it gives a taken name; the copy is made
    // under the final name, so the item of the chosen name stays as it was.
    void saveItemAsLeavesTheChosenItemAlone()
    {
        QVERIFY(TestFiles::write(m_user + "/Mine.svxDesign/notes", "new text"));
        m_window->getDesigns();
        QVERIFY(TestFiles::write(m_elsewhere + "/old", "chosen in the dialog"));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/notes"));
        m_dialogs.answerPath(m_elsewhere + "/old");
        m_window->_FileSaveItemAs_Action();
        QVERIFY(m_window.waitForCopies());
        QVERIFY(m_dialogs.messages().isEmpty());
        QCOMPARE(TestFiles::read(m_elsewhere + "/old."), QByteArray("new text"));
        QCOMPARE(TestFiles::read(m_elsewhere + "/old"), QByteArray("chosen in the dialog"));
    }

    void saveThemeAs_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("saved");
        QTest::newRow("another folder") << "elsewhere" << true;
        QTest::newRow("the design's own folder") << "user" << false;
        QTest::newRow("inside the design") << "inside" << false;
        QTest::newRow("cancelled") << "" << false;
    }

    void saveThemeAs()
    {
        QFETCH(QString, folder);
        QFETCH(bool, saved);
        const QString design = m_user + "/Mine.svxDesign";
        const QString chosen = folder == "elsewhere" ? m_elsewhere
            : folder == "user"                       ? m_user
            : folder == "inside"                     ? design + "/images"
                                                     : QString();
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign"));
        const QStringList before = TestFiles::snapshot(QDir::homePath());
        if (chosen.isEmpty())
            m_dialogs.answerCancel();
        else
            m_dialogs.answerPath(chosen);
        m_window->_FileSaveAs_Action();
        QVERIFY(m_window.waitForCopies());
        const ScriptedDialogs::Shown dialog = m_dialogs.shownOfKind(Kind::ChooseFolder).first();
        QCOMPARE(dialog.title, QString("Save Theme As"));
        QCOMPARE(dialog.message, QString("Select a location"));
        QCOMPARE(dialog.buttons, QStringList { "Select" });
        // The folder is recorded, so that the next start would look there
        // for what a killed copy left.
        const QByteArray record = TestFiles::read(Paths::copyRecordFile());
        QCOMPARE(record.contains(QFile::encodeName(chosen) + "\n"), saved);
        if (saved) {
            QCOMPARE(TestFiles::snapshot(m_elsewhere + "/Mine.svxDesign"), TestFiles::snapshot(design));
            QVERIFY(m_dialogs.messages().isEmpty());
        } else {
            QCOMPARE(TestFiles::snapshot(QDir::homePath()), before);
            QCOMPARE(m_dialogs.messages().size(), chosen.isEmpty() ? 0 : 1);
        }
    }

private:
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
    QString m_installed;
    QString m_user;
    QString m_elsewhere;
};

QTEST_MAIN(CopyAndRenameTest)
#include "tst_copyandrename.moc"
