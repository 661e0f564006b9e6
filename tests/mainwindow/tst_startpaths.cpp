/*
 * Qt Test cases that open the main window with command-line paths and check what it selects and
 * shows. They also check the single message it gives when a path cannot be shown. Paths in the
 * rows start with placeholders that expand swaps for real folders as bytes, keeping the non-UTF-8
 * file name intact. init resets the dialogs and preferences and rebuilds the designs plus a
 * Downloads folder with two uninstalled designs. Each case then opens the window itself with its
 * paths. The checks cover Globals::theBox, the window's selection and expanded parent rows, the
 * right side through checkShown, and the messages through messagesAtStart.
 */
#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "app/Globals.h"
#include "designs/FileLister.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

namespace {

// "$installed", "$user" and "$home" at the start of a path stand for the
// folders of the installed designs, of the user designs and the home.
QByteArray expand(const QByteArray &path)
{
    const std::pair<QByteArray, QString> folders[] = {
        { "$installed", MainWindowFixture::installedDesigns() },
        { "$user", Paths::userDesignsFolder() },
        { "$home", QDir::homePath() },
    };
    for (const auto &[name, folder] : folders) {
        // Only a leading placeholder is swapped, and the first match in the table wins. For
        // example, "$user/Mine.svxDesign" becomes the encoded user designs folder followed by
        // "/Mine.svxDesign", with the rest kept as raw bytes.
        if (path.startsWith(name))
            return QFile::encodeName(folder) + path.mid(name.size());
    }
    // A path with no placeholder, or one whose placeholder is not at its start, is returned
    // unchanged.
    return path;
}

QString expandText(const QString &path)
{
    // The same expansion is applied to expected QString values, so they can be compared with paths
    // and messages that the window reports as text.
    return QFile::decodeName(expand(QFile::encodeName(path)));
}

} // namespace

