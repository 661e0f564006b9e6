/*
 * Exercises the main window's text view through MainWindowFixture, with dialogs answered from a
 * ScriptedDialogs script queued before the action that shows them. Each case selects a file in a
 * design list, then acts through menu items, typing or focus changes, and checks the view's state
 * and the bytes on disk. init rebuilds a fixed set of files and opens the window, and cleanup
 * closes it, so every case starts from the same disk state and nothing carries over from the case
 * before.
 */
#include "MainWindowFixture.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "designs/FileLister.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"
#include "textview/TextViewSettings.h"

#include <QAction>
#include <QDir>
#include <QTest>
#include <QTextBlock>

namespace {

// A style sheet as published ones are: a no-break space in a string, written
// as the character itself (not the "\00a0" escape).
const QByteArray publishedStyleSheet
    = "/*!\n"
      " * Example UI v5.3 (a published style sheet)\n"
      " */\n"
      ":root {\n"
      "  --ex-font-sans-serif: system-ui, -apple-system, \"Segoe UI\", Roboto;\n"
      "}\n"
      ".required-label::after {\n"
      "  content: \"\xC2\xA0*\";\n"
      "  color: #dc3545 !important;\n"
      "}\n"
      ".breadcrumb-item + .breadcrumb-item::before {\n"
      "  padding-right: .5rem;\n"
      "  content: var(--ex-breadcrumb-divider, \"/\");\n"
      "}\n";

} // namespace

