/*
 * Checks when the text view's edits reach the file on disk: on a new selection, on focus loss and
 * on closing the window, with a file left alone never written. Each case rebuilds the sample
 * designs and opens the window afresh, then types, changes the selection or focus, or closes, and
 * compares the exact bytes on disk. The Find window cases run Replace All in background steps by
 * lowering TextViewFinder's static threshold and slice, which cleanup puts back for the next case.
 * m_dialogs records the dialogs and beeps the window causes.
 */
#include "MainWindowFixture.h"
#include "SampleDesigns.h"
#include "ScriptedDialogs.h"
#include "TestFiles.h"
#include "app/Globals.h"
#include "designs/FileLister.h"
#include "find/TextViewFinder.h"
#include "find/findWindow.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "prefs/rules/PrefsDictionary.h"
#include "textview/TextView.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Edits in the text view go back to the file shown at the right moments (a
// new selection, the view losing the focus, closing the window), byte for
// byte, and a file left alone is never written; coming back to the program
// shows the file as it is on disk.
class TextWriteBackTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The sample designs are rebuilt before the window opens, so each case reads the files in
        // their first state.
        QVERIFY(SampleDesigns::makeEditingDesigns());
        // Each case counts only the messages its own actions cause.
        QVERIFY(m_window.openAfresh(m_dialogs));
        // The checks start with no unanswered startup message, so any later message belongs to the
        // case.
        QVERIFY(m_window.unansweredAtStart().isEmpty());
    }

    void cleanup()
    {
        m_window.close();
        TextViewFinder::setBackgroundThreshold(TextViewFinder::defaultBackgroundThreshold);
        // The threshold and slice are static, so without this reset a lowered value would carry
        // into the next case.
        TextViewFinder::setSlice(TextViewFinder::defaultSliceNanoseconds, TextViewFinder::defaultStretch);
    }

    void editsAreWrittenWhenTheSelectionChanges()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        QVERIFY(m_window->EditField1->isVisible());
        QVERIFY(!m_window->EditField1->isReadOnly());
        // On disk main.css indents with a tab, as unchangedFilesAreNeverWritten reads it; the view
        // shows six spaces there instead.
        QCOMPARE(m_window->EditField1->toPlainText(), QString("body {\n      color: red;\n}\n"));
        m_window.type("X");
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        QCOMPARE(
            TestFiles::read(m_window.userFile("main.css")), QByteArray("Xbody {\n      color: red;\n}\n"));
        QVERIFY(m_window->currentTextFile().endsWith("page.html"));
    }

    void unchangedFilesAreNeverWritten()
    {
        const QFileInfo before(m_window.userFile("main.css"));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        m_window->ListBox2->setFocus();
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        m_window->close();
        const QFileInfo after(m_window.userFile("main.css"));
        // An unchanged modification time shows that neither the focus loss, the new selection nor
        // the close wrote the file.
        QCOMPARE(after.lastModified(), before.lastModified());
        QCOMPARE(TestFiles::read(m_window.userFile("main.css")), QByteArray("body {\n\tcolor: red;\n}\n"));
    }

    void closingTheWindowWritesPendingEdits()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        m_window.type("<!-- note -->");
        m_window->close();
        QCOMPARE(
            TestFiles::read(m_window.userFile("page.html")), QByteArray("<!-- note --><p>cat Cat CAT</p>\n"));
    }

    void editsAfterTheFirstFocusLossAreWrittenToo()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        m_window.type("A");
        m_window->ListBox2->setFocus(); // the view loses the focus: first write
        QCOMPARE(TestFiles::read(m_window.userFile("page.html")), QByteArray("A<p>cat Cat CAT</p>\n"));
        m_window.type("B");
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        // The second edit is written on the next selection change even though the first was
        // already written on a focus loss; "B" lands before "A".
        QCOMPARE(TestFiles::read(m_window.userFile("page.html")), QByteArray("BA<p>cat Cat CAT</p>\n"));
    }

    void lineEndsAndByteOrderMarkSurviveAnEdit()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/crlf.css"));
        m_window.type("/* x */");
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        // The byte-order mark stays first, the typed text follows it, and every CRLF is kept.
        QCOMPARE(TestFiles::read(m_window.userFile("crlf.css")),
            QByteArray("\xEF\xBB\xBF"
                       "/* x */a {\r\n  color: blue;\r\n}\r\n"));
    }

    // A link to another file of the same design is edited as today: the edit
    // goes to its target, and the link stays a link.
    void aLinkInsideTheDesignIsEditedAsBefore()
    {
        const QString design = Paths::userDesignsFolder() + "/Mine.svxDesign";
        // A relative link, so the design holds a second name for main.css.
        QVERIFY(QFile::link("main.css", design + "/inner.css"));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/inner.css"));
        QVERIFY(!m_window->EditField1->isReadOnly());
        QVERIFY(m_window->EditField1->notice().isEmpty());
        m_window.type("Y");
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        // The edit goes to the target, and the link itself is not replaced by a plain file.
        QCOMPARE(TestFiles::read(design + "/main.css"), QByteArray("Ybody {\n      color: red;\n}\n"));
        QVERIFY(QFileInfo(design + "/inner.css").isSymLink());
    }

    void comingBackShowsTheFileAsItIsOnDisk()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        QVERIFY(TestFiles::write(m_window.userFile("main.css"), "p { margin: 0; }\n"));
        // Activating the window again reloads the shown file from disk, replacing the old text in
        // the view.
        m_window->Event_Activate();
        QCOMPARE(m_window->EditField1->toPlainText(), QString("p { margin: 0; }\n"));
    }

    void tabTypesSixSpacesAndNeverMovesTheFocus()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        m_window->EditField1->setFocus();
        QTest::keyClick(m_window->EditField1, Qt::Key_Tab);
        // Tab inserts six spaces at the cursor rather than moving the focus to the next control.
        QVERIFY(m_window->EditField1->toPlainText().startsWith("      <p>"));
        QVERIFY(m_window->EditField1->hasFocus());
        QTextCursor cursor = m_window->EditField1->textCursor();
        // Positions 6 to 9 select "<p>", just after the six inserted spaces; Tab with a selection
        // leaves the text as it was.
        cursor.setPosition(6);
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        m_window->EditField1->setTextCursor(cursor);
        const QString before = m_window->EditField1->toPlainText();
        QTest::keyClick(m_window->EditField1, Qt::Key_Tab);
        QCOMPARE(m_window->EditField1->toPlainText(), before);
        QVERIFY(m_window->EditField1->hasFocus());
    }

    void findWindowAndFindNext()
    {
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/page.html"));
        // With edits allowed, the Find window's PushButton2 is enabled; it starts the Replace All
        // used in replaceAllInStepsIsWrittenWhole.
        m_window->_EditFind_Action();
        QPointer<findWindow> find = m_window->findDialog();
        QVERIFY(find && find->isVisible());
        QVERIFY(find->PushButton2->isEnabled());
        find->EditField1->setText("cat");
        find->PushButton1->click();
        QVERIFY(find.isNull() || !find->isVisible());
        QCOMPARE(m_window->EditField1->textCursor().selectedText(), QString("cat"));
        // In "<p>cat Cat CAT</p>" the matches start at 3, 7 and 11, so Find matches without regard
        // to case.
        QCOMPARE(m_window->EditField1->textCursor().selectionStart(), 3);
        QTest::keyClick(m_window->EditField1, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(m_window->EditField1->textCursor().selectionStart(), 7);
        QTest::keyClick(m_window->EditField1, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(m_window->EditField1->textCursor().selectionStart(), 11);
        QTest::keyClick(m_window->EditField1, Qt::Key_G, Qt::ControlModifier);
        // A fourth Find Next finds nothing more: it beeps once and leaves the selection on the
        // last match.
        QCOMPARE(m_dialogs.beeps(), 1);
        QCOMPARE(m_window->EditField1->textCursor().selectionStart(), 11);

        prefsDict().setAllowEdit(false);
        m_window->_EditFind_Action();
        // With edits no longer allowed, opening Find again gives a new window, with an empty find
        // field and PushButton2 off.
        QVERIFY(m_window->findDialog() != find);
        QVERIFY(m_window->findDialog()->EditField1->text().isEmpty());
        QVERIFY(!m_window->findDialog()->PushButton2->isEnabled());
        m_window->findDialog()->EditField1->setText("cat");
        m_window->findDialog()->EditField2->setText("dog");
        m_window->findDialog()->PushButton4->click();
        // PushButton4 still works: only the first "cat" becomes "dog", and the view counts as
        // edited.
        QCOMPARE(m_window->EditField1->toPlainText(), QString("<p>dog Cat CAT</p>\n"));
        QVERIFY(m_window->textEdited());
    }

    // A Replace All going on in steps (as in a long text) is finished before
    // the edits are written: the file never gets a half-replaced text, and
    // it keeps its encoding and line ends.
    void replaceAllInStepsIsWrittenWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QByteArray>("written");
        // Replace All matches without regard to case, so all three cats become "dog".
        const QByteArray cats("<p>dog dog dog</p>\n");
        QTest::newRow("another file selected") << "page.html"
                                               << "cat"
                                               << "dog"
                                               << "select" << cats;
        QTest::newRow("window closed") << "page.html"
                                       << "cat"
                                       << "dog"
                                       << "close" << cats;
        QTest::newRow("the view loses the focus") << "page.html"
                                                  << "cat"
                                                  << "dog"
                                                  << "focus" << cats;
        // Each space becomes "_" while the byte-order mark and the CRLF line ends stay as they
        // were.
        QTest::newRow("line ends and byte-order mark") << "crlf.css"
                                                       << " "
                                                       << "_"
                                                       << "select"
                                                       << QByteArray("\xEF\xBB\xBF"
                                                                     "a_{\r\n__color:_blue;\r\n}\r\n");
    }

    void replaceAllInStepsIsWrittenWhole()
    {
        QFETCH(QString, file);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QString, then);
        QFETCH(QByteArray, written);
        TextViewFinder::setBackgroundThreshold(0);
        // A threshold of 0 and a zero-length slice force Replace All into steps of one match even
        // on a short text.
        TextViewFinder::setSlice(0, 1);
        prefsDict().setAllowEdit(true);
        const QByteArray before = TestFiles::read(m_window.userFile(file));
        QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/" + file));
        m_window->EditField1->setFocus();
        m_window->_EditFind_Action();
        findWindow *dialog = m_window->findDialog();
        QVERIFY(dialog);
        dialog->EditField1->setText(find);
        dialog->EditField2->setText(replacement);
        dialog->PushButton2->click();
        // One match a turn: the rest wait, and the view takes no typing meanwhile.
        QVERIFY(m_window->EditField1->isReadOnly());
        QCOMPARE(TestFiles::read(m_window.userFile(file)), before);

        if (then == "select") {
            QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
        } else if (then == "close") {
            // Closing, like selecting another file, finishes the Replace All before writing.
            m_window->close();
        } else {
            m_window->ListBox2->setFocus();
            // The focus loss alone writes nothing yet; the file is written only once the view is
            // editable again, after the last step.
            QCOMPARE(TestFiles::read(m_window.userFile(file)), before);
            QTRY_VERIFY(!m_window->EditField1->isReadOnly());
        }
        QCOMPARE(TestFiles::read(m_window.userFile(file)), written);
        if (then == "focus") {
            // Still linked: one undo takes the whole Replace All back, and
            // that is written when another file is selected.
            m_window->EditField1->undo();
            QVERIFY(m_window.select(m_window->ListBox2, "Mine.svxDesign/main.css"));
            QCOMPARE(TestFiles::read(m_window.userFile(file)), before);
        }
    }

private:
    ScriptedDialogs m_dialogs;
    MainWindowFixture m_window;
};

QTEST_MAIN(TextWriteBackTest)
#include "tst_textwriteback.moc"
