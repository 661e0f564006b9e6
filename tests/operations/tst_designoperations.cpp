/*
 * Drives the main window's toolbar commands (delete, duplicate, rename, the editors, opening a
 * folder of designs) and its two save commands against real folders under the home directory, then
 * checks the files on disk, the lists, the toolbar states and every dialog that appeared. Dialog
 * answers are queued on a ScriptedDialogs before each command, and the same object logs what it
 * showed and which messages it gave. Each test starts from init(), which clears the folders, the
 * trash, the preferences and the editor settings, writes one installed design and usually one user
 * design, and then opens the window. A snapshot of a folder is taken before a command and compared
 * afterwards to prove that nothing was written.
 */
#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "app/Globals.h"
#include "designs/FileLister.h"
#include "designs/rules/ToolbarStates.h"
#include "mainwindow/BackdropCanvas.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Toolbar1.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

using Kind = ScriptedDialogs::Kind;

namespace {

// Info.plist of the installed design Blue. The duplicate tests expect "Blue" replaced in both
// strings, including "BLUE": a copy named "Blue copy" reads "<string>Blue copy</string>" and "Blue
// copybird &amp; Blue copy".
const QByteArray bluePlist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "\t<key>title</key>\n\t<string>Blue</string>\n\t<key>note</key>\n"
                             "\t<string>Bluebird &amp; BLUE</string>\n</dict>\n</plist>\n";

// Every path under a folder with its content, to see that nothing changed.
QStringList snapshot(const QString &root)
{
    // Each entry is the path relative to root: a folder ends in "/", and a file gets a space and
    // its first 32 bytes as hex. With m_user as root, style.css holding "a {}\n" gives
    // "/Mine.svxDesign/style.css 61207b7d0a".
    QStringList lines;
    // Hidden and system entries are included so that leftover dot files, such as a partly written
    // copy, make the comparison fail.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        lines << path.mid(root.size()) + (info.isFile() ? " " + TestFiles::read(path).toHex().left(64) : "/");
    }
    // Sorted, because the iteration order is not fixed and two snapshots are compared as whole
    // lists.
    lines.sort();
    return lines;
}

// Turns the log of shown dialogs into their kinds as number strings, so the log compares directly
// with the QStringList data column of dispatcher.
QStringList kinds(const ScriptedDialogs &dialogs)
{
    QStringList names;
    for (const ScriptedDialogs::Shown &entry : dialogs.shown())
        names << QString::number(int(entry.kind));
    return names;
}

} // namespace

