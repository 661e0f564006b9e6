/*
 * Drives the main window's toolbar through MainWindowFixture while ScriptedDialogs answers every
 * prompt, then checks which dialogs appeared, what changed on disk and what the window shows
 * afterwards. init resets the dialogs, the preferences and the editor globals, rebuilds the sample
 * designs and opens the window. cleanup closes the window and clears Globals::theBox, the current
 * list that commands act on. Each test queues its answer (cancel, alert button, text, path or
 * colour) before calling Toolbar11_Action, so the reply is ready when that call opens a dialog.
 * kinds flattens the shown dialogs into numbered kinds so that data rows can state the expected
 * dialogs as string lists.
 */
#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "StandInApps.h"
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

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTest>

using Kind = ScriptedDialogs::Kind;

namespace {

// Lists the integer value of each shown dialog's kind as a string, in the order the dialogs were
// shown, so it compares directly with the QStringList columns of data rows.
QStringList kinds(const ScriptedDialogs &dialogs)
{
    QStringList names;
    for (const ScriptedDialogs::Shown &entry : dialogs.shown())
        names << QString::number(int(entry.kind));
    return names;
}

} // namespace

// The toolbar's commands on a real window over real design folders, with the
// real helper scripts: which item runs which command, that nothing is done
// without a selected row of the current list, Delete, Designs, the editors,
// Sandvox and Colors; questions are answered by ScriptedDialogs.
class ToolbarCommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Resets in a fixed order: scripted answers and shown dialogs first, then the preferences and
    // the three editor paths, so that nothing from the previous test leaks in. The design folders
    // are rebuilt before the window opens, so its lists read fresh folders. m_elsewhere is a
    // folder under home that holds neither installed nor user designs.
    void init()
    {
        m_dialogs.clear();
        prefsDict() = PrefsDictionary();
        Globals::gImageEditor.clear();
        Globals::gTextEditor.clear();
        Globals::gCssEditor.clear();
        QVERIFY(SampleDesigns::makeOperationDesigns(true));
        m_installed = MainWindowFixture::installedDesigns();
        m_user = Paths::userDesignsFolder();
        m_elsewhere = QDir::homePath() + "/elsewhere";
        QVERIFY(m_window.open(m_dialogs));
    }

    void cleanup()
    {
        m_window.close();
        // theBox is a global that outlives the window, so it is cleared here and each test starts
        // with no current list.
        Globals::theBox = nullptr;
    }

    // The rows show that names are matched regardless of letter case ("designs", "COLORS") but
    // only as whole names: "Design" runs nothing. Spaces and an empty name show no dialog. Only
    // Designs (folder chooser) and Colors (colour picker) show one dialog each.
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
        // Cancel is queued, so the Designs rows choose no folder and the uninstalled list must
        // stay hidden for every row.
        m_dialogs.answerCancel();
        m_window->Toolbar11_Action(name);
        QCOMPARE(kinds(m_dialogs), shown);
        QVERIFY(m_window->uninstalledList->isHidden());
    }

    void spacesAreNotCommands()
    {
        // Each space is found by object name, then matched to the QAction whose widget it is. The
        // action itself is passed rather than a name, which covers the action overload of
        // Toolbar11_Action.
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
        // None of the four spaces may have shown any dialog.
        QVERIFY(m_dialogs.shown().isEmpty());
    }

    // Without a current list, or without a selected row in it, no command
    // that needs an item asks anything or changes anything.
    void nothingWithoutASelectedRow_data()
    {
        // Each command gets a row with no current list. Every command except Replace also gets a
        // row with ListBox2 current and no selected row, giving 13 rows from 7 commands.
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
        // theBox is set directly rather than by clicking, and setSelectedRow(-1) clears any
        // selection, so the list is current but empty of a choice.
        Globals::theBox = withList ? m_window->ListBox2 : nullptr;
        if (withList)
            m_window->ListBox2->setSelectedRow(-1);
        // The snapshot covers the whole home folder, so a copy, rename or trash anywhere under it
        // makes the comparison fail.
        const QStringList before = TestFiles::snapshot(QDir::homePath());
        // The alert is answered with its action button, so a Delete that wrongly went ahead would
        // really trash something and show up in the snapshot.
        m_dialogs.answerAlert(AlertButton::Action);
        m_window->Toolbar11_Action(command);
        // Both Save As commands need a selected item too and are checked alongside the toolbar
        // command.
        m_window->_FileSaveAs_Action();
        m_window->_FileSaveItemAs_Action();
        // Copies can finish after the call returns; waiting first keeps a late copy from slipping
        // past the snapshot comparison.
        QVERIFY(m_window.waitForCopies());
        QVERIFY(m_dialogs.shown().isEmpty());
        QCOMPARE(TestFiles::snapshot(QDir::homePath()), before);
    }

    // Commands act on the current list only: a row still selected in the user
    // list is not touched while the installed list is current.
    void destructiveCommandsFollowTheCurrentList()
    {
        // ListBox2 is selected first and ListBox1 second, so ListBox1 becomes current while
        // ListBox2 keeps its selected row.
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign"));
        QVERIFY(m_window.select(m_window->ListBox1, "Blue.svxDesign"));
        QCOMPARE(Globals::theBox, m_window->ListBox1);
        const QStringList before = TestFiles::snapshot(m_user);
        // Delete is confirmed and Rename is given a name, yet the user folder must stay the same,
        // and no name may have been asked for the installed item.
        m_dialogs.answerAlert(AlertButton::Action);
        m_window->Toolbar11_Action("Delete");
        m_dialogs.answerText("Other");
        m_window->Toolbar11_Action("Rename");
        QCOMPARE(TestFiles::snapshot(m_user), before);
        QVERIFY(m_dialogs.shownOfKind(Kind::AskName).isEmpty());
    }

    // item is relative to the user designs folder. confirm picks the alert button. When trashWorks
    // is false, a file is placed where the trash folder belongs so that moving to the trash fails.
    void deleteItem_data()
    {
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
        // A plain file at the trash folder's path leaves the move nowhere to go, which gives the
        // failure row.
        if (!trashWorks)
            QVERIFY(TestFiles::write(TestFiles::trashFolder(), "a file where the trash folder belongs"));
        const QString path = m_user + "/" + item;
        // For a whole design, its style.css is selected first so that the design is expanded. The
        // later check that no row starts with the path then also covers the rows beneath it.
        if (!item.contains('/')) {
            QVERIFY(m_window.select(m_window->ListBox2, item + "/style.css"));
        }
        QVERIFY(m_window.select(m_window->ListBox2, item));
        // The row count is taken before deleting, so removal can be seen as fewer rows.
        const int rows = m_window->ListBox2->rowCount();
        m_dialogs.answerAlert(confirm ? AlertButton::Action : AlertButton::Cancel);
        m_window->Toolbar11_Action("Delete");

        // The alert is checked on every row, including cancelled and failing ones: there is
        // exactly one, with this wording, the Trash and Cancel buttons, and the caution icon.
        const QList<ScriptedDialogs::Shown> alerts = m_dialogs.shownOfKind(Kind::Alert);
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts.first().message, QString("Are you sure you want to trash the selected item?"));
        QCOMPARE(alerts.first().explanation, QString("This action cannot be undone. "));
        QCOMPARE(alerts.first().buttons, QStringList({ "Trash", "Cancel" }));
        QCOMPARE(alerts.first().icon, AlertIcon::Caution);

        // gone holds only when the alert is confirmed and the trash works. Otherwise the test
        // waits for the single error message that a failed trash reports.
        const bool gone = confirm && trashWorks;
        // The trash runs while the window goes on; its outcome comes later.
        if (gone)
            QTRY_VERIFY(!QFileInfo::exists(path) && m_window->ListBox2->rowCount() < rows);
        else if (confirm)
            QTRY_COMPARE(m_dialogs.messages().size(), 1);
        QCOMPARE(QFileInfo::exists(path), !gone);
        if (gone) {
            // The trashed item lands in the trash folder's files subfolder under its own file
            // name.
            QVERIFY(QFileInfo::exists(TestFiles::trashFolder() + "/files/" + QFileInfo(path).fileName()));
            QVERIFY(m_window->ListBox2->rowCount() < rows);
            // Column 1 holds full paths, so a startsWith test also catches leftover rows of items
            // inside a trashed design.
            for (int row = 0; row < m_window->ListBox2->rowCount(); ++row)
                QVERIFY(!m_window->ListBox2->cellText(row, 1).startsWith(path));
            // With nothing selected after trashing, every item command is disabled, the preview is
            // back to the splash picture and the text field is empty.
            for (ToolbarItem command : { ToolbarItem::Duplicate, ToolbarItem::Reveal, ToolbarItem::Rename,
                     ToolbarItem::EditText, ToolbarItem::EditImage, ToolbarItem::Replace })
                QVERIFY(!m_window->toolbarStates().isEnabled(command));
            QCOMPARE(m_window->Canvas1->picture(), Pictures::kstlsplash());
            QVERIFY(m_window->EditField1->toPlainText().isEmpty());
            QVERIFY(m_dialogs.messages().isEmpty());
        } else {
            // If nothing was trashed, the list keeps its rows and its selection. A confirmed but
            // failed trash gives one message naming the failure; a cancelled one gives none.
            QCOMPARE(m_window->ListBox2->rowCount(), rows);
            QCOMPARE(m_window->ListBox2->cellText(m_window->ListBox2->selectedRow(), 1), path);
            QCOMPARE(m_dialogs.messages().size(), confirm ? 1 : 0);
            if (confirm)
                QVERIFY2(m_dialogs.messages().first().contains("could not be moved to the trash:"),
                    qPrintable(m_dialogs.messages().first()));
        }
    }

    void designsOpenAndClose_data()
    {
        QTest::addColumn<QString>("current"); // "", "user", "user with row"
        QTest::newRow("no current list") << "";
        QTest::newRow("user list, no row") << "user";
        QTest::newRow("user list with a selected row") << "user with row";
    }

    // The chosen folder holds two designs, a text file and a subfolder; only the two designs may
    // be listed. Designs is run three times: cancelled (nothing changes), then given the folder
    // (the uninstalled list opens), then once more, which closes the list without a third chooser.
    void designsOpenAndClose()
    {
        QFETCH(QString, current);
        const QString folder = m_elsewhere + "/Downloads";
        TestFiles::makeDesign(folder, "One.svxDesign");
        TestFiles::makeDesign(folder, "Two.svxDesign");
        QVERIFY(TestFiles::write(folder + "/notes.txt", "n"));
        QVERIFY(QDir().mkpath(folder + "/sub"));
        // For the "" row there is no current list. The "user" row makes ListBox2 current with
        // focus but no selected row.
        Globals::theBox = nullptr;
        int selected = -1;
        if (current == "user with row") {
            QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign"));
            selected = m_window->ListBox2->selectedRow();
        } else if (current == "user") {
            m_window->ListBox2->setFocus();
            Globals::theBox = m_window->ListBox2;
        }

        m_dialogs.answerCancel();
        m_window->Toolbar11_Action("Designs");
        QVERIFY(m_window->uninstalledList->isHidden());
        QCOMPARE(m_window->ListBox2->selectedRow(), selected);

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
        // The heading is the chosen folder's name followed by "(browse/edit)".
        QCOMPARE(m_window->uninstalledList->heading(), QString("Downloads (browse/edit)"));
        // The opened list becomes current, and with no row chosen in it, Delete and Duplicate are
        // disabled.
        QCOMPARE(Globals::theBox, m_window->uninstalledList);
        QVERIFY(!m_window->toolbarStates().isEnabled(ToolbarItem::Delete));
        QVERIFY(!m_window->toolbarStates().isEnabled(ToolbarItem::Duplicate));

        m_window->Toolbar11_Action("Designs");
        // Still two choosers, the cancelled one and the answered one: closing asks nothing.
        QCOMPARE(m_dialogs.shownOfKind(Kind::ChooseFolder).size(), 2);
        QVERIFY(m_window->uninstalledList->isHidden());
        QVERIFY(!m_window->Canvas3->isHidden());
        // Closing restores what was there before: ListBox2's selection, no row in ListBox1, and
        // theBox back to ListBox2 for both user rows or null otherwise.
        QCOMPARE(m_window->ListBox2->selectedRow(), selected);
        QCOMPARE(m_window->ListBox1->selectedRow(), -1);
        QCOMPARE(Globals::theBox, current.isEmpty() ? nullptr : m_window->ListBox2);
        if (selected < 0)
            QCOMPARE(m_window->Canvas1->picture(), Pictures::kstlsplash());
    }

    void editors_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("item");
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
        const QString record = QDir::tempPath() + "/opened-with";
        QFile::remove(record);
        const QString editor = StandInApps::installEditor(QDir::tempPath() + "/stand-in-editor", record);
        QVERIFY(!editor.isEmpty());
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
            // The editor starts asynchronously, hence the wait. The record must hold the item's
            // full path as encoded by QFile::encodeName.
            QTRY_VERIFY(QFile::exists(record));
            QCOMPARE(TestFiles::read(record), QFile::encodeName(m_user + "/" + item));
            QVERIFY(m_dialogs.messages().isEmpty());
        } else {
            QCOMPARE(m_dialogs.messages().size(), 1);
            QVERIFY2(
                m_dialogs.messages().first().contains(message), qPrintable(m_dialogs.messages().first()));
            // Waits 200 ms so that an editor started by mistake has time to write the record
            // before its absence is checked.
            QTest::qWait(200);
            QVERIFY(!QFile::exists(record));
        }
    }

    // "missing" leaves no bundle, "no program" makes a bundle with only a Contents folder, and
    // "program" adds an executable AppRun script.
    void sandvox_data()
    {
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
            // The AppRun script touches record, so its running can be seen from the test.
            QVERIFY(TestFiles::write(app + "/AppRun", "#!/bin/sh\ntouch '" + record.toUtf8() + "'\n"));
            // Owner read and execute permission lets the script be run.
            QFile::setPermissions(app + "/AppRun", QFile::ReadOwner | QFile::ExeOwner);
        } else if (bundle == "no program") {
            QVERIFY(QDir().mkpath(app + "/Contents"));
        }
        // The stored Sandvox location points at the bundle whether or not it exists; the command
        // name is given in lower case.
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
        // The Apps folder is removed so the next row starts with no bundle.
        QDir(QDir::homePath() + "/Apps").removeRecursively();
    }

    // A colour is queued. Only the picker is checked: it is shown once and takes the queued
    // answer, leaving none pending.
    void colorsChangesNothing()
    {
        m_dialogs.answerColour(QColor(10, 20, 30));
        m_window->Toolbar11_Action("Colors");
        QCOMPARE(m_dialogs.shownOfKind(Kind::ChooseColor).size(), 1);
        QCOMPARE(m_dialogs.pendingAnswers(), 0);
    }

private:
    // Receives the queued answers and records every dialog the window shows; it is passed to the
    // window when the window opens.
    ScriptedDialogs m_dialogs;
    // The dereference arrow reaches the main window itself; the fixture's own methods select rows,
    // wait for copies and open or close the window.
    MainWindowFixture m_window;
    QString m_installed;
    // The user designs folder, where every Delete, Rename and editor path in these tests is
    // rooted.
    QString m_user;
    // A folder under home outside the design folders, used as the target of the Designs chooser.
    QString m_elsewhere;
};

QTEST_MAIN(ToolbarCommandsTest)
#include "tst_toolbarcommands.moc"
