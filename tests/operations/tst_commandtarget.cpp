#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "StandInApps.h"
#include "TestFiles.h"
#include "app/Globals.h"
#include "designs/FileLister.h"
#include "mainwindow/PreviewCanvas.h"
#include "mainwindow/Toolbar1.h"
#include "operations/DesignOperations.h"
#include "platform/Paths.h"
#include "platform/Pictures.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using Kind = ScriptedDialogs::Kind;

namespace {

// "café.css" with é as the Latin-1 byte E9, which is no valid UTF-8, beside
// "caf�.css" whose name is the UTF-8 replacement character itself: both rows
// read "caf�.css".
const QByteArray latinName = "caf\xe9.css";
const QByteArray replacementName = "caf\xef\xbf\xbd.css";

bool writeRaw(const QByteArray &folder, const QByteArray &name, const QByteArray &bytes)
{
    const int fd = ::open((folder + "/" + name).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

QByteArray readRaw(const QByteArray &path)
{
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

} // namespace

// Every command acts on the row the user sees selected when giving it: never
// on a list covered by another, never on a namesake of the row's item, never
// on a file's old bytes while the view holds other text; and the preview
// never brings back what is gone.
class CommandTargetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dialogs.clear();
        prefsDict() = PrefsDictionary();
        prefsDict().setAllowEdit(true);
        QDir(Paths::applicationsFolder()).removeRecursively();
        QDir(Paths::userDesignsFolder()).removeRecursively();
        QDir(QDir::homePath() + "/Downloads").removeRecursively();
        QDir(QDir::homePath() + "/saved").removeRecursively();
        QDir(QDir::homePath() + "/.local/share/Trash").removeRecursively();
        Globals::gCssEditor.clear();
        Globals::gTextEditor.clear();

        const QString installed = MainWindowFixture::installedDesigns();
        const QString shipped = TestFiles::makeDesign(installed, "Shipped.svxDesign");
        QVERIFY(TestFiles::write(shipped + "/main.css", "a { top: 0 }\n"));
        QVERIFY(TestFiles::writePicture(shipped + "/logo.png", { 100, 50 }, "PNG", Qt::darkCyan));

        m_mine = TestFiles::makeDesign(Paths::userDesignsFolder(), "Mine.svxDesign");
        QVERIFY(TestFiles::write(m_mine + "/style.css", "a {}\n"));
        QVERIFY(TestFiles::write(m_mine + "/main.css", "body {}\n"));
        QVERIFY(TestFiles::writePicture(m_mine + "/banner.png", { 1200, 400 }, "PNG", Qt::darkCyan));
        QVERIFY(QFile::link("main.css", m_mine + "/linked.css"));
        QVERIFY(TestFiles::write(QDir::homePath() + "/secret.css", "secret {}\n"));
        QVERIFY(QFile::link(QDir::homePath() + "/secret.css", m_mine + "/outside.css"));
        QVERIFY(QFile::link("gone.css", m_mine + "/dangling.css"));
        // Names that are not valid text live in a design of their own: a copy
        // of Mine need not be able to carry them.
        m_odd = TestFiles::makeDesign(Paths::userDesignsFolder(), "Odd.svxDesign");
        QVERIFY(writeRaw(QFile::encodeName(m_odd), latinName, "latin\n"));
        QVERIFY(writeRaw(QFile::encodeName(m_odd), replacementName, "valid\n"));

        m_downloads = QDir::homePath() + "/Downloads";
        const QString loose = TestFiles::makeDesign(m_downloads, "Loose.svxDesign");
        QVERIFY(writeRaw(QFile::encodeName(loose), latinName, "latin\n"));
        QVERIFY(QFile::link("Self.svxDesign", m_downloads + "/Self.svxDesign"));
        QVERIFY(QDir().mkpath(QDir::homePath() + "/saved"));

        QVERIFY(m_window.open(m_dialogs));
    }

    void cleanup()
    {
        m_window.close();
        Globals::gCssEditor.clear();
        Globals::gTextEditor.clear();
    }

    // While the uninstalled list is shown, the two lists under it take no
    // focus, and no command acts on what they still hold selected.
    void coveredListsTakeNoFocusAndNoCommand()
    {
        Window1 *w = m_window.window();
        QVERIFY(MainWindowFixture::select(w->ListBox2, "Mine.svxDesign/style.css"));
        QVERIFY(m_window.openUninstalled(m_downloads));
        QVERIFY(w->ListBox1->isHidden());
        QVERIFY(w->ListBox2->isHidden());
        for (int press = 0; press < 12; ++press) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != w->ListBox1);
            QVERIFY(QApplication::focusWidget() != w->ListBox2);
        }
        QVERIFY(Globals::theBox != w->ListBox1 && Globals::theBox != w->ListBox2);