// The toolbar commands and the save commands on a real window over real
// design folders, with the real helper scripts; questions are answered by
// ScriptedDialogs.
class DesignOperationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function, and before every data row of a data-driven test.
    void init()
    {
        m_dialogs.clear();
        prefsDict() = PrefsDictionary();
        // Every folder a test may write to is removed first, so no test sees files left by
        // another.
        QDir(Paths::applicationsFolder()).removeRecursively();
        QDir(Paths::userDesignsFolder()).removeRecursively();
        QDir(QDir::homePath() + "/elsewhere").removeRecursively();
        QFile::remove(Paths::copyRecordFile());
        // Both the default trash location and the one under XDG_DATA_HOME are cleared, because
        // deleteItem reads the trashed item back from trashFolder().
        QDir(QDir::homePath() + "/.local/share/Trash").removeRecursively();
        // The trash path may be a file, left by the "trash fails" row of deleteItem, or a folder.
        // Each call removes only one of the two.
        QFile::remove(trashFolder());
        QDir(trashFolder()).removeRecursively();
        // All three editor settings start empty, so a row of editors() that sets none gets the "no
        // application" message.
        Globals::gImageEditor.clear();
        Globals::gTextEditor.clear();
        Globals::gCssEditor.clear();

        m_installed = MainWindowFixture::installedDesigns();
        QVERIFY(TestFiles::write(m_installed + "/Blue.svxDesign/Info.plist", bluePlist));
        QVERIFY(TestFiles::write(m_installed + "/Blue.svxDesign/images/.hidden", "h"));
        QVERIFY(TestFiles::write(m_installed + "/Blue.svxDesign/main.css", "body {}\n"));
        m_user = Paths::userDesignsFolder();
        // This test needs the user designs folder missing, so Mine is not written for it.
        if (QTest::currentTestFunction() != QByteArray("duplicateInstalledCreatesTheUserFolder")) {
            QVERIFY(TestFiles::write(m_user + "/Mine.svxDesign/Info.plist",
                "<plist><dict><key>Mine</key><string>Mine</string></dict></plist>\n"));
            QVERIFY(TestFiles::write(m_user + "/Mine.svxDesign/style.css", "a {}\n"));
            // Not real image data: the rename and editor tests only need a file with a picture
            // extension.
            QVERIFY(TestFiles::write(m_user + "/Mine.svxDesign/banner.png", "not really a picture"));
            QVERIFY(QDir().mkpath(m_user + "/Mine.svxDesign/images"));
        }
        m_elsewhere = QDir::homePath() + "/elsewhere";
        QVERIFY(QDir().mkpath(m_elsewhere));

        // The window is opened only after the designs are on disk. Tests that add designs
        // afterwards call getDesigns() to reload the lists.
        QVERIFY(m_window.open(m_dialogs));
    }

    void cleanup()
    {
        m_window.close();
        // The window is closed, so a pointer to one of its lists must not reach the next test.
        Globals::theBox = nullptr;
    }

    // Command names match without regard to case but must be whole. The spacer items and names
    // that match nothing show no dialog. The two commands that ask something are answered with
    // cancel.
    void dispatcher_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("shown");
        const QStringList folderChooser { QString::number(int(Kind::ChooseFolder)) };
        const QStringList colourPicker { QString::number(int(Kind::ChooseColor)) };
        QTest::newRow("Designs") << "Designs" << folderChooser;
        QTest::newRow("designs in lower case") << "designs" << folderChooser;
        QTest::newRow("COLORS") << "COLORS" << colourPicker;
        QTest::newRow("a fixed space") << "ToolItem4" << QStringList();
        QTest::newRow("the flexible space") << "ToolItem1" << QStringList();
        QTest::newRow("no name") << "" << QStringList();
        QTest::newRow("part of a name") << "Design" << QStringList();
    }

    void dispatcher()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, shown);
        // Queued so that the folder chooser and the colour picker return cancelled, and the
        // uninstalled list stays hidden.
        m_dialogs.answerCancel();
        m_window->Toolbar11_Action(name);
        QCOMPARE(kinds(m_dialogs), shown);
        QVERIFY(m_window->uninstalledList->isHidden());
    }

    void spacesAreNotCommands()
    {
        // The toolbar's spacer items. Each one is found through its widget, and the action that
        // owns that widget is passed to the QAction overload of the dispatcher.
        for (const char *space : { "ToolItem1", "ToolItem3", "ToolItem4", "ToolItem5" }) {
            QWidget *widget = m_window->Toolbar11->findChild<QWidget *>(space);
            QVERIFY(widget);
            QAction *action = nullptr;
            for (QAction *candidate : m_window->Toolbar11->actions())
                if (m_window->Toolbar11->widgetForAction(candidate) == widget)
                    action = candidate;
            QVERIFY(action);
            m_window->Toolbar11_Action(action);
        }
        QVERIFY(m_dialogs.shown().isEmpty());
    }

    // Without a current list, or without a selected row in it, no command
    // that needs an item asks anything or changes anything.
    void nothingWithoutASelectedRow_data()
    {
        // Every command that needs an item is tried with no current list. All but Replace are also
        // tried with the user list current and no row selected.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("withList");
        for (const char *command :
            { "Duplicate", "Reveal", "Rename", "Delete", "EditText", "EditImage", "Replace" }) {
            QTest::newRow(qPrintable(QString(command) + ", no current list")) << command << false;
            // Replace asks for a selection instead (see the picture replacement tests).
            if (QString(command) != "Replace")
                QTest::newRow(qPrintable(QString(command) + ", no row")) << command << true;
        }
    }

    void nothingWithoutASelectedRow()
    {
        QFETCH(QString, command);
        QFETCH(bool, withList);
        // Globals::theBox is the current list. It is set directly so the list does not need focus.
        Globals::theBox = withList ? m_window->ListBox2 : nullptr;
        if (withList)
            m_window->ListBox2->setSelectedRow(-1);
        const QStringList before = snapshot(QDir::homePath());
        // A confirmation is queued and accepted, so a delete that did ask would go through and
        // show up in the snapshot. The test expects no dialog at all.
        m_dialogs.answerAlert(AlertButton::Action);
        m_window->Toolbar11_Action(command);
        // Both save commands are tried as well, since they also act on the selected row.
        m_window->_FileSaveAs_Action();
        m_window->_FileSaveItemAs_Action();
        QVERIFY(m_dialogs.shown().isEmpty());
        QCOMPARE(snapshot(QDir::homePath()), before);
    }

    // Commands act on the current list only: a row still selected in the user
    // list is not touched while the installed list is current.
    void destructiveCommandsFollowTheCurrentList()
    {
        // Selecting in ListBox1 last makes it the current list while Mine stays selected in
        // ListBox2.
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign"));
        QVERIFY(m_window.select(m_window->ListBox1, "Blue.svxDesign"));
        QCOMPARE(Globals::theBox, m_window->ListBox1);
        const QStringList before = snapshot(m_user);
        // Both commands get the answer that would let them go ahead. On an installed design
        // neither one touches the user folder, and rename never asks for a name.
        m_dialogs.answerAlert(AlertButton::Action);
        m_window->Toolbar11_Action("Delete");
        m_dialogs.answerText("Other");
        m_window->Toolbar11_Action("Rename");
        QCOMPARE(snapshot(m_user), before);
        QVERIFY(m_dialogs.shownOfKind(Kind::AskName).isEmpty());
    }

    void deleteItem_data()
    {
        // item is relative to the user folder. A design name has no slash. trashWorks false blocks
        // the trash by putting a file where its folder goes.
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("trashWorks");
        QTest::newRow("confirmed, expanded design") << "Mine.svxDesign" << true << true;
        QTest::newRow("confirmed, a file") << "Mine.svxDesign/style.css" << true << true;
        QTest::newRow("cancelled") << "Mine.svxDesign" << false << true;
        QTest::newRow("trash fails") << "Mine.svxDesign/style.css" << true << false;
    }

    void deleteItem()
    {
        QFETCH(QString, item);
        QFETCH(bool, confirm);
        QFETCH(bool, trashWorks);
        // The trash cannot create its folder over this file, so moving the item fails.
        if (!trashWorks)
            QVERIFY(TestFiles::write(trashFolder(), "a file where the trash folder belongs"));
        const QString path = m_user + "/" + item;
        // Selecting style.css first opens the design's row to show its contents. Deleting the
        // design must then drop those child rows too.
        if (!item.contains('/')) {
            QVERIFY(m_window.select(m_window->ListBox2, item + "/style.css"));
        }
        QVERIFY(m_window.select(m_window->ListBox2, item));
        const int rows = m_window->ListBox2->rowCount();
        m_dialogs.answerAlert(confirm ? AlertButton::Action : AlertButton::Cancel);
        m_window->Toolbar11_Action("Delete");

        // One confirmation is shown whatever the answer, with the texts, buttons and caution icon
        // checked below.
        const QList<ScriptedDialogs::Shown> alerts = m_dialogs.shownOfKind(Kind::Alert);
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().message, QString("Are you sure you want to trash the selected item?"));
        QCOMPARE(alerts.first().explanation, QString("This action cannot be undone. "));
        QCOMPARE(alerts.first().buttons, QStringList({ "Trash", "Cancel" }));
        QCOMPARE(alerts.first().icon, AlertIcon::Caution);

        const bool gone = confirm && trashWorks;
        // The trash runs while the window goes on; its outcome comes later.
        if (gone)
            QTRY_VERIFY(!QFileInfo::exists(path) && m_window->ListBox2->rowCount() < rows);
        else if (confirm)
            QTRY_COMPARE(m_dialogs.messages().size(), 1);
        QCOMPARE(QFileInfo::exists(path), !gone);
        if (gone) {
            // The trashed item is looked for under the trash's files folder, by its own file name.
            QVERIFY(QFileInfo::exists(trashFolder() + "/files/" + QFileInfo(path).fileName()));
            QVERIFY(m_window->ListBox2->rowCount() < rows);
            // Column 1 holds the full path. No remaining row may be the item or lie inside it.
            for (int row = 0; row < m_window->ListBox2->rowCount(); ++row)
                QVERIFY(!m_window->ListBox2->cellText(row, 1).startsWith(path));
            // With the row gone there is no selection, so every command that needs an item must be
            // disabled.
            for (ToolbarItem command : { ToolbarItem::Duplicate, ToolbarItem::Reveal, ToolbarItem::Rename,
                     ToolbarItem::EditText, ToolbarItem::EditImage, ToolbarItem::Replace })
                QVERIFY(!m_window->toolbarStates().isEnabled(command));
            // The preview falls back to the splash picture and the text view is cleared.
            QCOMPARE(m_window->Canvas1->picture(), Pictures::kstlsplash());
            QVERIFY(m_window->EditField1->toPlainText().isEmpty());
            QVERIFY(m_dialogs.messages().isEmpty());
        } else {
            QCOMPARE(m_window->ListBox2->rowCount(), rows);
            // On cancel or failure the same item stays selected.
            QCOMPARE(m_window->ListBox2->cellText(m_window->ListBox2->selectedRow(), 1), path);
            QCOMPARE(m_dialogs.messages().size(), confirm ? 1 : 0);
            if (confirm)
                QVERIFY2(m_dialogs.messages().first().contains("could not be moved to the trash:"),
                    qPrintable(m_dialogs.messages().first()));
        }
    }

    void designsOpenAndClose_data()
    {
        // The state of the user list before the folder of designs is opened and closed again.
        QTest::addColumn<QString>("current"); // "", "user", "user with row"
        QTest::newRow("no current list") << "";
        QTest::newRow("user list, no row") << "user";
        QTest::newRow("user list with a selected row") << "user with row";
    }

    void designsOpenAndClose()
    {
        QFETCH(QString, current);
        const QString folder = m_elsewhere + "/Downloads";
        TestFiles::makeDesign(folder, "One.svxDesign");
        TestFiles::makeDesign(folder, "Two.svxDesign");
        // A plain file and a subfolder that is not a design. The uninstalled list must show only
        // the two designs.
        QVERIFY(TestFiles::write(folder + "/notes.txt", "n"));
        QVERIFY(QDir().mkpath(folder + "/sub"));
        Globals::theBox = nullptr;
        int selected = -1;
        if (current == "user with row") {
            QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign"));
            selected = m_window->ListBox2->selectedRow();
        } else if (current == "user") {
            // The user list is current but has no selected row.
            m_window->ListBox2->setFocus();
            Globals::theBox = m_window->ListBox2;
        }

        // First press, cancelled: the list stays hidden and the selection is untouched.
        m_dialogs.answerCancel();
        m_window->Toolbar11_Action("Designs");
        QVERIFY(m_window->uninstalledList->isHidden());
        QCOMPARE(m_window->ListBox2->selectedRow(), selected);

        // Second press opens the chosen folder in the uninstalled list. Its heading is the
        // folder's name plus "(browse/edit)", and that list becomes current.
        m_dialogs.answerPath(folder);
        m_window->Toolbar11_Action("Designs");
        const ScriptedDialogs::Shown chooser = m_dialogs.shownOfKind(Kind::ChooseFolder).last();
        QCOMPARE(chooser.title, QString("Select"));
        QCOMPARE(chooser.message, QString("Select a folder of designs"));
        QCOMPARE(chooser.buttons, QStringList { "Select" });
        QVERIFY(!m_window->uninstalledList->isHidden());
        QVERIFY(m_window->Canvas3->isHidden());
        QCOMPARE(m_window->uninstalledList->rowCount(), 2);
        QCOMPARE(m_window->uninstalledList->cellText(0, 0), QString("One.svxDesign"));
        QCOMPARE(m_window->uninstalledList->cellText(1, 0), QString("Two.svxDesign"));
        QCOMPARE(m_window->uninstalledList->heading(), QString("Downloads (browse/edit)"));
        QCOMPARE(Globals::theBox, m_window->uninstalledList);
        // Delete and Duplicate stay disabled for designs outside the installed and user folders.
        QVERIFY(!m_window->toolbarStates().isEnabled(ToolbarItem::Delete));
        QVERIFY(!m_window->toolbarStates().isEnabled(ToolbarItem::Duplicate));

        // Third press has no queued answer and asks nothing, so the chooser count stays at 2. It
        // hides the list and puts back the previous current list and selection.
        m_window->Toolbar11_Action("Designs");
        QCOMPARE(m_dialogs.shownOfKind(Kind::ChooseFolder).size(), 2);
        QVERIFY(m_window->uninstalledList->isHidden());
        QVERIFY(!m_window->Canvas3->isHidden());
        QCOMPARE(m_window->ListBox2->selectedRow(), selected);
        QCOMPARE(m_window->ListBox1->selectedRow(), -1);
        // When nothing was current before, nothing is current after.
        QCOMPARE(Globals::theBox, current.isEmpty() ? nullptr : m_window->ListBox2);
        if (selected < 0)
            QCOMPARE(m_window->Canvas1->picture(), Pictures::kstlsplash());
    }

    // copyName is where the copy is expected in the user folder. The first free name wins: "Blue
    // copy", then "Blue copy 2" when "Blue copy.svxDesign" is taken. For user designs the expected
    // title text keeps the .svxDesign extension.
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
        // Each taken name becomes a folder in the user folder holding a one-line Info.plist.
        for (const QString &name : taken)
            QVERIFY(TestFiles::write(
                m_user + "/" + name + "/Info.plist", "<string>" + name.toUtf8() + "</string>"));
        // The lists are reloaded only when folders were added after the window opened.
        if (!taken.isEmpty())
            m_window->getDesigns();
        QStringList untouched;
        // Each taken folder's snapshot is joined into one string, so a whole folder compares as
        // one value afterwards.
        for (const QString &name : taken)
            untouched << snapshot(m_user + "/" + name).join('|');
        const QString original
            = list == "installed" ? m_installed + "/Blue.svxDesign" : m_user + "/Mine.svxDesign";
        const QStringList originalBefore = snapshot(original);

        QVERIFY(m_window.select(
            list == "installed" ? m_window->ListBox1 : m_window->ListBox2, QFileInfo(original).fileName()));
        // In lower case, to show the command name is matched without regard to case.
        m_window->Toolbar11_Action("duplicate");

        QVERIFY2(m_dialogs.messages().isEmpty(), qPrintable(m_dialogs.messages().join('\n')));
        const QString copy = m_user + "/" + copyName;
        QVERIFY(QFileInfo(copy).isDir());
        QVERIFY(TestFiles::read(copy + "/Info.plist").contains(plistTitle));
        if (list == "installed") {
            // The copy's name without .svxDesign, for example "Blue copy 2". The whole plist must
            // equal bluePlist with both strings rewritten to it.
            const QString base = QFileInfo(copyName).completeBaseName();
            QCOMPARE(TestFiles::read(copy + "/Info.plist"),
                QByteArray(bluePlist)
                    .replace("<string>Blue</string>", "<string>" + base.toUtf8() + "</string>")
                    .replace("Bluebird &amp; BLUE", base.toUtf8() + "bird &amp; " + base.toUtf8()));
            // Hidden files inside the design are copied too.
            QVERIFY(QFileInfo::exists(copy + "/images/.hidden"));
        }
        QCOMPARE(snapshot(original), originalBefore);
        for (int i = 0; i < taken.size(); ++i)
            QCOMPARE(snapshot(m_user + "/" + taken.at(i)).join('|'), untouched.at(i));
        bool listed = false;
        // The new copy must show up by name in the user list.
        for (int row = 0; row < m_window->ListBox2->rowCount(); ++row)
            listed = listed || m_window->ListBox2->cellText(row, 0) == copyName;
        QVERIFY(listed);
    }

    void duplicateInstalledCreatesTheUserFolder()
    {
        // init did not create the user folder for this test, so the duplicate must create it.
        QVERIFY(!QFileInfo::exists(m_user));
        QVERIFY(m_window.select(m_window->ListBox1, "Blue.svxDesign"));
        m_window->Toolbar11_Action("Duplicate");
        QVERIFY(QFileInfo::exists(m_user + "/Blue copy.svxDesign/Info.plist"));
        QVERIFY(TestFiles::read(m_user + "/Blue copy.svxDesign/Info.plist").contains("Blue copybird"));
    }

    // Info.plist is rewritten while the copy still has its hidden working
    // name; a problem with it names the copy where the user will find it.
    void duplicateNamesTheFinishedCopyInItsMessages()
    {
        const QString plist = m_installed + "/Blue.svxDesign/Info.plist";
        // Info.plist becomes a symbolic link to a file that does not exist. The copy keeps the
        // link, and the rewrite refuses it.
        QVERIFY(QFile::remove(plist));
        QVERIFY(QFile::link("elsewhere.plist", plist));
        QVERIFY(m_window.select(m_window->ListBox1, "Blue.svxDesign"));
        m_window->Toolbar11_Action("Duplicate");
        const QString copy = m_user + "/Blue copy.svxDesign";
        QVERIFY(QFileInfo(copy + "/Info.plist").isSymLink());
        QCOMPARE(m_dialogs.messages(),
            QStringList { "The Info.plist file “" + QDir::toNativeSeparators(copy + "/Info.plist")
                + "” was not changed: it is not a regular file." });
        // After the copy gets its final name, nothing whose name contains "kestrelbox-partial" may
        // be left in the user folder.
        QCOMPARE(QDir(m_user).entryList(QDir::AllEntries | QDir::Hidden).filter("kestrelbox-partial"),
            QStringList());
    }

    void duplicateFromTheUninstalledListDoesNothing()
    {
        // Duplicating a design outside the installed and user folders writes nothing anywhere in
        // the home folder.
        TestFiles::makeDesign(m_elsewhere + "/Downloads", "Far.svxDesign");
        QVERIFY(m_window.openUninstalled(m_elsewhere + "/Downloads"));
        QVERIFY(m_window.select(m_window->uninstalledList, "Far.svxDesign"));
        const QStringList before = snapshot(QDir::homePath());
        m_window->Toolbar11_Action("Duplicate");
        QCOMPARE(snapshot(QDir::homePath()), before);
    }

    void cancellingALongCopyLeavesNothing()
    {
        // 20 MiB (20971520 bytes) of data, so the copy reports progress several times.
        QVERIFY(TestFiles::write(m_installed + "/Blue.svxDesign/big.bin", QByteArray(20 * 1024 * 1024, 'b')));
        QVERIFY(m_window.select(m_window->ListBox1, "Blue.svxDesign"));
        const QStringList before = snapshot(QDir::homePath());
        const int rows = m_window->ListBox2->rowCount();
        // With cancellation scripted by cancelProgressAfter(2), the test expects one progress
        // dialog with at least three reports, no new row, no message, and the home folder exactly
        // as before.
        m_dialogs.cancelProgressAfter(2);
        m_window->Toolbar11_Action("Duplicate");
        QCOMPARE(m_dialogs.shownOfKind(Kind::Progress).size(), 1);
        QVERIFY(m_dialogs.progressReports().size() >= 3);
        QCOMPARE(snapshot(QDir::homePath()), before);
        QCOMPARE(m_window->ListBox2->rowCount(), rows);
        QVERIFY(m_dialogs.messages().isEmpty());
    }

    void rename_data()
    {
        // proposed is the text the name dialog suggests. refusals is how many answers are turned
        // down, each one with a message, before the last answer is taken.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QStringList>("typed"); // answers in order; the last one accepted
        QTest::addColumn<QString>("finalName"); // empty: nothing renamed
        QTest::addColumn<int>("refusals");
        // Design names keep their .svxDesign extension. "New" becomes "New.svxDesign", and a
        // change of letter case alone is accepted.
        QTest::newRow("design") << "Mine.svxDesign"
                                << "Mine" << QStringList { "New" } << "New.svxDesign" << 0;
        QTest::newRow("design, letter case only")
            << "Mine.svxDesign"
            << "Mine" << QStringList { "MINE" } << "MINE.svxDesign" << 0;
        // Files are proposed without their extension but get the typed text as is. Typing "banner"
        // renames banner.png to plain "banner".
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
        // Refused in turn: empty, ".", "..", a slash, a tab, 300 characters, and "BANNER.png",
        // which clashes with banner.png apart from case. "site.css" is then taken, giving seven
        // refusals.
        QTest::newRow("refused names, then a good one")
            << "Mine.svxDesign/style.css"
            << "style"
            << QStringList { "", ".", "..", "a/b", "tab\there", QString(300, 'x'), "BANNER.png", "site.css" }
            << "site.css" << 7;
        // Other.svxDesign exists, so both spellings are refused. With no answer left, nothing is
        // renamed.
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
        // Creates Other.svxDesign for the clash rows and reloads the lists to show it.
        QVERIFY(TestFiles::write(m_user + "/Other.svxDesign/Info.plist", "<string>Other</string>"));
        m_window->getDesigns();
        const QString path = m_user + "/" + item;
        QVERIFY(m_window.select(m_window->ListBox2, item));
        const int row = m_window->ListBox2->selectedRow();
        const QStringList before = snapshot(m_user);
        for (const QString &text : typed)
            m_dialogs.answerText(text);
        m_window->Toolbar11_Action("RENAME");

        const QList<ScriptedDialogs::Shown> asked = m_dialogs.shownOfKind(Kind::AskName);
        // Only one AskName entry is logged, however many answers are queued. Each refusal shows up
        // as a message.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().suggestedName, proposed);
        QCOMPARE(asked.first().message, QString("Enter new item name:"));
        QCOMPARE(m_dialogs.messages().size(), refusals);
        if (finalName.isEmpty()) {
            QCOMPARE(snapshot(m_user), before);
            // The clash rows must end on the "already exists" message.
            if (refusals > 0 && typed.last().compare("other", Qt::CaseInsensitive) == 0)
                QCOMPARE(m_dialogs.messages().last(),
                    QString("A file with that name already exists in that location."));
            return;
        }
        const QString target = QFileInfo(path).absolutePath() + "/" + finalName;
        QVERIFY(QFileInfo::exists(target));
        // The old path may still resolve after a change of letter case only, so its absence is
        // required just when the names differ beyond case.
        QVERIFY(finalName.compare(QFileInfo(path).fileName(), Qt::CaseInsensitive) == 0
            || !QFileInfo::exists(path));
        // The renamed item keeps its row, with the new name in column 0 and the new full path in
        // column 1.
        QCOMPARE(m_window->ListBox2->cellText(row, 0), finalName);
        QCOMPARE(m_window->ListBox2->cellText(row, 1), target);
        if (finalName.endsWith(".svxDesign")) {
            // Drops the 10 characters of ".svxDesign". "New.svxDesign" gives "New", and both the
            // key and the string of the design's plist become "New".
            const QString base = finalName.chopped(10);
            QCOMPARE(TestFiles::read(target + "/Info.plist"),
                QByteArray("<plist><dict><key>" + base.toUtf8() + "</key><string>" + base.toUtf8()
                    + "</string></dict></plist>\n"));
        }
    }

    void saveItemAs_data()
    {
        // chosen is the name typed in the save dialog. A file gets its own extension added, so
        // "mystyle" becomes "mystyle.css" and "mystyle.css" becomes "mystyle.css.css". A design
        // keeps the name as typed. An empty expected means the save is refused.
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
        // "taken" turns into "taken.css", which already exists. "folder" and "file" already exist,
        // so a design cannot be saved over them.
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
        // Items in the way for the refused rows. The snapshot proves none of them changes.
        QVERIFY(TestFiles::write(m_elsewhere + "/taken.css", "keep me"));
        QVERIFY(TestFiles::write(m_elsewhere + "/folder/inside", "keep me"));
        QVERIFY(TestFiles::write(m_elsewhere + "/file", "keep me"));
        QVERIFY(m_window.select(m_window->ListBox2, item));
        const QStringList before = snapshot(m_elsewhere);
        m_dialogs.answerPath(m_elsewhere + "/" + chosen);
        m_window->_FileSaveItemAs_Action();
        const ScriptedDialogs::Shown dialog = m_dialogs.shownOfKind(Kind::SaveFile).first();
        QCOMPARE(dialog.title, QString("Save Item As"));
        QCOMPARE(dialog.message, QString("Save"));
        // The dialog always suggests "untitled", not the item's name.
        QCOMPARE(dialog.suggestedName, QString("untitled"));
        if (expected.isEmpty()) {
            QCOMPARE(snapshot(m_elsewhere), before);
            QCOMPARE(m_dialogs.messages().size(), 1);
            QVERIFY(m_dialogs.messages().first().contains("already exists"));
            return;
        }
        QVERIFY(m_dialogs.messages().isEmpty());
        const QString source = m_user + "/" + item;
        // Paths in a snapshot are relative to its root, so a copied design compares entry by entry
        // with its source. A file gives an empty snapshot because it has nothing to list, so its
        // content is compared as well.
        QCOMPARE(snapshot(m_elsewhere + "/" + expected), snapshot(source));
        if (QFileInfo(source).isFile())
            QCOMPARE(TestFiles::read(m_elsewhere + "/" + expected), TestFiles::read(source));
    }

    // The save dialog asks before it gives a taken name; the copy is made
    // under the final name, so the item of the chosen name stays as it was.
    void saveItemAsLeavesTheChosenItemAlone()
    {
        // An item with no extension. The saved name becomes the chosen name, a dot and the empty
        // extension: "old" gives "old.".
        QVERIFY(TestFiles::write(m_user + "/Mine.svxDesign/notes", "new text"));
        m_window->getDesigns();
        QVERIFY(TestFiles::write(m_elsewhere + "/old", "chosen in the dialog"));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/notes"));
        m_dialogs.answerPath(m_elsewhere + "/old");
        m_window->_FileSaveItemAs_Action();
        QVERIFY(m_dialogs.messages().isEmpty());
        QCOMPARE(TestFiles::read(m_elsewhere + "/old."), QByteArray("new text"));
        QCOMPARE(TestFiles::read(m_elsewhere + "/old"), QByteArray("chosen in the dialog"));
    }

    void saveThemeAs_data()
    {
        // folder picks the destination: another folder, the user folder that already holds the
        // design, a folder inside the design, or a cancelled dialog.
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
        // Saving into the user folder would land on the design itself, and saving inside the
        // design would put the copy inside its own source. Both are refused with one message.
        const QString chosen = folder == "elsewhere" ? m_elsewhere
            : folder == "user"                       ? m_user
            : folder == "inside"                     ? design + "/images"
                                                     : QString();
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign"));
        const QStringList before = snapshot(QDir::homePath());
        if (chosen.isEmpty())
            m_dialogs.answerCancel();
        else
            m_dialogs.answerPath(chosen);
        m_window->_FileSaveAs_Action();
        const ScriptedDialogs::Shown dialog = m_dialogs.shownOfKind(Kind::ChooseFolder).first();
        QCOMPARE(dialog.title, QString("Save Theme As"));
        QCOMPARE(dialog.message, QString("Select a location"));
        QCOMPARE(dialog.buttons, QStringList { "Select" });
        // The folder is recorded, so that the next start would look there
        // for what a killed copy left.
        const QByteArray record = TestFiles::read(Paths::copyRecordFile());
        // The chosen folder is written to the record file, followed by a newline, only when the
        // save goes ahead.
        QCOMPARE(record.contains(QFile::encodeName(chosen) + "\n"), saved);
        if (saved) {
            // The saved design must match the original entry by entry.
            QCOMPARE(snapshot(m_elsewhere + "/Mine.svxDesign"), snapshot(design));
            QVERIFY(m_dialogs.messages().isEmpty());
        } else {
            QCOMPARE(snapshot(QDir::homePath()), before);
            QCOMPARE(m_dialogs.messages().size(), chosen.isEmpty() ? 0 : 1);
        }
    }

    void editors_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("item");
        // "gone" sets the CSS editor to a path the test never creates and the text editor to the
        // script, to show that a style sheet uses the CSS setting even when a text editor is set.
        QTest::addColumn<QString>("setEditor"); // "text", "css", "image", "gone" or ""
        QTest::addColumn<QString>("message"); // expected message, or empty when opened
        QTest::newRow("style sheet, CSS editor") << "EditText"
                                                 << "Mine.svxDesign/style.css"
                                                 << "css"
                                                 << "";
        QTest::newRow("style sheet, default text editor") << "EditText"
                                                          << "Mine.svxDesign/style.css"
                                                          << "text"
                                                          << "";
        QTest::newRow("no text editor")
            << "EditText"
            << "Mine.svxDesign/style.css"
            << ""
            << "No application is set to open text files. Choose one in Preferences.";
        QTest::newRow("no image editor")
            << "EditImage"
            << "Mine.svxDesign/banner.png"
            << ""
            << "No application is set to open images. Choose one in Preferences.";
        QTest::newRow("image editor") << "EditImage"
                                      << "Mine.svxDesign/banner.png"
                                      << "image"
                                      << "";
        QTest::newRow("CSS editor gone") << "EditText"
                                         << "Mine.svxDesign/style.css"
                                         << "gone"
                                         << "no longer there";
    }

    void editors()
    {
        QFETCH(QString, command);
        QFETCH(QString, item);
        QFETCH(QString, setEditor);
        QFETCH(QString, message);
        // The script writes its first argument to a .part file and then renames it. The record
        // therefore appears only when complete, and QTRY_VERIFY never reads half a path.
        const QString record = QDir::tempPath() + "/opened-with";
        QFile::remove(record);
        const QString editor = QDir::tempPath() + "/stand-in-editor";
        QVERIFY(TestFiles::write(editor,
            "#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.toUtf8() + ".part\"\nmv \"" + record.toUtf8()
                + ".part\" \"" + record.toUtf8() + "\"\n"));
        // Owner read, write and execute, so the script can be started.
        QFile::setPermissions(editor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (setEditor == "css")
            Globals::gCssEditor = editor;
        else if (setEditor == "text")
            Globals::gTextEditor = editor;
        else if (setEditor == "image")
            Globals::gImageEditor = editor;
        else if (setEditor == "gone") {
            Globals::gCssEditor = QDir::tempPath() + "/deleted-editor";
            Globals::gTextEditor = editor;
        }
        QVERIFY(m_window.select(m_window->ListBox2, item));
        m_window->Toolbar11_Action(command);
        if (message.isEmpty()) {
            QTRY_VERIFY(QFile::exists(record));
            // The editor must receive the item's full path as its argument.
            QCOMPARE(TestFiles::read(record), QFile::encodeName(m_user + "/" + item));
            QVERIFY(m_dialogs.messages().isEmpty());
        } else {
            QCOMPARE(m_dialogs.messages().size(), 1);
            QVERIFY2(
                m_dialogs.messages().first().contains(message), qPrintable(m_dialogs.messages().first()));
            // Gives a late start time to write the record before the test checks that no editor
            // ran.
            QTest::qWait(200);
            QVERIFY(!QFile::exists(record));
        }
    }

    void sandvox_data()
    {
        // "missing" leaves the stored path absent, "no program" makes a bundle with only a
        // Contents folder, and "program" adds an AppRun script that touches the record file.
        QTest::addColumn<QString>("bundle"); // "missing", "no program", "program"
        QTest::addColumn<QString>("message");
        QTest::newRow("stored path gone") << "missing"
                                          << "Sandvox was not found in the Applications folder.";
        QTest::newRow("bundle without a program") << "no program"
                                                  << "holds no program";
        QTest::newRow("bundle with a program") << "program"
                                               << "";
    }

    void sandvox()
    {
        QFETCH(QString, bundle);
        QFETCH(QString, message);
        const QString app = QDir::homePath() + "/Apps/Sandvox.app";
        const QString record = QDir::tempPath() + "/sandvox-started";
        QFile::remove(record);
        if (bundle == "program") {
            QVERIFY(TestFiles::write(app + "/AppRun", "#!/bin/sh\ntouch '" + record.toUtf8() + "'\n"));
            QFile::setPermissions(app + "/AppRun", QFile::ReadOwner | QFile::ExeOwner);
        } else if (bundle == "no program") {
            QVERIFY(QDir().mkpath(app + "/Contents"));
        }
        // The command launches whatever bundle the gSVLocation preference names.
        prefsDict().setText(PrefKey::gSVLocation, app);
        m_window->Toolbar11_Action("sandvox");
        if (message.isEmpty()) {
            QTRY_VERIFY(QFile::exists(record));
            QVERIFY(m_dialogs.messages().isEmpty());
        } else {
            QCOMPARE(m_dialogs.messages().size(), 1);
            QVERIFY2(
                m_dialogs.messages().first().contains(message), qPrintable(m_dialogs.messages().first()));
        }
        // init does not clear this folder, so the test removes it itself.
        QDir(QDir::homePath() + "/Apps").removeRecursively();
    }

    void colorsChangesNothing()
    {
        // A colour is chosen in the picker. The test checks that one picker was shown and that the
        // answer was used up.
        m_dialogs.answerColour(QColor(10, 20, 30));
        m_window->Toolbar11_Action("Colors");
        QCOMPARE(m_dialogs.shownOfKind(Kind::ChooseColor).size(), 1);
        QCOMPARE(m_dialogs.pendingAnswers(), 0);
    }

private:
    // The trash folder used when XDG_DATA_HOME is set. The "trash fails" row blocks it, and
    // deleted items are looked for in it.
    static QString trashFolder() { return qEnvironmentVariable("XDG_DATA_HOME") + "/Trash"; }

    // Queued answers for the window's dialogs, plus a log of each dialog shown and each message
    // given. Cleared in init.
    ScriptedDialogs m_dialogs;
    // Owns the window under test. It is opened in init and closed in cleanup.
    MainWindowFixture m_window;
    // Folder of installed designs, which holds Blue.svxDesign.
    QString m_installed;
    // Folder of user designs, which holds Mine.svxDesign except in
    // duplicateInstalledCreatesTheUserFolder.
    QString m_user;
    // Empty folder under home, used as a destination for saves and folders of designs.
    QString m_elsewhere;
};

// The class is declared in this .cpp file with Q_OBJECT, so its moc output is included below.
QTEST_MAIN(DesignOperationsTest)
#include "tst_designoperations.moc"
