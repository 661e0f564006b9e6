/*
 * Tests editor discovery against GIO using private XDG folders. initTestCase writes desktop
 * entries, a MIME cache, a mimeapps.list, an executable and a plain file, then sends dialogs to a
 * ScriptedDialogs that records them. init empties the six editor globals and their six preference
 * keys before each case, so getApps starts from only what that case stores. Data rows name
 * fixtures by short words that fixture() turns into real paths, and each case checks both the
 * globals and the messages shown. The final case deletes the default entries, so it must stay
 * after every case that needs them.
 */
#include "ScriptedDialogs.h"
#include "app/Globals.h"
#include "platform/DesktopApps.h"
#include "prefs/EditorApps.h"
#include "prefs/rules/PrefsDictionary.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <array>

namespace {

// Ordered image, text, CSS, PLIST, HTML, JavaScript; index i here pairs with index i of
// editorGlobals() and with column i of the getApps data rows.
const std::array<PrefKey, 6> editorKeys = { PrefKey::gDefaultImageAppPath, PrefKey::gTextEditorPath,
    PrefKey::gCssEditorPath, PrefKey::gPlistEditorPath, PrefKey::gHtmlEditorPath, PrefKey::gJavaEditorPath };

// Returns pointers so that init can clear each global in place.
std::array<QString *, 6> editorGlobals()
{
    return { &Globals::gImageEditor, &Globals::gTextEditor, &Globals::gCssEditor, &Globals::gPlistEditor,
        &Globals::gHtmlEditor, &Globals::gJavaEditor };
}

// Builds a minimal application entry whose Exec runs /bin/true; more is appended as given, so any
// keys it adds must end in a newline.
QByteArray desktopEntry(const QByteArray &name, const QByteArray &more = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=/bin/true %f\n" + more;
}

} // namespace