        // Even a stale current list is not acted on while it is covered.
        Globals::theBox = w->ListBox2;
        m_dialogs.forgetShown();
        m_dialogs.answerAlert(AlertButton::Action);
        m_dialogs.answerPath(QDir::homePath() + "/saved/copy.css");
        for (const char *command : { "Delete", "Duplicate", "Rename", "EditText" })
            w->Toolbar11_Action(QString::fromLatin1(command));
        w->_FileSaveItemAs_Action();
        w->_FileSaveAs_Action();
        QVERIFY(m_window.waitForCopies());
        QVERIFY(m_dialogs.shown().isEmpty());
        QCOMPARE(TestFiles::read(m_mine + "/style.css"), QByteArray("a {}\n"));
        QVERIFY(QDir(QDir::homePath() + "/saved").isEmpty());
        QVERIFY(!QFileInfo::exists(Paths::userDesignsFolder() + "/Mine copy.svxDesign"));
    }

    // A row whose name is not valid text is refused with the reason by every
    // command, and its namesake with a valid name is left alone.
    void aRowWhoseNameCannotBeReachedIsNeverActedOn_data()
    {
        QTest::addColumn<QString>("command");
        for (const char *command : { "Delete", "Rename", "EditText", "Reveal", "SaveItemAs", "SaveAs" })
            QTest::newRow(command) << QString::fromLatin1(command);
    }

    void aRowWhoseNameCannotBeReachedIsNeverActedOn()
    {
        QFETCH(QString, command);
        Window1 *w = m_window.window();
        FileLister *list = w->ListBox2;
        QVERIFY(MainWindowFixture::select(list, "Odd.svxDesign/Info.plist"));
        int unreachable = -1;
        int namesakes = 0;
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->cellText(row, 0) != QString::fromUtf8(replacementName))
                continue;
            ++namesakes;
            list->setSelectedRow(row);
            if (!list->selectedRowProblem().isEmpty())
                unreachable = row;
        }
        QCOMPARE(namesakes, 2);
        QVERIFY(unreachable >= 0);
        list->setSelectedRow(unreachable);
        const QString problem = list->selectedRowProblem();
        Globals::gCssEditor = "/bin/true";
        m_dialogs.forgetShown();
        m_dialogs.answerAlert(AlertButton::Action);
        m_dialogs.answerText("renamed");
        m_dialogs.answerPath(QDir::homePath() + "/saved/copy.css");
        if (command == "SaveItemAs")
            w->_FileSaveItemAs_Action();
        else if (command == "SaveAs")
            w->_FileSaveAs_Action();
        else
            w->Toolbar11_Action(command);
        QVERIFY(m_window.waitForCopies());

        QCOMPARE(m_dialogs.messages(), QStringList({ problem }));
        QCOMPARE(m_dialogs.shown().size(), 1);
        const QByteArray folder = QFile::encodeName(m_odd) + "/";
        QCOMPARE(readRaw(folder + latinName), QByteArray("latin\n"));
        QCOMPARE(readRaw(folder + replacementName), QByteArray("valid\n"));
        QVERIFY(QDir(QDir::homePath() + "/saved").isEmpty());
    }

    // Closing the uninstalled list to a list without a selected row leaves
    // no command enabled that needs a row.
    void closingDesignsToAListWithoutARow()
    {
        Window1 *w = m_window.window();
        w->ListBox1->setFocus();
        QCOMPARE(Globals::theBox, w->ListBox1);
        QVERIFY(m_window.openUninstalled(m_downloads));
        QVERIFY(MainWindowFixture::select(w->uninstalledList, "Loose.svxDesign"));
        QVERIFY(w->toolbarStates().isEnabled(ToolbarItem::Delete));
        w->Toolbar11_Action("Designs");
        QVERIFY(w->uninstalledList->isHidden());
        QVERIFY(!w->ListBox1->isHidden());
        QCOMPARE(Globals::theBox, w->ListBox1);
        QCOMPARE(w->toolbarStates(), ToolbarStates::allDisabled());
        QCOMPARE(w->Canvas1->picture(), Pictures::kstlsplash());
    }

    // Replace, Delete and Rename refuse on the installed list by themselves,
    // whatever the toolbar says.
    void installedDesignsAreNeverChanged()
    {
        Window1 *w = m_window.window();
        const QString shipped
            = Paths::applicationsFolder() + "/Sandvox.app/Contents/Designs/Shipped.svxDesign";
        const QByteArray logo = TestFiles::read(shipped + "/logo.png");
        QVERIFY(
            TestFiles::writePicture(QDir::homePath() + "/saved/new.png", { 100, 50 }, "PNG", Qt::darkCyan));
        QVERIFY(MainWindowFixture::select(w->ListBox1, "Shipped.svxDesign/logo.png"));
        w->setToolbarStates(ToolbarStates::allEnabled());
        m_dialogs.forgetShown();
        m_dialogs.answerPath(QDir::homePath() + "/saved/new.png");
        m_dialogs.answerAlert(AlertButton::Action);
        m_dialogs.answerText("other");
        for (const char *command : { "Replace", "Delete", "Rename" })
            w->Toolbar11_Action(QString::fromLatin1(command));
        QVERIFY(m_dialogs.shown().isEmpty());
        QCOMPARE(TestFiles::read(shipped + "/logo.png"), logo);
        QCOMPARE(QDir(shipped).entryList(QDir::Files, QDir::Name),
            QStringList({ "Info.plist", "logo.png", "main.css" }));
    }

    // The user kept another program's version of the shown file, so the view
    // holds the only copy of the edits: Save Item As saves them, byte exact.
    void saveItemAsSavesTheTextTheUserSees()
    {
        Window1 *w = m_window.window();
        keepEditsAfterAnotherProgramsChange();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(w->textEdited());

        // The name chosen gets the item's extension.
        const QString saved = QDir::homePath() + "/saved/saved.css";
        m_dialogs.answerPath(QDir::homePath() + "/saved/saved");
        w->_FileSaveItemAs_Action();
        QVERIFY(m_window.waitForCopies());
        QCOMPARE(TestFiles::read(saved), QByteArray("mine a {}\n"));
        QCOMPARE(TestFiles::read(m_mine + "/style.css"), QByteArray("theirs {}\n"));
        QVERIFY(m_dialogs.unanswered().isEmpty());
    }

    // A copy of the design holding the shown file with edits that cannot be
    // written asks first, as closing does; Cancel copies nothing.
    void copyingTheDesignOfPendingEditsAsksFirst_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Cancel") << true;
        QTest::newRow("Discard Changes") << false;
    }

    void copyingTheDesignOfPendingEditsAsksFirst()
    {
        QFETCH(bool, cancel);
        Window1 *w = m_window.window();
        keepEditsAfterAnotherProgramsChange();
        if (QTest::currentTestFailed())
            return;

        Selection design = w->selection();
        design.row = MainWindowFixture::rowOf(w->ListBox2, "Mine.svxDesign");
        design.rowText = "Mine.svxDesign";
        design.path = m_mine;
        m_dialogs.forgetShown();
        m_dialogs.answerAlert(cancel ? AlertButton::Cancel : AlertButton::Alternate);
        w->operations()->Duplicate(design);
        QVERIFY(m_window.waitForCopies());

        QCOMPARE(m_dialogs.shownOfKind(Kind::Alert).size(), 1);
        QCOMPARE(QFileInfo::exists(Paths::userDesignsFolder() + "/Mine copy.svxDesign"), !cancel);
        QCOMPARE(w->textEdited(), cancel);
    }

    // Edit Text hands the editor the file with the edits on it; when they
    // cannot be written it says so and opens nothing.
    void editTextWritesPendingEditsFirst_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("edits written") << true;
        QTest::newRow("edits kept pending") << false;
    }

    void editTextWritesPendingEditsFirst()
    {
        QFETCH(bool, writable);
        Window1 *w = m_window.window();
        const QString record = QDir::homePath() + "/saved/opened";
        const QString editor = StandInApps::installEditor(
            QDir::homePath() + "/editor.sh", record, StandInApps::Records::Contents);
        QVERIFY(!editor.isEmpty());
        Globals::gCssEditor = editor;
        QVERIFY(MainWindowFixture::select(w->ListBox2, "Mine.svxDesign/style.css"));
        if (!writable)
            QVERIFY(TestFiles::write(m_mine + "/style.css", "theirs {}\n"));
        m_window.type("mine ");
        if (!writable)
            m_dialogs.answerAlert(AlertButton::Alternate); // Keep Other Version
        w->Toolbar11_Action("EditText");
        if (writable) {
            QTRY_VERIFY(QFileInfo::exists(record));
            QCOMPARE(TestFiles::read(record), QByteArray("mine a {}\n"));
            QVERIFY(m_dialogs.messages().isEmpty());
        } else {
            QCOMPARE(m_dialogs.messages().size(), 1);
            QVERIFY(m_dialogs.messages().first().contains("not saved"));
            QTest::qWait(200);
            QVERIFY(!QFileInfo::exists(record));
        }
    }

    // Save Item As of a link to a file saves the file it leads to, when that
    // is a file of the same design; otherwise it says why and saves nothing.
    void saveItemAsOfALink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QByteArray>("saved"); // empty: refused
        QTest::newRow("to a file of the design") << "linked.css" << QByteArray("body {}\n");
        QTest::newRow("out of the design") << "outside.css" << QByteArray();
        QTest::newRow("to nothing") << "dangling.css" << QByteArray();
    }

    void saveItemAsOfALink()
    {
        QFETCH(QString, link);
        QFETCH(QByteArray, saved);
        Window1 *w = m_window.window();
        QVERIFY(MainWindowFixture::select(w->ListBox2, "Mine.svxDesign/" + link));
        const QString target = QDir::homePath() + "/saved/copy.css";
        m_dialogs.forgetShown();
        m_dialogs.answerPath(QDir::homePath() + "/saved/copy");
        w->_FileSaveItemAs_Action();
        QVERIFY(m_window.waitForCopies());
        if (saved.isEmpty()) {
            QCOMPARE(m_dialogs.messages().size(), 1);
            QVERIFY(m_dialogs.messages().first().contains(link));
            QVERIFY(QDir(QDir::homePath() + "/saved").isEmpty());
            return;
        }
        QVERIFY(m_dialogs.messages().isEmpty());
        const QFileInfo copy(target);
        QVERIFY(!copy.isSymLink());
        QVERIFY(copy.isFile());
        QCOMPARE(TestFiles::read(target), saved);
    }

    // After Designs and after Delete the preview shows the splash, and a
    // larger window never brings back the picture shown before.
    void theSplashStaysAfterDesignsAndDelete_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Designs") << "Designs";
        QTest::newRow("Delete") << "Delete";
    }

    void theSplashStaysAfterDesignsAndDelete()
    {
        QFETCH(QString, command);
        Window1 *w = m_window.window();
        w->resize(900, 600);
        QVERIFY(MainWindowFixture::select(w->ListBox2, "Mine.svxDesign/banner.png"));
        QTRY_VERIFY(w->Canvas1->picture() && w->Canvas1->picture() != Pictures::kstlsplash());
        if (command == "Designs") {
            QVERIFY(m_window.openUninstalled(m_downloads));
        } else {
            m_dialogs.answerAlert(AlertButton::Action);
            w->Toolbar11_Action("Delete");
            QTRY_VERIFY(!QFileInfo::exists(m_mine + "/banner.png"));
        }
        QTRY_COMPARE(w->Canvas1->picture(), Pictures::kstlsplash());
        w->resize(1600, 1000);
        QTRY_VERIFY(w->Canvas1->width() > 1000);
        QTest::qWait(100);
        QVERIFY(!w->decodingPicture());
        QCOMPARE(w->Canvas1->picture(), Pictures::kstlsplash());
    }

    // A design that links to itself shows no earlier row's message.
    void aDesignLinkingToItselfClearsTheMessage()
    {
        Window1 *w = m_window.window();
        QVERIFY(m_window.openUninstalled(m_downloads));
        FileLister *list = w->uninstalledList;
        QVERIFY(MainWindowFixture::select(list, "Loose.svxDesign/Info.plist"));
        for (int row = 0; row < list->rowCount() && list->selectedRowProblem().isEmpty(); ++row) {
            if (list->cellText(row, 0) == QString::fromUtf8(replacementName))
                list->setSelectedRow(row);
        }
        const QString earlier = w->Canvas1->message();
        QVERIFY(!earlier.isEmpty());
        QVERIFY(MainWindowFixture::select(list, "Self.svxDesign"));
        QVERIFY(w->Canvas1->message() != earlier);
    }

    void colorsAsksForAColour()
    {
        m_dialogs.forgetShown();
        m_dialogs.answerCancel();
        m_window->Toolbar11_Action("Colors");
        const QList<ScriptedDialogs::Shown> pickers = m_dialogs.shownOfKind(Kind::ChooseColor);
        QCOMPARE(pickers.size(), 1);
        QCOMPARE(pickers.first().title, QString("Select a Color"));
    }

    // A failed copy's message is two sentences, the system's reason first.
    void aFailedCopySaysWhyInItsOwnSentence()
    {
        Window1 *w = m_window.window();
        QVERIFY(MainWindowFixture::select(w->ListBox2, "Mine.svxDesign/style.css"));
        m_dialogs.forgetShown();
        m_dialogs.answerPath(QDir::homePath() + "/no such folder/copy.css");
        w->_FileSaveItemAs_Action();
        QVERIFY(m_window.waitForCopies());
        QCOMPARE(m_dialogs.messages().size(), 1);
        const QString message = m_dialogs.messages().first();
        QVERIFY2(message.contains(QRegularExpression("[.!?] Nothing was copied\\.$")), qPrintable(message));
    }

private:
    // The shown style sheet is changed by another program, the user types
    // and keeps the other version: the edits stay pending in the view only.
    void keepEditsAfterAnotherProgramsChange()
    {
        QVERIFY(MainWindowFixture::select(m_window->ListBox2, "Mine.svxDesign/style.css"));
        QVERIFY(TestFiles::write(m_mine + "/style.css", "theirs {}\n"));
        m_window.type("mine ");
        m_dialogs.answerAlert(AlertButton::Alternate); // Keep Other Version
        QVERIFY(!m_window->writeBackText(false));
    }

    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
    QString m_mine;
    QString m_odd;
    QString m_downloads;
};

QTEST_MAIN(CommandTargetTest)
#include "tst_commandtarget.moc"