// The window opened with paths, as "kestrelbox PATH..." opens it: the list
// that holds the item, its row selected and opened down to, and the item
// shown as a click shows it; or, when no path can be shown, the window as it
// always opens with a message that says why.
class StartPathsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dialogs.clear();
        // The window is not opened in init, so the preferences are reset here before each case
        // opens it with its own paths.
        prefsDict() = PrefsDictionary();
        QVERIFY(SampleDesigns::makeEditingDesigns());
        const QString downloads = QDir::homePath() + "/Downloads";
        // Removing what an earlier case left keeps the uninstalled list down to Green and Red.
        QDir(downloads).removeRecursively();
        const QString green = TestFiles::makeDesign(downloads, "Green.svxDesign");
        // The 90 by 60 thumbnail is what the "uninstalled design" row expects as "Image Size: 90 x
        // 60".
        QVERIFY(TestFiles::writePicture(green + "/thumbnail.png", { 90, 60 }));
        QVERIFY(TestFiles::write(green + "/pages/index.html", "<h1>Green</h1>\n"));
        // Red gives the uninstalled list a second design, checked by
        // theUninstalledListShowsTheFolderAroundTheDesign.
        TestFiles::makeDesign(downloads, "Red.svxDesign");
        // Desktop file managers hide the names listed in ".hidden"; so do the lists.
        QVERIFY(TestFiles::write(Paths::userDesignsFolder() + "/Mine.svxDesign/secret.css", "s {}\n"));
        QVERIFY(TestFiles::write(Paths::userDesignsFolder() + "/Mine.svxDesign/.hidden", "secret.css\n"));
        // The file name is written as raw bytes, not as text; the "name with a Latin-1 byte" row
        // opens it and expects the preview's "is not valid text" message.
        QVERIFY(TestFiles::writeNative(
            QFile::encodeName(Paths::userDesignsFolder()) + "/Mine.svxDesign/caf\xe9.css", "a {}\n"));
    }

    void cleanup() { m_window.close(); }

    void theItemIsSelectedAndShown_data()
    {
        QTest::addColumn<QByteArrayList>("paths");
        QTest::addColumn<QString>("list"); // the current list's object name
        QTest::addColumn<QString>("selected"); // the selected row's path; empty: none
        // What the right side shows: "text:<the text>", "size:<the size label>",
        // "picture:<width>x<height>", "splash", "folder" (the folder
        // picture), or "message:<part of the preview's message>".
        QTest::addColumn<QString>("shows");
        QTest::addColumn<QString>("told"); // part of the message at start; empty: none

        QTest::newRow("text file of a user design")
            << QByteArrayList { "$user/Mine.svxDesign/page.html" } << "ListBox2"
            << "$user/Mine.svxDesign/page.html"
            << "text:<p>cat Cat CAT</p>\n"
            << QString();
        QTest::newRow("picture of an installed design")
            << QByteArrayList { "$installed/None.svxDesign/banner.png" } << "ListBox1"
            << "$installed/None.svxDesign/banner.png"
            << "size:Image Size: 1200 x 400" << QString();
        QTest::newRow("installed design") << QByteArrayList { "$installed/PngOnly.svxDesign" } << "ListBox1"
                                          << "$installed/PngOnly.svxDesign"
                                          << "picture:160x120" << QString();
        QTest::newRow("uninstalled design")
            << QByteArrayList { "$home/Downloads/Green.svxDesign" } << "uninstalledList"
            << "$home/Downloads/Green.svxDesign"
            << "size:Image Size: 90 x 60" << QString();
        QTest::newRow("file deep inside an uninstalled design")
            << QByteArrayList { "$home/Downloads/Green.svxDesign/pages/index.html" } << "uninstalledList"
            << "$home/Downloads/Green.svxDesign/pages/index.html"
            << "text:<h1>Green</h1>\n"
            << QString();
        // Opening a folder of designs selects no row, so the splash stays on the right.
        QTest::newRow("folder of designs") << QByteArrayList { "$home/Downloads" } << "uninstalledList"
                                           << QString() << "splash" << QString();
        QTest::newRow("the user designs folder")
            << QByteArrayList { "$user" } << "ListBox2" << QString() << "splash" << QString();
        QTest::newRow("name with a Latin-1 byte")
            << QByteArrayList { "$user/Mine.svxDesign/caf\xe9.css" } << "ListBox2"
            << "$user/Mine.svxDesign/caf" + QString(QChar::ReplacementCharacter) + ".css"
            << "message:is not valid text" << QString();
        // secret.css is named in .hidden, so the window falls back to its design, shows the folder
        // picture and reports one message.
        QTest::newRow("an item the list hides: its design is selected")
            << QByteArrayList { "$user/Mine.svxDesign/secret.css" } << "ListBox2"
            << "$user/Mine.svxDesign"
            << "folder"
            << "$user/Mine.svxDesign/secret.css” is not listed";
        // main.css is shown first and then replaced by banner.png in ListBox1. Nowhere.svxDesign
        // cannot be shown, so banner.png stays, and the missing path gives the one message.
        QTest::newRow("the last that can be shown wins") << QByteArrayList { "$user/Mine.svxDesign/main.css",
            "$installed/None.svxDesign/banner.png", "$home/Nowhere.svxDesign" }
                                                         << "ListBox1"
                                                         << "$installed/None.svxDesign/banner.png"
                                                         << "size:Image Size: 1200 x 400"
                                                         << "$home/Nowhere.svxDesign” does not exist";
    }

    void theItemIsSelectedAndShown()
    {
        QFETCH(QByteArrayList, paths);
        QFETCH(QString, list);
        QFETCH(QString, selected);
        QFETCH(QString, shows);
        QFETCH(QString, told);
        QVERIFY(m_window.open(m_dialogs, MainWindowFixture::Wait::Active, expanded(paths)));

        QVERIFY(Globals::theBox);
        QCOMPARE(Globals::theBox->objectName(), list);
        QVERIFY(Globals::theBox->isVisible());
        // The uninstalled list is visible exactly when it is the current list.
        QCOMPARE(m_window->uninstalledList->isVisible(), list == "uninstalledList");
        // What the commands act on is that row.
        const Selection selection = m_window->selection();
        QCOMPARE(selection.list.data(), Globals::theBox);
        QCOMPARE(selection.path, expandText(selected));
        // A row index of zero or more is expected exactly when the row names a selected path.
        QCOMPARE(selection.row >= 0, !selected.isEmpty());
        if (!selected.isEmpty()) {
            // The rows above it were opened down to it.
            FileLister *shownList = Globals::theBox;
            for (int row = 0; row < shownList->rowCount(); ++row) {
                const QString path = shownList->cellText(row, 1);
                // The trailing "/" makes only true parent folders count, so a sibling whose name
                // merely begins the same is not required to be expanded.
                if (selection.path.startsWith(path + "/"))
                    QVERIFY2(shownList->isExpanded(row), qPrintable(path));
            }
        }
        checkShown(shows);

        const QStringList messages = messagesAtStart();
        if (told.isEmpty()) {
            QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
        } else {
            // Several unshowable paths still give exactly one message.
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages.constFirst().contains(expandText(told)), qPrintable(messages.constFirst()));
        }
    }

    void theUninstalledListShowsTheFolderAroundTheDesign()
    {
        QVERIFY(m_window.open(m_dialogs, MainWindowFixture::Wait::Active,
            { QFile::encodeName(QDir::homePath() + "/Downloads/Green.svxDesign/pages/index.html") }));
        FileLister *list = m_window->uninstalledList;
        // The heading names Downloads, the folder holding the design rather than the design
        // itself.
        QCOMPARE(list->heading(), QString("Downloads (browse/edit)"));
        const QStringList names = MainWindowFixture::rowNames(list);
        // Green comes first, and index.html appears, showing that the design was opened down to
        // the file.
        QVERIFY2(names.value(0) == "Green.svxDesign" && names.contains("Red.svxDesign")
                && names.contains("index.html"),
            qPrintable(names.join(", ")));
        // The text of a design in no list of Sandvox's may be edited.
        QVERIFY(!m_window->EditField1->isReadOnly());
        // A current text file ending in the design's path means the view is linked for writing.
        QVERIFY(m_window->currentTextFile().endsWith("Green.svxDesign/pages/index.html"));
    }

    void nothingToShowOpensTheWindowAsUsualAndSaysWhy_data()
    {
        QTest::addColumn<QByteArrayList>("paths");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("missing") << QByteArrayList { "$home/Nowhere.svxDesign" }
                                 << QStringList { "$home/Nowhere.svxDesign” does not exist" };
        QTest::newRow("file outside any design")
            << QByteArrayList { "$home/notes.txt" } << QStringList { "$home/notes.txt” is neither a design" };
        // Both reasons must appear in one message, since exactly one is allowed.
        QTest::newRow("several, none can be shown") << QByteArrayList { "$home/notes.txt",
            "$home/Gone" } << QStringList { "$home/notes.txt” is neither", "$home/Gone” does not exist" };
    }

    void nothingToShowOpensTheWindowAsUsualAndSaysWhy()
    {
        QFETCH(QByteArrayList, paths);
        QFETCH(QStringList, told);
        // notes.txt is written so the "outside any design" rows name an existing file, not a
        // missing one.
        QVERIFY(TestFiles::write(QDir::homePath() + "/notes.txt", "not a design\n"));
        QVERIFY(m_window.open(m_dialogs, MainWindowFixture::Wait::Active, expanded(paths)));
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->uninstalledList->isVisible());
        QVERIFY(m_window->ListBox1->rowCount() > 0);
        QVERIFY(m_window->ListBox2->rowCount() > 0);
        // With nothing shown, neither list has a selected row.
        QCOMPARE(m_window->ListBox1->selectedRow(), -1);
        QCOMPARE(m_window->ListBox2->selectedRow(), -1);
        checkShown("splash");
        const QStringList messages = messagesAtStart();
        QCOMPARE(messages.size(), 1);
        for (const QString &part : told)
            QVERIFY2(messages.constFirst().contains(expandText(part)), qPrintable(messages.constFirst()));
    }