// Real desktop entries and a real mimeapps.list, read by GIO. GLib caches the
// XDG folders at its first use, so every fixture exists before the first GIO
// call and the cases vary only the preferences.
class EditorAppsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // Only our own entries and defaults: none of the machine's.
        const QString data = m_root.filePath("data");
        const QString config = m_root.filePath("config");
        // Set before any GIO call, since GLib reads these folders only once; the system folders
        // are never created by this test, so no system-wide entry or default can get in.
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_root.filePath("system-data")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_root.filePath("system-config")));
        // Cleared so that neither a desktop-specific mimeapps list nor a translated Name is picked
        // up from the environment; displayName sets LANGUAGE only for its own rows.
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("LANGUAGE");

        // The applications folder under XDG_DATA_HOME, where GIO looks for entries; app() builds
        // every entry path from it.
        m_applications = data + "/applications";
        // Two registered viewers, the other one first, so that the default has
        // to come from mimeapps.list.
        QVERIFY(TestFiles::write(app("mimeinfo.cache"),
            "[MIME Cache]\nimage/png=aaviewer.desktop;viewer.desktop;\n"
            "text/plain=writer.desktop;\n"));
        // Listed first in the cache, so a default taken from cache order alone would pick this
        // entry instead of viewer.desktop.
        QVERIFY(
            TestFiles::write(app("aaviewer.desktop"), desktopEntry("Other Viewer", "MimeType=image/png;\n")));
        QVERIFY(TestFiles::write(app("viewer.desktop"),
            desktopEntry("Picture Viewer", "MimeType=image/png;image/jpeg;\nIcon=viewer\n")));
        // Icon holds an absolute file path rather than a theme name, and iconName must return that
        // path as given.
        QVERIFY(TestFiles::write(app("writer.desktop"),
            desktopEntry("Plain Writer", "MimeType=text/plain;\nIcon=" + app("writer.svg").toUtf8() + "\n")));
        QVERIFY(TestFiles::write(app("writer.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n"));
        // A Name with quotes, a semicolon and a comma, which displayName must return unchanged.
        QVERIFY(TestFiles::write(app("quoted.desktop"), desktopEntry("Tom's \"Quick\"; Editor, v2")));
        // Uses the \s escape of the desktop entry format, which displayName must turn into spaces,
        // giving "Two Spaces ".
        QVERIFY(TestFiles::write(app("escaped.desktop"), desktopEntry("Two\\sSpaces\\s")));
        QVERIFY(TestFiles::write(app("sketch.desktop"), desktopEntry("Sketch", "Name[de]=Skizze\n")));
        // Type=Link, so the entry is valid but must not count as an application.
        QVERIFY(TestFiles::write(app("link.desktop"),
            "[Desktop Entry]\nType=Link\nName=A Link\nURL=https://kestrelbox.example\n"));
        // TryExec names a program that does not exist, so the entry counts as not installed.
        QVERIFY(TestFiles::write(
            app("notinstalled.desktop"), desktopEntry("Absent", "TryExec=/nonexistent/kestrelbox-absent\n")));
        // Has no [Desktop Entry] group at all.
        QVERIFY(TestFiles::write(app("garbage.desktop"), "this is not a desktop entry\n"));
        // Explicit defaults that defaultApplicationFor must follow over the cache order.
        QVERIFY(TestFiles::write(config + "/mimeapps.list",
            "[Default Applications]\nimage/png=viewer.desktop\ntext/plain=writer.desktop\n"));

        m_tool = m_root.filePath("bin/tool");
        QVERIFY(TestFiles::write(m_tool, "#!/bin/sh\nexit 0\n"));
        // Owner-execute permission makes this file count as an application; m_notes below lacks it
        // and does not.
        QVERIFY(QFile::setPermissions(m_tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_notes = m_root.filePath("bin/notes.txt");
        QVERIFY(TestFiles::write(m_notes, "not a program\n"));
        // Never created, so any path under it names a missing editor.
        m_gone = m_root.filePath("gone");

        // Every message box from getApps goes to m_dialogs; cleanupTestCase detaches it again.
        setDialogs(&m_dialogs);
    }

    void cleanupTestCase() { setDialogs(nullptr); }

    void init()
    {
        // Reset for each case so that messages() holds only what this case's getApps showed.
        m_dialogs.clear();
        for (QString *editor : editorGlobals())
            editor->clear();
        // Empty text for every editor key, so a case sets only the values it stores.
        for (PrefKey key : editorKeys)
            prefsDict().setText(key, QString());
    }

    void defaultApplicationFor()
    {
        QCOMPARE(DesktopApps::defaultApplicationFor("image/png"), app("viewer.desktop"));
        QCOMPARE(DesktopApps::defaultApplicationFor("text/plain"), app("writer.desktop"));
        // A MIME type that no entry lists gives an empty path.
        QCOMPARE(DesktopApps::defaultApplicationFor("application/x-kestrelbox-nothing"), QString());
    }

    // Values are names of fixtures: "viewer", "writer" (entries), "tool" (an
    // executable), "gone/x" (a missing path), anything else as it stands.
    void getApps_data()
    {
        QTest::addColumn<QStringList>("stored"); // image, text, CSS, PLIST, HTML, JavaScript
        QTest::addColumn<QStringList>("expected"); // the six globals in the same order
        QTest::addColumn<QStringList>("messages");

        // Six empty strings: nothing stored, so each editor either takes a desktop default or
        // stays empty.
        const QStringList none(6);
        // Only the image and text editors fall back to desktop defaults; the other four stay empty
        // unless chosen.
        QTest::newRow("first start takes the desktop defaults")
            << none << QStringList { "viewer", "writer", "", "", "", "" } << QStringList {};
        // A stored path that has gone is kept in its global and reported by its editor's name,
        // while the unset editors still take their defaults.
        QTest::newRow("stored CSS editor deleted")
            << QStringList { "", "", "gone/css", "", "", "" }
            << QStringList { "viewer", "writer", "gone/css", "", "", "" }
            << QStringList { "CSS Editor not found." };
        QTest::newRow("stored CSS and HTML editors deleted")
            << QStringList { "", "", "gone/css", "", "gone/html", "" }
            << QStringList { "viewer", "writer", "gone/css", "", "gone/html", "" }
            << QStringList { "CSS Editor not found.", "HTML Editor not found." };
        const QStringList allGone { "gone/image", "gone/text", "gone/css", "gone/plist", "gone/html",
            "gone/js" };
        // Messages come in key order (image, text, CSS, PLIST, HTML, JavaScript), and the
        // JavaScript editor is reported as JAVA.
        QTest::newRow("all six deleted")
            << allGone << allGone
            << QStringList { "Image Editor not found.", "Default Text Editor not found.",
                   "CSS Editor not found.", "PLIST Editor not found.", "HTML Editor not found.",
                   "JAVA Editor not found." };
        // Any application is accepted for any kind, even the picture viewer as text editor, and
        // one executable may serve two kinds.
        QTest::newRow("stored entries and an executable")
            << QStringList { "writer", "viewer", "tool", "sketch", "quoted", "tool" }
            << QStringList { "writer", "viewer", "tool", "sketch", "quoted", "tool" } << QStringList {};
        // A stored image editor does not stop the text editor from taking its desktop default.
        QTest::newRow("stored image editor, default text editor")
            << QStringList { "tool", "", "", "", "", "" } << QStringList { "tool", "writer", "", "", "", "" }
            << QStringList {};
        // Relative values are neither kept nor reported: the globals fall back as if nothing were
        // stored, and no message is shown.
        QTest::newRow("relative path names nothing")
            << QStringList { "", "", "css.desktop", "", "", "Applications:Editor" }
            << QStringList { "viewer", "writer", "", "", "", "" } << QStringList {};
    }

    void getApps()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, messages);
        // Maps each stored value through fixture(), so short words become the same absolute paths
        // the expectations are mapped to.
        for (int i = 0; i < 6; ++i)
            prefsDict().setText(editorKeys[i], fixture(stored[i]));

        ::getApps();

        QCOMPARE(Globals::gImageEditor, fixture(expected[0]));
        QCOMPARE(Globals::gTextEditor, fixture(expected[1]));
        QCOMPARE(Globals::gCssEditor, fixture(expected[2]));
        QCOMPARE(Globals::gPlistEditor, fixture(expected[3]));
        QCOMPARE(Globals::gHtmlEditor, fixture(expected[4]));
        QCOMPARE(Globals::gJavaEditor, fixture(expected[5]));
        QCOMPARE(m_dialogs.messages(), messages);
        QVERIFY(m_dialogs.unanswered().isEmpty());
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain name") << app("viewer.desktop") << QByteArray() << "Picture Viewer";
        QTest::newRow("semicolon, quotes and comma")
            << app("quoted.desktop") << QByteArray() << "Tom's \"Quick\"; Editor, v2";
        // Both escaped spaces, the second one at the end, come back as real spaces.
        QTest::newRow("escapes") << app("escaped.desktop") << QByteArray() << "Two Spaces ";
        QTest::newRow("localised name") << app("sketch.desktop") << QByteArray("de") << "Skizze";
        // No Name[fr] key exists, so the plain Name is used.
        QTest::newRow("no translation for the language")
            << app("sketch.desktop") << QByteArray("fr") << "Sketch";
        // A bare executable has no entry, so its file name serves as the name.
        QTest::newRow("executable") << m_tool << QByteArray() << "tool";
    }

    void displayName()
    {
        QFETCH(QString, application);
        QFETCH(QByteArray, language);
        QFETCH(QString, expected);
        // LANGUAGE is set only around the call and unset before the compare, so a failing QCOMPARE
        // cannot leave it set for later rows.
        if (!language.isEmpty())
            qputenv("LANGUAGE", language);
        const QString name = DesktopApps::displayName(application);
        qunsetenv("LANGUAGE");
        QCOMPARE(name, expected);
    }

    void iconName_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("expected");
        // Icon=viewer is a theme name, returned as written.
        QTest::newRow("theme icon") << app("viewer.desktop") << "viewer";
        QTest::newRow("icon file") << app("writer.desktop") << app("writer.svg");
        // sketch.desktop has no Icon key; the executable and the missing entry also give an empty
        // name.
        QTest::newRow("no icon") << app("sketch.desktop") << "";
        QTest::newRow("executable") << m_tool << "";
        QTest::newRow("missing") << app("missing.desktop") << "";
    }

    void iconName()
    {
        QFETCH(QString, application);
        QFETCH(QString, expected);
        QCOMPARE(DesktopApps::iconName(application), expected);
    }

    void isApplication_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("expected");
        // Only the desktop entry and the executable pass; links, uninstalled programs, malformed
        // or missing entries, non-executable files, folders and the empty path all fail.
        QTest::newRow("desktop entry") << app("viewer.desktop") << true;
        QTest::newRow("executable file") << m_tool << true;
        QTest::newRow("link entry") << app("link.desktop") << false;
        QTest::newRow("program not installed") << app("notinstalled.desktop") << false;
        QTest::newRow("not a desktop entry") << app("garbage.desktop") << false;
        QTest::newRow("missing entry") << app("missing.desktop") << false;
        QTest::newRow("plain file") << m_notes << false;
        QTest::newRow("folder") << m_applications << false;
        QTest::newRow("empty path") << QString() << false;
    }

    void isApplication()
    {
        QFETCH(QString, path);
        QFETCH(bool, expected);
        QCOMPARE(DesktopApps::isApplication(path), expected);
    }

    // Runs last: the default applications are uninstalled for good. A desktop
    // without defaults is no fault of the user's: start-up says nothing.
    void missingDesktopDefaultsAreQuiet()
    {
        // Removes both viewers and the writer, so image/png and text/plain have no handler left;
        // QTest runs slots in declaration order, which is why this case comes last.
        for (const char *name : { "viewer.desktop", "aaviewer.desktop", "writer.desktop" })
            QVERIFY(QFile::remove(app(QString::fromLatin1(name))));
        // One chosen editor is present, to show that stored choices still load when desktop
        // defaults are missing.
        prefsDict().setText(PrefKey::gCssEditorPath, m_tool);

        ::getApps();

        QCOMPARE(Globals::gImageEditor, QString());
        QCOMPARE(Globals::gTextEditor, QString());
        QCOMPARE(Globals::gCssEditor, m_tool);
        // Missing desktop defaults produce no message.
        QCOMPARE(m_dialogs.messages(), QStringList());

        // An editor the user chose that has gone is still worth a word.
        prefsDict().setText(PrefKey::gTextEditorPath, m_gone + "/text.desktop");
        ::getApps();
        QCOMPARE(Globals::gImageEditor, QString());
        // Only the chosen text editor that has gone is reported; the image editor, with no
        // default, stays silent.
        QCOMPARE(m_dialogs.messages(), QStringList({ "Default Text Editor not found." }));
    }

private:
    QString app(const QString &fileName) const { return m_applications + QLatin1Char('/') + fileName; }

    // Maps data words to paths: four entry names become files in the applications folder, tool
    // becomes the executable, gone/X becomes a missing entry under m_gone, and anything else, such
    // as an empty or relative string, is returned unchanged.
    QString fixture(const QString &value) const
    {
        if (value == QStringLiteral("viewer") || value == QStringLiteral("writer")
            || value == QStringLiteral("sketch") || value == QStringLiteral("quoted"))
            return app(value + ".desktop");
        if (value == QStringLiteral("tool"))
            return m_tool;
        if (value.startsWith(QStringLiteral("gone/")))
            return m_gone + value.mid(4) + ".desktop";
        return value;
    }

    // Holds every fixture and lives as long as the test object, so the files last for the whole
    // run.
    QTemporaryDir m_root;
    QString m_applications;
    QString m_tool;
    QString m_notes;
    QString m_gone;
    ScriptedDialogs m_dialogs;
};

QTEST_GUILESS_MAIN(EditorAppsTest)
#include "tst_editorapps.moc"
