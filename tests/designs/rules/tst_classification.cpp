#include "designs/rules/Classification.h"
#include "designs/rules/ToolbarStates.h"

#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using Classification::ItemKind;

char *toString(const ToolbarStates &states)
{
    return qstrdup(qPrintable(states.toString()));
}

namespace {

QByteArray pictureBytes(const char *format)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Applies a row of cells to a starting state: E enabled, D disabled,
// U unchanged (taken from the start).
ToolbarStates expectedStates(const QString &cells, const ToolbarStates &start)
{
    ToolbarStates states = start;
    for (int i = 0; i < toolbarItemCount; ++i) {
        const auto item = static_cast<ToolbarItem>(i);
        if (cells.at(i) == QLatin1Char('E'))
            states.setEnabled(item, true);
        else if (cells.at(i) == QLatin1Char('D'))
            states.setEnabled(item, false);
    }
    return states;
}

} // namespace

// The selected row's type word and kind come from the real item on disk; the
// toolbar tables are checked from both an all-enabled and an all-disabled
// start, so that every cell that must stay unchanged is seen to stay.
class ClassificationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestFiles::makeDesign(m_dir.path(), QStringLiteral("Plain.svxDesign"));
        const QString thumbed = TestFiles::makeDesign(m_dir.path(), QStringLiteral("Thumbed.svxDesign"));
        QVERIFY(TestFiles::write(thumbed + "/thumbnail.png", pictureBytes("PNG")));
        QVERIFY(QDir(m_dir.path()).mkpath("images"));
        QVERIFY(QDir(m_dir.path()).mkpath("scripts.js"));
        QVERIFY(QDir(m_dir.path()).mkpath("pictures.png"));
        QVERIFY(TestFiles::write(file("info.plist"), "<plist version=\"1.0\"><dict/></plist>\n"));
        QVERIFY(TestFiles::write(file("logo.PNG"), pictureBytes("PNG")));
        QVERIFY(TestFiles::write(file("logo.css"), pictureBytes("PNG")));
        QVERIFY(TestFiles::write(file("photo.jpeg"), pictureBytes("JPEG")));
        QVERIFY(TestFiles::write(file("picture.dat"), pictureBytes("BMP")));
        QVERIFY(TestFiles::write(file("picture.svxDesign"), pictureBytes("PNG")));
        QVERIFY(TestFiles::write(file("logo.png"), "this is not a picture\n"));
        QVERIFY(TestFiles::write(file("main.CSS"), "body { color: #333; }\n"));
        QVERIFY(TestFiles::write(file("index.html"), "<html></html>\n"));
        QVERIFY(TestFiles::write(file("page.htm"), "<html></html>\n"));
        QVERIFY(TestFiles::write(file("menu.js"), "var x = 1;\n"));
        QVERIFY(TestFiles::write(file("notes.txt"), "notes\n"));
        QVERIFY(TestFiles::write(file("x.svxDesign"), "a plain file named like a design\n"));
        QVERIFY(TestFiles::write(file("empty.css"), ""));
    }

    void getType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        QTest::newRow("design folder") << "Plain.svxDesign"
                                       << "theme";
        QTest::newRow("plain file named like a design") << "x.svxDesign"
                                                        << "theme";
        QTest::newRow("picture named like a design") << "picture.svxDesign"
                                                     << "theme";
        QTest::newRow("info.plist") << "info.plist"
                                    << "plist";
        QTest::newRow("picture with capital suffix") << "logo.PNG"
                                                     << "image";
        QTest::newRow("picture named .css") << "logo.css"
                                            << "image";
        QTest::newRow("jpeg") << "photo.jpeg"
                              << "image";
        QTest::newRow("picture with unknown suffix") << "picture.dat"
                                                     << "image";
        QTest::newRow("text named .png") << "logo.png"
                                         << "";
        QTest::newRow("style sheet in capitals") << "main.CSS"
                                                 << "css";
        QTest::newRow("empty style sheet") << "empty.css"
                                           << "css";
        QTest::newRow("html") << "index.html"
                              << "html";
        QTest::newRow("htm does not count") << "page.htm"
                                            << "";
        QTest::newRow("javascript") << "menu.js"
                                    << "java";
        QTest::newRow("other file") << "notes.txt"
                                    << "";
        QTest::newRow("folder named .js") << "scripts.js"
                                          << "java";
        QTest::newRow("folder named .png") << "pictures.png"
                                           << "folder";
        QTest::newRow("plain folder") << "images"
                                      << "folder";
        QTest::newRow("missing item") << "gone.css"
                                      << "";
        QTest::newRow("missing design") << "Gone.svxDesign"
                                        << "";
    }

    void getType()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(Classification::getType(file(name)), expected);
    }

    void getTypeWithoutPath()
    {
        QCOMPARE(Classification::getType(QString()), QString());
        QCOMPARE(Classification::getType(file("images") + "/"), QStringLiteral("folder"));
    }

    void classifyRow_data()
    {
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QString>("rowText");
        QTest::addColumn<QString>("name");
        QTest::addColumn<ItemKind>("expected");

        QTest::newRow("design folder") << true << "Plain.svxDesign"
                                       << "Plain.svxDesign" << ItemKind::DesignFolder;
        QTest::newRow("design name in capitals") << true << "Plain.SVXDESIGN"
                                                 << "Plain.svxDesign" << ItemKind::DesignFolder;
        QTest::newRow("row text decides, not the path") << true << "Plain"
                                                        << "Plain.svxDesign" << ItemKind::OtherFolder;
        QTest::newRow("plain folder") << true << "images"
                                      << "images" << ItemKind::OtherFolder;
        QTest::newRow("picture") << true << "logo.PNG"
                                 << "logo.PNG" << ItemKind::PictureFile;
        QTest::newRow("picture named .css") << true << "logo.css"
                                            << "logo.css" << ItemKind::PictureFile;
        QTest::newRow("picture with a design name") << true << "picture.svxDesign"
                                                    << "picture.svxDesign" << ItemKind::OtherFile;
        QTest::newRow("text named .png") << true << "logo.png"
                                         << "logo.png" << ItemKind::OtherFile;
        QTest::newRow("style sheet") << true << "main.CSS"
                                     << "main.CSS" << ItemKind::OtherFile;
        QTest::newRow("plain file with a design name") << true << "x.svxDesign"
                                                       << "x.svxDesign" << ItemKind::OtherFile;
        QTest::newRow("missing") << true << "gone.css"
                                 << "gone.css" << ItemKind::Missing;
        QTest::newRow("missing design") << true << "Gone.svxDesign"
                                        << "Gone.svxDesign" << ItemKind::Missing;
        QTest::newRow("no path") << true << ""
                                 << "" << ItemKind::Missing;
        QTest::newRow("no row") << false << "Plain.svxDesign"
                                << "Plain.svxDesign" << ItemKind::NoRow;
    }

    void classifyRow()
    {
        QFETCH(bool, hasRow);
        QFETCH(QString, rowText);
        QFETCH(QString, name);
        QFETCH(ItemKind, expected);
        const QString path = name.isEmpty() ? QString() : file(name);
        QCOMPARE(Classification::classifyRow(hasRow, rowText, path), expected);
    }

    void initialStates()
    {
        const ToolbarStates states;
        for (int i = 0; i < toolbarItemCount; ++i)
            QVERIFY(!states.isEnabled(static_cast<ToolbarItem>(i)));
        QCOMPARE(states, ToolbarStates::allDisabled());
        QVERIFY(states != ToolbarStates::allEnabled());
    }

    void buttonRoutines_data()
    {
        QTest::addColumn<ToolbarStates>("start");
        QTest::addColumn<int>("routine");
        QTest::addColumn<QString>("cells");
        addFromBothStarts("DoTextButtons", [](QTestData &row) { row << 0 << "UUUUEDD"; });
        addFromBothStarts("DoImageButtons", [](QTestData &row) { row << 1 << "UUUUDEE"; });
        addFromBothStarts("DoOtherButtons", [](QTestData &row) { row << 2 << "UUUUDDD"; });
    }

    void buttonRoutines()
    {
        QFETCH(ToolbarStates, start);
        QFETCH(int, routine);
        QFETCH(QString, cells);
        ToolbarStates states = start;
        if (routine == 0)
            states.DoTextButtons();
        else if (routine == 1)
            states.DoImageButtons();
        else
            states.DoOtherButtons();
        QCOMPARE(states, expectedStates(cells, start));
    }

    void afterFocus_data()
    {
        QTest::addColumn<ToolbarStates>("start");
        QTest::addColumn<DesignList>("list");
        QTest::addColumn<QString>("cells");
        addFromBothStarts("installed", [](QTestData &row) { row << DesignList::Installed << "UDDDDDD"; });
        addFromBothStarts("user", [](QTestData &row) { row << DesignList::User << "UUUUUUU"; });
        addFromBothStarts("uninstalled", [](QTestData &row) { row << DesignList::Uninstalled << "UUUUUUU"; });
    }

    void afterFocus()
    {
        QFETCH(ToolbarStates, start);
        QFETCH(DesignList, list);
        QFETCH(QString, cells);
        QCOMPARE(::afterFocus(list, start), expectedStates(cells, start));
    }

    // Rows name a fixture item (or none for no row); the cells are Duplicate,
    // Reveal, Rename, Delete, EditText, EditImage, Replace.
    void afterSelection_data()
    {
        QTest::addColumn<ToolbarStates>("start");
        QTest::addColumn<DesignList>("list");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cells");

        const struct {
            const char *tag;
            DesignList list;
            const char *name; // nullptr: no row
            const char *cells;
        } rows[] = {
            { "installed: design folder", DesignList::Installed, "Plain.svxDesign", "EUUUUUU" },
            { "installed: plain file with a design name", DesignList::Installed, "x.svxDesign", "UUUUUUU" },
            { "installed: missing design", DesignList::Installed, "Gone.svxDesign", "UUUUUUU" },
            { "installed: plain folder", DesignList::Installed, "images", "DUUUUUU" },
            { "installed: picture", DesignList::Installed, "logo.PNG", "DUUUUUU" },
            { "installed: style sheet", DesignList::Installed, "main.CSS", "DUUUUUU" },
            { "installed: missing item", DesignList::Installed, "gone.css", "DUUUUUU" },
            { "installed: no row", DesignList::Installed, nullptr, "DUUUUUU" },

            { "user: design folder", DesignList::User, "Plain.svxDesign", "EEEEDDD" },
            { "user: design folder with thumbnail", DesignList::User, "Thumbed.svxDesign", "EEEEDDD" },
            // A plain folder has nothing to edit or replace.
            { "user: plain folder", DesignList::User, "images", "DEEEDDD" },
            { "user: picture", DesignList::User, "logo.PNG", "DEEEDEE" },
            { "user: picture named .css", DesignList::User, "logo.css", "DEEEDEE" },
            { "user: style sheet", DesignList::User, "main.CSS", "DEEEEDD" },
            { "user: text named .png", DesignList::User, "logo.png", "DEEEEDD" },
            { "user: plain file with a design name", DesignList::User, "x.svxDesign", "EEEEEDD" },
            { "user: picture with a design name", DesignList::User, "picture.svxDesign", "EEEEEDD" },
            { "user: missing design", DesignList::User, "Gone.svxDesign", "EEEEDDD" },
            { "user: missing item", DesignList::User, "gone.css", "DEEEEUU" },
            { "user: no row", DesignList::User, nullptr, "DDDDUUU" },

            { "uninstalled: design with thumbnail.png", DesignList::Uninstalled, "Thumbed.svxDesign",
                "EEEEDDD" },
            { "uninstalled: design without thumbnail.png", DesignList::Uninstalled, "Plain.svxDesign",
                "EEEEUUU" },
            { "uninstalled: plain folder", DesignList::Uninstalled, "images", "EEEEDDD" },
            { "uninstalled: picture", DesignList::Uninstalled, "logo.PNG", "EEEEDEE" },
            { "uninstalled: style sheet", DesignList::Uninstalled, "main.CSS", "EEEEEDD" },
            { "uninstalled: plain file with a design name", DesignList::Uninstalled, "x.svxDesign",
                "EEEEEDD" },
            { "uninstalled: missing item", DesignList::Uninstalled, "gone.css", "EEEEUUU" },
            { "uninstalled: missing design", DesignList::Uninstalled, "Gone.svxDesign", "EEEEUUU" },
            { "uninstalled: no row", DesignList::Uninstalled, nullptr, "DDDDUUU" },
        };
        for (const auto &row : rows) {
            addFromBothStarts(row.tag, [&](QTestData &data) {
                data << row.list << (row.name ? QString::fromUtf8(row.name) : QString()) << row.cells;
            });
        }
    }

    void afterSelection()
    {
        QFETCH(ToolbarStates, start);
        QFETCH(DesignList, list);
        QFETCH(QString, name);
        QFETCH(QString, cells);
        const bool hasRow = !name.isNull();
        const QString path = hasRow ? file(name) : QString();
        const ItemKind kind = Classification::classifyRow(hasRow, name, path);
        const bool hasThumbnail = hasRow && QFileInfo::exists(path + "/thumbnail.png");
        QCOMPARE(::afterSelection(list, kind, name, hasThumbnail, start), expectedStates(cells, start));
    }

    // Working in the user list, then clicking into the installed list: only
    // Duplicate stays with the installed list, following its selection.
    void focusMovesToInstalledList()
    {
        ToolbarStates states;
        states = ::afterSelection(DesignList::User, ItemKind::PictureFile, "logo.PNG", false, states);
        QCOMPARE(states, expectedStates("DEEEDEE", ToolbarStates()));
        states = ::afterFocus(DesignList::Installed, states);
        QCOMPARE(states, ToolbarStates());
        states = ::afterSelection(
            DesignList::Installed, ItemKind::DesignFolder, "Plain.svxDesign", false, states);
        QCOMPARE(states, expectedStates("EDDDDDD", ToolbarStates()));
        states = ::afterSelection(DesignList::Installed, ItemKind::OtherFile, "main.css", false, states);
        QCOMPARE(states, ToolbarStates());
    }

    void menuAvailability_data()
    {
        QTest::addColumn<QString>("name"); // null: no current list or no row
        QTest::addColumn<bool>("textViewVisible");
        QTest::addColumn<Classification::MenuStates>("expected");

        using M = Classification::MenuStates;
        QTest::newRow("no list focused") << QString() << false << M { false, false, false, false };
        QTest::newRow("no list, text view shown") << QString() << true << M { false, false, true, true };
        QTest::newRow("design folder") << "Plain.svxDesign" << false << M { true, true, false, false };
        QTest::newRow("plain file with a design name")
            << "x.svxDesign" << false << M { true, true, false, false };
        QTest::newRow("style sheet shown") << "main.CSS" << true << M { false, true, true, true };
        QTest::newRow("plain folder") << "images" << false << M { false, true, false, false };
        QTest::newRow("missing design") << "Gone.svxDesign" << false << M { false, true, false, false };
    }

    void menuAvailability()
    {
        QFETCH(QString, name);
        QFETCH(bool, textViewVisible);
        QFETCH(Classification::MenuStates, expected);
        const bool hasRow = !name.isNull();
        const QString type = Classification::getType(hasRow ? file(name) : QString());
        const Classification::MenuStates states
            = Classification::menuAvailability(type, hasRow, textViewVisible);
        QCOMPARE(states.saveAs, expected.saveAs);
        QCOMPARE(states.saveItemAs, expected.saveItemAs);
        QCOMPARE(states.find, expected.find);
        QCOMPARE(states.selectAll, expected.selectAll);
    }

private:
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Adds the row twice, starting from every item enabled and from every item
    // disabled; "start" is the first column, fill() supplies the others.
    template<typename Fill> static void addFromBothStarts(const char *tag, Fill fill)
    {
        QTestData &enabled = QTest::addRow("%s, from all enabled", tag) << ToolbarStates::allEnabled();
        fill(enabled);
        QTestData &disabled = QTest::addRow("%s, from all disabled", tag) << ToolbarStates::allDisabled();
        fill(disabled);
    }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(ClassificationTest)
#include "tst_classification.moc"