private:
    static QByteArrayList expanded(const QByteArrayList &paths)
    {
        QByteArrayList absolute;
        for (const QByteArray &path : paths)
            absolute << expand(path);
        return absolute;
    }

    // Alerts and other dialogs shown at start are left out; only message dialogs count.
    QStringList messagesAtStart() const
    {
        QStringList messages;
        for (const ScriptedDialogs::Shown &shown : m_window.shownAtStart()) {
            if (shown.kind == ScriptedDialogs::Kind::Message)
                messages << shown.message;
        }
        return messages;
    }

    void checkShown(const QString &shows)
    {
        // Each kind is recognised by its prefix, and mid drops it: 5 characters for "text:", and 8
        // for "picture:" and "message:".
        if (shows.startsWith("text:")) {
            QVERIFY(m_window->EditField1->isVisible());
            QCOMPARE(m_window->EditField1->toPlainText(), shows.mid(5));
            return;
        }
        QVERIFY(!m_window->EditField1->isVisible());
        if (shows == "splash") {
            QCOMPARE(m_window->Canvas1->picture(), Pictures::kstlsplash());
        } else if (shows == "folder") {
            QCOMPARE(m_window->Canvas1->picture(), Pictures::folderLRG());
        } else if (shows.startsWith("size:")) {
            // The picture may not be present at once, so QTRY_VERIFY retries until it appears or
            // its timeout passes.
            QTRY_VERIFY(m_window->Canvas1->picture());
            QVERIFY(m_window->Canvas1->picture() != Pictures::kstlsplash());
            QVERIFY(m_window->StaticText3->text().startsWith(shows.mid(5)));
        } else if (shows.startsWith("picture:")) {
            // "160x120" splits into "160" and "120", giving QSize(160, 120).
            const QStringList size = shows.mid(8).split('x');
            QTRY_VERIFY(m_window->Canvas1->picture());
            QCOMPARE(m_window->Canvas1->picture()->size(), QSize(size.at(0).toInt(), size.at(1).toInt()));
        } else {
            // Any other expectation must be a preview message, checked by containment.
            QVERIFY(shows.startsWith("message:"));
            QVERIFY2(m_window->Canvas1->message().contains(shows.mid(8)),
                qPrintable(m_window->Canvas1->message()));
        }
    }

    // As in the other cases, the dialogs are declared first, so they outlive the window fixture.
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
};

QTEST_MAIN(StartPathsTest)
#include "tst_startpaths.moc"
