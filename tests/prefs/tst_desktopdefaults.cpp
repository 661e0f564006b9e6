#include "ScriptedDialogs.h"
#include "StandInApps.h"
#include "TestFiles.h"
#include "app/App.h"
#include "app/Globals.h"
#include "platform/DesktopApps.h"
#include "prefs/EditorApps.h"
#include "prefs/EditorChoices.h"
#include "prefs/prefsWindow.h"
#include "prefs/rules/PrefsDictionary.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(EditorKind)
Q_DECLARE_METATYPE(std::optional<EditorKind>)

namespace {

// A file of each kind, as Edit Text, Edit Image and a double click see it.
QString fileOfKind(EditorKind kind)
{
    switch (kind) {
    case EditorKind::Image:
        return "picture.png";
    case EditorKind::Text:
        return "notes.txt";
    case EditorKind::Css:
        return "main.css";
    case EditorKind::Plist:
        return "Info.plist";
    case EditorKind::Html:
        return "index.html";
    case EditorKind::Java:
        break;
    }
    return "script.js";
}

QColor centreOf(const QLabel *icon)
{
    return icon->pixmap().toImage().pixelColor(16, 16);
}

} // namespace

// The desktop's default applications as start-up finds them and the
// preferences window names them, with stand-in entries installed in the
// test's own folders before GIO first looks. The machine's own applications
// are never seen (tests/isolated.sh); each stand-in has an icon file of its
// own colour, so a row shows whose icon it is.
class DesktopDefaultsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_icons.isValid());
        m_viewer = StandInApps::installDefault(
            "kestrelbox-viewer", { "image/png", "image/jpeg" }, "/bin/true %f", icon("viewer", Qt::red));
        m_writer = StandInApps::installDefault(
            "kestrelbox-writer", { "text/plain" }, "/bin/true %f", icon("writer", Qt::green));
        // What the desktop opens web pages, style sheets, scripts and property
        // lists with. The program opens them in the default text editor unless
        // an editor of their own is chosen, so no row may name this one.
        m_browser = StandInApps::installDefault("kestrelbox-browser",
            { "text/html", "text/css", "application/javascript", "text/javascript", "application/x-plist" },
            "/bin/true %u", icon("browser", Qt::blue));
        m_chosen = m_icons.filePath("chosen.desktop");
        QVERIFY(TestFiles::write(m_chosen,
            "[Desktop Entry]\nType=Application\nName=Chosen Editor\nExec=/bin/true %f\nIcon="
                + icon("chosen", Qt::yellow).toUtf8() + "\n"));
        for (const QString &entry : { m_viewer, m_writer, m_browser })
            QVERIFY(QFileInfo(entry).isFile());
        setDialogs(&m_dialogs);
    }

    void cleanupTestCase() { setDialogs(nullptr); }

    void init()
    {
        m_dialogs.clear();
        prefsDict() = PrefsDictionary();
        for (const EditorRow &row : editorRows())
            editorGlobal(row.kind).clear();
    }

    void standInsAreTheDefaults()
    {
        QCOMPARE(DesktopApps::defaultApplicationFor("image/png"), m_viewer);
        QCOMPARE(DesktopApps::defaultApplicationFor("image/jpeg"), m_viewer);
        QCOMPARE(DesktopApps::defaultApplicationFor("text/plain"), m_writer);
        QCOMPARE(DesktopApps::defaultApplicationFor("text/html"), m_browser);
        QCOMPARE(DesktopApps::defaultApplicationFor("application/x-kestrelbox-nothing"), QString());
        QVERIFY(DesktopApps::isApplication(m_writer));
        QCOMPARE(DesktopApps::displayName(m_writer), QString("Stand-in kestrelbox-writer"));
    }

    void startUpTakesThemQuietly()
    {
        getApps();
        QCOMPARE(Globals::gImageEditor, m_viewer);
        QCOMPARE(Globals::gTextEditor, m_writer);
        QCOMPARE(Globals::gCssEditor, QString());
        QVERIFY(m_dialogs.shown().isEmpty());
    }

    // The program takes them once its window is on screen (the window does
    // not wait for the desktop's application database), replacing what an
    // earlier start left; an editor chosen before then is kept.
    void openingTheWindowTakesThemOnceShown()
    {
        Globals::gImageEditor = m_chosen;
        App app;
        app.Event_Open();
        QCOMPARE(Globals::gImageEditor, QString());
        QCOMPARE(Globals::gTextEditor, QString());
        Globals::gTextEditor = m_chosen;
        QVERIFY(QTest::qWaitForWindowExposed(app.mainWindow()));
        QTRY_COMPARE(Globals::gImageEditor, m_viewer);
        QCOMPARE(Globals::gTextEditor, m_chosen);
        // No editor is missing: nothing is said of them.
        QCOMPARE(m_dialogs.messages(), QStringList());
    }

    // stored: the kind whose editor the preferences name (the chosen one).
    void rowsNameWhatOpensEachKind_data()
    {
        QTest::addColumn<EditorKind>("kind");
        QTest::addColumn<std::optional<EditorKind>>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("colour");
        const QString viewer("Stand-in kestrelbox-viewer");
        const QString writer("Stand-in kestrelbox-writer");
        const QString chosen("Chosen Editor");
        for (const EditorRow &row : editorRows()) {
            const bool image = row.kind == EditorKind::Image;
            QTest::addRow("%s, desktop default", row.label)
                << row.kind << std::optional<EditorKind>() << (image ? viewer : writer)
                << QColor(image ? Qt::red : Qt::green);
            QTest::addRow("%s, chosen", row.label)
                << row.kind << std::optional<EditorKind>(row.kind) << chosen << QColor(Qt::yellow);
            if (row.kind != EditorKind::Image && row.kind != EditorKind::Text)
                QTest::addRow("%s, default text editor chosen", row.label)
                    << row.kind << std::optional<EditorKind>(EditorKind::Text) << chosen
                    << QColor(Qt::yellow);
        }
        QTest::newRow("Image Editor, default text editor chosen")
            << EditorKind::Image << std::optional<EditorKind>(EditorKind::Text) << viewer << QColor(Qt::red);
        QTest::newRow("Default Text Editor, CSS editor chosen")
            << EditorKind::Text << std::optional<EditorKind>(EditorKind::Css) << writer << QColor(Qt::green);
    }

    void rowsNameWhatOpensEachKind()
    {
        QFETCH(EditorKind, kind);
        QFETCH(std::optional<EditorKind>, stored);
        QFETCH(QString, name);
        QFETCH(QColor, colour);
        if (stored)
            prefsDict().setText(editorRow(*stored).key, m_chosen);
        getApps();
        QVERIFY(m_dialogs.shown().isEmpty());

        prefsWindow window;
        const prefsWindow::Row &row = window.row(kind);
        QCOMPARE(row.name->text(), name);
        QCOMPARE(row.icon->pixmap().size(), QSize(32, 32));
        QCOMPARE(centreOf(row.icon), colour);
        // The very application Edit Text, Edit Image and a double click use.
        QCOMPARE(row.icon->toolTip(), chooseEditor(fileOfKind(kind), kind == EditorKind::Image).editor);
    }

    // Runs last: the stand-ins are uninstalled for good, so the desktop has no
    // default for pictures or text; the browser is still there.
    void withoutDesktopDefaultsRowsAskForAChoice_data()
    {
        QTest::addColumn<EditorKind>("kind");
        QTest::addColumn<bool>("chosen");
        for (const EditorRow &row : editorRows()) {
            QTest::addRow("%s, none", row.label) << row.kind << false;
            QTest::addRow("%s, chosen", row.label) << row.kind << true;
        }
    }

    void withoutDesktopDefaultsRowsAskForAChoice()
    {
        QFETCH(EditorKind, kind);
        QFETCH(bool, chosen);
        for (const QString &entry : { m_viewer, m_writer })
            QVERIFY(!QFile::exists(entry) || QFile::remove(entry));
        if (chosen)
            prefsDict().setText(editorRow(kind).key, m_chosen);
        getApps();
        QVERIFY(m_dialogs.shown().isEmpty());

        prefsWindow window;
        const prefsWindow::Row &row = window.row(kind);
        if (chosen) {
            QCOMPARE(row.name->text(), QString("Chosen Editor"));
            QCOMPARE(centreOf(row.icon), QColor(Qt::yellow));
        } else {
            QCOMPARE(row.name->text(), QString("None — choose one"));
            QVERIFY(row.icon->pixmap().isNull());
            QCOMPARE(chooseEditor(fileOfKind(kind), kind == EditorKind::Image).editor, QString());
        }
        // The rows of the other kinds have nothing to name either, except the
        // kinds of text file that follow a chosen default text editor.
        for (const EditorRow &other : editorRows()) {
            const bool follows = chosen && kind == EditorKind::Text && other.kind != EditorKind::Image;
            if (other.kind != kind)
                QCOMPARE(window.row(other.kind).name->text(),
                    follows ? QString("Chosen Editor") : QString("None — choose one"));
        }
    }

private:
    // An icon file of one colour, for a stand-in's Icon= line.
    QString icon(const QString &name, Qt::GlobalColor colour)
    {
        QImage picture(48, 48, QImage::Format_ARGB32);
        picture.fill(colour);
        const QString path = m_icons.filePath(name + ".png");
        return picture.save(path) ? path : QString();
    }

    QTemporaryDir m_icons;
    QString m_viewer;
    QString m_writer;
    QString m_browser;
    QString m_chosen;
    ScriptedDialogs m_dialogs;
};

QTEST_MAIN(DesktopDefaultsTest)
#include "tst_desktopdefaults.moc"
