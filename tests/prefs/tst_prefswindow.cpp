/*
 * Tests the preferences window, the application chooser and the list of installed applications,
 * against desktop entries written under a temporary folder. initTestCase points the XDG variables
 * at that folder and writes the entries, an icon and a small executable. It also routes dialogs
 * through ScriptedDialogs, which answers the chooser with a set path or a cancel and records
 * titles, start folders and messages. Each test resets prefsDict(), the editor globals and the
 * preferences file, clicks a row's select button, and checks the globals, prefsDict(), the row's
 * name and icon and, once the window closes, the file. A restart is simulated by clearing that
 * state and then calling getPreferences() and getApps().
 */
#include "ScriptedDialogs.h"
#include "app/App.h"
#include "app/Globals.h"
#include "mainwindow/MenuBar1.h"
#include "platform/ApplicationChooser.h"
#include "platform/DesktopApps.h"
#include "platform/Paths.h"
#include "prefs/EditorApps.h"
#include "prefs/EditorChoices.h"
#include "prefs/PreferencesFile.h"
#include "prefs/prefsWindow.h"
#include "prefs/rules/PrefsDictionary.h"

#include "TestFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Lets EditorKind be used as a QTest data column.
Q_DECLARE_METATYPE(EditorKind)

namespace {

// A minimal application entry; more adds lines such as Icon, NoDisplay or Hidden.
QByteArray desktopEntry(const QByteArray &name, const QByteArray &more = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=/bin/true %f\n" + more;
}

void addKinds()
{
    QTest::addColumn<EditorKind>("kind");
}

// A path of exactly this many bytes (ASCII) under folder, in folders of
// ordinary length.
QString pathOfLength(const QString &folder, int bytes)
{
    QString path = folder;
    // Each step adds a slash and up to 100 x characters, stopping exactly at bytes. For a 100-byte
    // folder and bytes 202, room is 101; a part of 100 would leave room 0 for the next step, which
    // would then add a bare slash, so the part becomes 99 and the next step adds "/x" to reach
    // 202. A folder that is already at least bytes long comes back unchanged.
    while (path.size() < bytes) {
        const int room = bytes - int(path.size()) - 1;
        int part = std::min(room, 100);
        if (room - part == 1) // no room would be left for a name after the next slash
            --part;
        path += '/' + QString(part, 'x');
    }
    return path;
}

// The script has owner read, write and execute permission only, and is what the executable rows
// choose as an editor.
bool makeExecutable(const QString &path)
{
    return TestFiles::write(path, "#!/bin/sh\nexit 0\n")
        && QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

// The preferences window against stand-in desktop entries in folders this
// test owns (GLib reads the XDG folders at its first use, so they are all in
// place before that), answered by the scripted application chooser.
class PrefsWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Every path below lives in the temporary folder, so that folder must exist first.
        QVERIFY(m_root.isValid());
        const QString data = m_root.filePath("data");
        // Both the user and the system XDG folders point into the temporary folder, so only the
        // entries written here can be found.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root.filePath("config")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_root.filePath("system-data")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_root.filePath("system-config")));
        // Unset so that the session's desktop and language settings play no part in which entries
        // are shown or how they are named.
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("LANGUAGE");

        m_paint = data + "/applications/pixelpaint.desktop";
        m_pad = data + "/applications/textpad.desktop";
        // Webwright sits in the system data folder, so the list has to cover both user and system
        // entries.
        m_webwright = m_root.filePath("system-data/applications/webwright.desktop");
        const QString icon = data + "/icons/paint.png";
        // A plain red picture, so the chooser test can check the icon by sampling one pixel.
        QImage picture(48, 48, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(QDir().mkpath(data + "/icons"));
        QVERIFY(picture.save(icon));
        QVERIFY(TestFiles::write(m_paint, desktopEntry("Pixel Paint", "Icon=" + icon.toUtf8() + "\n")));
        QVERIFY(TestFiles::write(m_pad, desktopEntry("Text Pad")));
        QVERIFY(TestFiles::write(m_webwright, desktopEntry("Webwright", "Icon=" + icon.toUtf8() + "\n")));
        // Entries marked NoDisplay or Hidden must not appear among the installed applications.
        QVERIFY(TestFiles::write(
            data + "/applications/helper.desktop", desktopEntry("Helper", "NoDisplay=true\n")));
        QVERIFY(TestFiles::write(
            data + "/applications/removed.desktop", desktopEntry("Removed", "Hidden=true\n")));
        m_tool = m_root.filePath("bin/mytool");
        QVERIFY(makeExecutable(m_tool));
        // A desktop entry path that is never created, used for the missing-editor rows.
        m_gone = m_root.filePath("gone.desktop");
        // The chooser is expected to start in this folder.
        Globals::aFolder = m_root.filePath("Applications");
        // From here on, the code under test shows its dialogs through m_dialogs; cleanupTestCase
        // undoes this before m_dialogs is destroyed.
        setDialogs(&m_dialogs);
    }

    void cleanupTestCase() { setDialogs(nullptr); }

    void init()
    {
        // Clears the answers and records from the previous test and every editor global, so no
        // choice carries over. The file is removed so a test can check that it appears only when
        // the window closes.
        m_dialogs.clear();
        prefsDict() = PrefsDictionary();
        for (const EditorRow &row : editorRows())
            editorGlobal(row.kind).clear();
        QFile::remove(preferencesFile());
    }

    void installedApplicationsAreTheShownDesktopEntries()
    {
        QStringList names;
        QStringList paths;
        for (const DesktopApps::InstalledApplication &application : DesktopApps::installedApplications()) {
            names << application.name;
            paths << application.path;
        }
        // Only the three displayable entries appear; helper and removed are left out.
        QCOMPARE(names, QStringList({ "Pixel Paint", "Text Pad", "Webwright" }));
        QCOMPARE(paths, QStringList({ m_paint, m_pad, m_webwright }));
    }

    void chooserFindsByTypingAndGivesTheEntryPath()
    {
        ApplicationChooser chooser;
        auto *list = chooser.findChild<QListWidget *>("applications");
        auto *search = chooser.findChild<QLineEdit *>("search");
        QVERIFY(list && search);
        // The entries are read off the window's thread; the rows follow.
        QTRY_COMPARE(list->count(), 3);
        // The icons follow the rows: Pixel Paint's is its red picture.
        QTRY_COMPARE(list->item(0)->icon().pixmap(32).toImage().pixelColor(16, 16), QColor(Qt::red));

        // Matching ignores case, so "PAD" leaves only Text Pad visible.
        QTest::keyClicks(search, "PAD");
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) {
            if (!list->item(i)->isHidden())
                shown << list->item(i)->text();
        }
        QCOMPARE(shown, QStringList({ "Text Pad" }));
        // Return accepts the one visible entry, and the path given back is its desktop entry file,
        // not its command.
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.chosenPath(), m_pad);
    }

    void chooserWithNothingMatchingChoosesNothing()
    {
        ApplicationChooser chooser;
        auto *search = chooser.findChild<QLineEdit *>("search");
        QTest::keyClicks(search, "no such program");
        // With no row shown, the choose button is disabled and Return gives back no path.
        QVERIFY(!chooser.findChild<QPushButton *>("choose")->isEnabled());
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(chooser.chosenPath(), QString());
    }

    void rowsShowTheEditorsInUse_data()
    {
        addKinds();
        QTest::addColumn<QString>("state"); // set, missing, empty
        for (const EditorRow &row : editorRows()) {
            for (const char *state : { "set", "missing", "empty" })
                QTest::addRow("%s %s", row.label, state) << row.kind << QString(state);
        }
    }

    void rowsShowTheEditorsInUse()
    {
        QFETCH(EditorKind, kind);
        QFETCH(QString, state);
        // "set" names a real entry, "missing" a path with no file behind it, and "empty" no path
        // at all.
        editorGlobal(kind) = state == "set" ? m_paint : state == "missing" ? m_gone : QString();
        prefsWindow window;
        const prefsWindow::Row &row = window.row(kind);
        QCOMPARE(row.label->text(), QString(editorRow(kind).label));
        if (state == "set") {
            QCOMPARE(row.name->text(), QString("Pixel Paint"));
            QVERIFY(!row.icon->pixmap().isNull());
            // The picture is 48 by 48 but is shown at 32 by 32.
            QCOMPARE(row.icon->pixmap().size(), QSize(32, 32));
        } else {
            // Nothing opens the kind: a missing editor is not replaced by another.
            QCOMPARE(row.name->text(), QString("None — choose one"));
            QVERIFY(row.icon->pixmap().isNull());
        }
        // The name is for display only and cannot be typed into.
        QVERIFY(row.name->isReadOnly());
        // The other rows have nothing to name, except the kinds of text file
        // without an editor of their own, which open in the default text editor.
        for (const EditorRow &other : editorRows()) {
            // Other rows show an editor only when a text editor is set, and never the Image row.
            const bool follows
                = state == "set" && kind == EditorKind::Text && other.kind != EditorKind::Image;
            if (other.kind != kind)
                QCOMPARE(window.row(other.kind).name->text(),
                    follows ? QString("Pixel Paint") : QString("None — choose one"));
        }
    }

    void choiceIsUsedAtOnceAndAfterARestart_data()
    {
        addKinds();
        QTest::addColumn<bool>("executable");
        for (const EditorRow &row : editorRows()) {
            QTest::addRow("%s, desktop entry", row.label) << row.kind << false;
            QTest::addRow("%s, any executable", row.label) << row.kind << true;
        }
    }

    void choiceIsUsedAtOnceAndAfterARestart()
    {
        QFETCH(EditorKind, kind);
        QFETCH(bool, executable);
        const QString chosen = executable ? m_tool : m_webwright;
        // before is a different editor from chosen, so the change can be seen.
        const QString before = editorGlobal(kind) = m_paint;
        m_dialogs.answerPath(chosen);
        {
            prefsWindow window;
            window.show();
            QTest::mouseClick(window.row(kind).select, Qt::LeftButton);

            // The chooser is asked exactly once, with this row's title, and starts in
            // Globals::aFolder.
            const QList<ScriptedDialogs::Shown> asked
                = m_dialogs.shownOfKind(ScriptedDialogs::Kind::ChooseApplication);
            QCOMPARE(asked.size(), 1);
            QCOMPARE(asked.first().title, QString(editorRow(kind).chooserTitle));
            QCOMPARE(asked.first().startFolder, Globals::aFolder);
            // In effect at once, the default text editor included.
            QCOMPARE(editorGlobal(kind), chosen);
            QCOMPARE(prefsDict().text(editorRow(kind).key), chosen);
            // Only the Image choice also sets the preview location key.
            QCOMPARE(
                prefsDict().text(PrefKey::gPreviewLocation), kind == EditorKind::Image ? chosen : QString());
            QCOMPARE(window.row(kind).name->text(), executable ? QString("mytool") : QString("Webwright"));
            QVERIFY(!window.row(kind).icon->pixmap().isNull());
            // Choosing changes memory only; nothing is written until the window closes.
            QVERIFY(!QFile::exists(preferencesFile()));

            // PushButton2 hides the window, and by then the file has been written.
            QTest::mouseClick(window.PushButton2, Qt::LeftButton);
            QVERIFY(!window.isVisible());
            QVERIFY(QFile::exists(preferencesFile()));
        }
        QVERIFY(before != chosen);

        // A restart: the file read back and the editors resolved from it.
        prefsDict() = PrefsDictionary();
        for (const EditorRow &row : editorRows())
            editorGlobal(row.kind).clear();
        getPreferences();
        QCOMPARE(prefsDict().text(editorRow(kind).key), chosen);
        // getApps() turns the preferences just read into the editor globals.
        getApps();
        QCOMPARE(editorGlobal(kind), chosen);
        prefsWindow reopened;
        // A program with no desktop entry is named by its file name.
        QCOMPARE(reopened.row(kind).name->text(), executable ? QString("mytool") : QString("Webwright"));
    }

    // What "Other…" picks comes back whatever it is, for the window to judge.
    void chooserGivesBackAnyPickedFile()
    {
        const QString notes = m_root.filePath("notes.txt");
        QVERIFY(TestFiles::write(notes, "not a program\n"));
        ApplicationChooser chooser;
        chooser.setStartFolder(m_root.path());
        bool picked = false;
        // Queued before the click; when it runs, it looks for the file dialog under the chooser,
        // selects the text file and accepts it. If no dialog is found, picked stays false and the
        // test fails.
        QTimer::singleShot(0, &chooser, [&] {
            auto *files = chooser.findChild<QFileDialog *>();
            if (!files)
                return;
            files->selectFile(notes);
            static_cast<QDialog *>(files)->accept(); // QFileDialog keeps its own accept() protected
            picked = true;
        });
        QTest::mouseClick(chooser.findChild<QPushButton *>("other"), Qt::LeftButton);
        QVERIFY(picked);
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        // A file that is not a program comes back unchanged; judging it is left to the window.
        QCOMPARE(chooser.chosenPath(), notes);
    }

    void picksThatCannotBeEditorsAreRefusedWithTheReason_data()
    {
        QTest::addColumn<QString>("pick"); // relative to the test's folder, or a path length
        QTest::addColumn<QString>("reason"); // empty: accepted
        const QString notAnApplication
            = "“%1” cannot open files, because it is not an application. Choose an application.";
        // A value's single length byte holds at most 255, which is why a 256-byte path is refused.
        const QString tooLong = "“%1” cannot be kept as an editor, because its path is too long for the "
                                "preferences (256 bytes, where at most 255 can be kept). Choose it where "
                                "its path is shorter.";
        QTest::newRow("a text file") << "notes.txt" << notAnApplication.arg("notes.txt");
        QTest::newRow("a desktop entry that is not one")
            << "broken.desktop" << notAnApplication.arg("broken.desktop");
        QTest::newRow("a folder") << "bin" << notAnApplication.arg("bin");
        // A number as the pick stands for a path of that many bytes, built by pathOfLength and
        // made executable; 255 bytes is the most a value can hold, so that row is accepted.
        QTest::newRow("a program at a path of 256 bytes") << "256" << tooLong;
        QTest::newRow("a program at a path of 255 bytes") << "255" << QString();
    }

    void picksThatCannotBeEditorsAreRefusedWithTheReason()
    {
        QFETCH(QString, pick);
        QFETCH(QString, reason);
        QVERIFY(TestFiles::write(m_root.filePath("notes.txt"), "not a program\n"));
        // A desktop entry without Type or Exec, which the window must not take as an application.
        QVERIFY(TestFiles::write(m_root.filePath("broken.desktop"), "[Desktop Entry]\nName=Broken\n"));
        bool isNumber = false;
        const int length = pick.toInt(&isNumber);
        const QString path = isNumber ? pathOfLength(m_root.filePath("long"), length) : m_root.filePath(pick);
        if (isNumber) {
            QCOMPARE(QFile::encodeName(path).size(), length);
            QVERIFY(makeExecutable(path));
            // The message names the program by its file name, not by its long path.
            reason = reason.arg(QFileInfo(path).fileName());
        }
        // The previous editor, which stays in place when the pick is refused.
        editorGlobal(EditorKind::Css) = m_pad;
        m_dialogs.answerPath(path);
        {
            prefsWindow window;
            window.show();
            QTest::mouseClick(window.row(EditorKind::Css).select, Qt::LeftButton);
            const QString expected = reason.isEmpty() ? path : m_pad;
            // A refused pick shows exactly one message giving the reason; an accepted one shows
            // none.
            QCOMPARE(m_dialogs.messages(), reason.isEmpty() ? QStringList() : QStringList({ reason }));
            QCOMPARE(editorGlobal(EditorKind::Css), expected);
            QCOMPARE(window.row(EditorKind::Css).name->text(),
                reason.isEmpty() ? QFileInfo(path).fileName() : QString("Text Pad"));
            window.accept();
        }
        // What was taken is still there at the next start.
        prefsDict() = PrefsDictionary();
        getPreferences();
        // A refused pick leaves the key empty, not Text Pad, because the old editor was set only
        // as a global and never put in prefsDict().
        QCOMPARE(prefsDict().text(PrefKey::gCssEditorPath), reason.isEmpty() ? path : QString());
    }

    void cancelledChooserChangesNothing()
    {
        editorGlobal(EditorKind::Css) = m_pad;
        // The chooser returns with no choice.
        m_dialogs.answerCancel();
        prefsWindow window;
        QTest::mouseClick(window.row(EditorKind::Css).select, Qt::LeftButton);
        QCOMPARE(editorGlobal(EditorKind::Css), m_pad);
        // A cancelled choice puts nothing into prefsDict().
        QCOMPARE(prefsDict().text(PrefKey::gCssEditorPath), QString());
        QCOMPARE(window.row(EditorKind::Css).name->text(), QString("Text Pad"));
    }

    void reopenedWindowShowsTheNewTextEditor()
    {
        editorGlobal(EditorKind::Text) = m_pad;
        m_dialogs.answerPath(m_paint);
        {
            prefsWindow window;
            QTest::mouseClick(window.row(EditorKind::Text).select, Qt::LeftButton);
            window.accept();
        }
        // Choosing for the Text row sets Globals::gTextEditor.
        QCOMPARE(Globals::gTextEditor, m_paint);
        prefsWindow reopened;
        // A new window reads the globals again rather than keeping an earlier name.
        QCOMPARE(reopened.row(EditorKind::Text).name->text(), QString("Pixel Paint"));
    }

    void closingByTheCloseBoxAlsoWritesThePreferences()
    {
        m_dialogs.answerPath(m_pad);
        prefsWindow window;
        window.show();
        QTest::mouseClick(window.row(EditorKind::Html).select, Qt::LeftButton);
        // Closing by the close box writes the file, just as PushButton2 does.
        QVERIFY(window.close());
        QVERIFY(QFile::exists(preferencesFile()));
        // Decoding the file checks the saved choice itself, not only that the file exists.
        QCOMPARE(decodePreferences(TestFiles::read(preferencesFile())).text(PrefKey::gHtmlEditorPath), m_pad);
    }

    void preferencesMenuItemOpensTheWindow()
    {
        App app;
        // The item is looked up by its name in the menu bar.
        QAction *item = app.menuBar()->item("FilePreferences");
        QVERIFY(item->isEnabled());
        editorGlobal(EditorKind::Java) = m_paint;
        item->trigger();
        QPointer<prefsWindow> window = app.preferencesWindow();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QString("Preferences"));
        // The window opens at 391 by 482.
        QCOMPARE(window->size(), QSize(391, 482));
        QCOMPARE(window->row(EditorKind::Java).name->text(), QString("Pixel Paint"));
        // A second request shows the same window.
        item->trigger();
        QCOMPARE(app.preferencesWindow(), window.data());
        window->close();
        // The QPointer becomes null once the closed window is destroyed; QTRY waits for that.
        QTRY_VERIFY(!window);
    }

private:
    // The same path as in the preferences file tests, repeated here for the checks on the file.
    static QString preferencesFile() { return Paths::preferencesFolder() + "/Kestrelbox Preferences"; }

    // Holds the XDG folders, entries, icon and programs, and is removed together with the test
    // object.
    QTemporaryDir m_root;
    // Gives scripted answers to the dialogs the window shows and records them.
    ScriptedDialogs m_dialogs;
    QString m_paint;
    QString m_pad;
    QString m_webwright;
    QString m_tool;
    // Path of a desktop entry that never exists.
    QString m_gone;
};

QTEST_MAIN(PrefsWindowTest)
#include "tst_prefswindow.moc"