// The text view in the main window: its Edit and View menu items, undo over
// write-backs, Go to Line, and published style sheets that can be edited.
class TextViewWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dialogs.clear();
        // Resetting the dictionary first and then allowing edits gives every case the same
        // editable preferences.
        prefsDict() = PrefsDictionary();
        prefsDict().setAllowEdit(true);
        QDir(Paths::applicationsFolder()).removeRecursively();
        QDir(Paths::userDesignsFolder()).removeRecursively();
        // With the settings file gone, the View toggles start from what the window uses when no
        // file exists; viewTogglesAreRemembered expects line numbers and colouring both checked
        // then.
        QFile::remove(TextViewSettings::defaultPath());

        // The shipped design sits in the installed-designs folder, whose files
        // editItemsAreEnabledOnlyWhenTheyApply expects to be read-only.
        const QString installed = MainWindowFixture::installedDesigns();
        QVERIFY(TestFiles::write(
            TestFiles::makeDesign(installed, "Shipped.svxDesign") + "/main.css", "a { top: 0 }\n"));
        const QString mine = TestFiles::makeDesign(Paths::userDesignsFolder(), "Mine.svxDesign");
        QVERIFY(TestFiles::write(mine + "/main.css", "body {\n  color: red;\n}\n"));
        QVERIFY(TestFiles::write(mine + "/published.css", publishedStyleSheet));
        // Forty lines, each ending in a newline (the last is "p.n40 { margin: 40px }\n"), so the
        // view holds 41 lines counting the empty one after the final newline; goToLineAsksForALine
        // expects 41 as the maximum.
        QString lines;
        for (int i = 1; i <= 40; ++i)
            lines += QStringLiteral("p.n%1 { margin: %1px }\n").arg(i);
        QVERIFY(TestFiles::write(mine + "/lines.css", lines.toUtf8()));
        // A picture gives a selection with no text, for which no Edit item should be enabled.
        QVERIFY(TestFiles::writePicture(mine + "/picture.png", { 40, 30 }, "PNG", Qt::darkCyan));
        QVERIFY(m_window.open(m_dialogs));
    }

    // Closing writes any pending edit, so a case that leaves one behind still ends with the file
    // on disk in step with the view.
    void cleanup() { m_window.close(); }

    // A no-break space no longer makes a style sheet read-only, and an edit
    // writes every other byte back as it was.
    void publishedStyleSheetsAreEditable()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/published.css"));
        TextView *view = m_window->EditField1;
        QVERIFY(view->isVisible());
        QVERIFY(!view->isReadOnly());
        // An empty notice means the view shows no warning for this file.
        QCOMPARE(view->notice(), QString());
        QVERIFY(view->text().contains(QString("\"\u00A0*\"")));
        m_window.type("/* edited */ ");
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        // Selecting another file writes the edit back; the expected bytes are the typed text
        // followed by the original bytes unchanged, so the two-byte UTF-8 no-break space survives
        // the round trip.
        QCOMPARE(TestFiles::read(m_window.userFile("published.css")), "/* edited */ " + publishedStyleSheet);
        // Found and replaced, the no-break space stays too.
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/published.css"));
        // replaceText swaps the whole text in one step, as Find and Replace does.
        view->replaceText(view->text().replace("Roboto", "Inter"));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        QCOMPARE(TestFiles::read(m_window.userFile("published.css")),
            "/* edited */ " + QByteArray(publishedStyleSheet).replace("Roboto", "Inter"));
    }

    // Undo reaches back over a write-back, and the next write-back puts the
    // file back in step with the view.
    void undoReachesAcrossAWriteBack()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        const QByteArray original = TestFiles::read(m_window.userFile("main.css"));
        m_window.type("X");
        m_window->ListBox2->setFocus(); // the view loses the focus: written
        // The typed text lands at the start of the file, ahead of the bytes read at the start of
        // this case.
        QCOMPARE(TestFiles::read(m_window.userFile("main.css")), "X" + original);

        m_window->EditField1->setFocus();
        QVERIFY(m_window->menus()->item("EditUndo")->isEnabled());
        // Undo still reaches the typed "X" even though the write-back came after it.
        m_window->menus()->item("EditUndo")->trigger();
        QCOMPARE(m_window->EditField1->text().toUtf8(), original);
        m_window->ListBox2->setFocus();
        // The undone text is written on the next focus loss, so the file matches the view again.
        QCOMPARE(TestFiles::read(m_window.userFile("main.css")), original);

        m_window->EditField1->setFocus();
        QVERIFY(m_window->menus()->item("EditRedo")->isEnabled());
        m_window->menus()->item("EditRedo")->trigger();
        m_window->ListBox2->setFocus();
        QCOMPARE(TestFiles::read(m_window.userFile("main.css")), "X" + original);
        QCOMPARE(m_window->EditField1->text().toUtf8(), "X" + original);
    }

    void editItemsAreEnabledOnlyWhenTheyApply()
    {
        MenuBar1 *menus = m_window->menus();
        const auto enabled = [menus] {
            QStringList on;
            // The names are always checked in this fixed order, so each expected list must follow
            // that order.
            for (const char *name : { "EditUndo", "EditRedo", "EditCut", "EditGoToLine" }) {
                if (menus->item(name)->isEnabled())
                    on << name;
            }
            return on;
        };
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/picture.png"));
        // Not even Go to Line applies to a picture.
        QCOMPARE(enabled(), QStringList());
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        // A freshly shown file has nothing to undo and no selection, so only Go to Line is on.
        QCOMPARE(enabled(), QStringList { "EditGoToLine" });
        m_window.type("ab");
        QCOMPARE(enabled(), (QStringList { "EditUndo", "EditGoToLine" }));
        QTextCursor cursor = m_window->EditField1->textCursor();
        // After typing "ab" the cursor sits at 2; extending one place left selects the second
        // typed "b", which turns Cut on.
        cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor);
        m_window->EditField1->setTextCursor(cursor);
        QCOMPARE(enabled(), (QStringList { "EditUndo", "EditCut", "EditGoToLine" }));
        m_window->menus()->item("EditCut")->trigger();
        // Cutting that "b" from "abbody" leaves "abody", and undoing brings back "abbody".
        QVERIFY(m_window->EditField1->text().startsWith("abody"));
        m_window->menus()->item("EditUndo")->trigger();
        QVERIFY(m_window->EditField1->text().startsWith("abbody"));
        QVERIFY(menus->item("EditRedo")->isEnabled());
        // After the undo, Cut follows whether a selection is left, whatever that selection is.
        QCOMPARE(menus->item("EditCut")->isEnabled(), m_window->EditField1->textCursor().hasSelection());
        // An installed design's file is read-only: nothing to undo or cut there.
        QVERIFY(m_window.select(m_window->ListBox1, "Shipped.svxDesign/main.css"));
        // The installed design's file is listed in ListBox1, not ListBox2.
        QCOMPARE(enabled(), QStringList { "EditGoToLine" });
        // Opening the menu decides afresh.
        for (const char *name : { "EditUndo", "EditRedo", "EditCut", "EditGoToLine" })
            menus->item(name)->setEnabled(true);
        // Every item is forced on first, so only a recount on aboutToShow can bring the list back
        // to Go to Line alone.
        Q_EMIT menus->findChild<QMenu *>("EditMenu")->aboutToShow();
        QCOMPARE(enabled(), QStringList { "EditGoToLine" });
    }

    void goToLineAsksForALine_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("reached");
        QTest::newRow("a line") << true << 12 << 12;
        QTest::newRow("past the end") << true << 1000 << 41;
        QTest::newRow("cancelled") << false << 0 << 1;
    }

    void goToLineAsksForALine()
    {
        QFETCH(bool, answer);
        QFETCH(int, line);
        QFETCH(int, reached);
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/lines.css"));
        // The answer is queued before the menu item is triggered, because the dialog is answered
        // as it is shown.
        if (answer)
            m_dialogs.answerNumber(line);
        else
            m_dialogs.answerCancel();
        m_window->menus()->item("EditGoToLine")->trigger();
        const QList<ScriptedDialogs::Shown> asked = m_dialogs.shownOfKind(ScriptedDialogs::Kind::AskNumber);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().title, QString("Go to Line"));
        QCOMPARE(asked.first().minimum, 1);
        QCOMPARE(asked.first().maximum, 41);
        QCOMPARE(m_window->EditField1->currentLine(), reached);
        QVERIFY(m_window.unansweredAtStart().isEmpty());
        // Both checks together show that no message came up at startup and that the one scripted
        // answer was used.
        QVERIFY(m_dialogs.unanswered().isEmpty());
        // Moving to a line never writes the file: it still holds its forty newlines.
        QCOMPARE(QString::fromUtf8(TestFiles::read(m_window.userFile("lines.css"))).count('\n'), 40);
    }

    // The View menu's toggles act at once and are remembered in a file of
    // their own, never in the preferences file.
    void viewTogglesAreRemembered()
    {
        const QString preferences = Paths::preferencesFolder() + "/Kestrelbox Preferences";
        // The preferences file is read before anything is toggled and compared again after the
        // close, which is where a write would happen.
        const QByteArray preferencesBefore = TestFiles::read(preferences);
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        QAction *lineNumbers = m_window->menus()->item("ViewLineNumbers");
        QAction *colouring = m_window->menus()->item("ViewSyntaxColouring");
        QVERIFY(lineNumbers->isChecked() && colouring->isChecked());
        QVERIFY(m_window->EditField1->lineNumbers());
        lineNumbers->trigger();
        QVERIFY(!m_window->EditField1->lineNumbers());
        colouring->trigger();
        // Each toggle writes the settings file at once, with all four keys in this order;
        // spell-checking and page view are never touched here, so they keep their starting values.
        QCOMPARE(TestFiles::read(TextViewSettings::defaultPath()),
            QByteArray("syntax-colouring=off\nline-numbers=off\nspell-checking=on\npage-view=off\n"));

        m_window.close();
        QCOMPARE(TestFiles::read(preferences), preferencesBefore);
        // Reopening reads the toggles back from the settings file alone, since the preferences
        // file is unchanged.
        QVERIFY(m_window.open(m_dialogs));
        QVERIFY(!m_window->menus()->item("ViewLineNumbers")->isChecked());
        QVERIFY(!m_window->menus()->item("ViewSyntaxColouring")->isChecked());
        QVERIFY(m_window->menus()->item("ViewSpellChecking")->isChecked());
        QVERIFY(!m_window->EditField1->lineNumbers());
        QCOMPARE(m_window->textViewSettings().syntaxColouring, false);
    }

private:
    ScriptedDialogs m_dialogs;
    // The window is opened with m_dialogs, so every dialog it shows is answered from that script.
    MainWindowFixture m_window;
};

QTEST_MAIN(TextViewWindowTest)
#include "tst_textviewwindow.moc"
