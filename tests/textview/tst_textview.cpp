#include "textview/LazyHighlighter.h"
#include "textview/LineNumberGutter.h"
#include "textview/TextFileCodec.h"
#include "textview/TextView.h"
#include "textview/TokenFormats.h"
#include "textview/WordListSpellChecker.h"

#include "DocumentText.h"
#include "TestFiles.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// A window with a field before and after the view, so the focus has
// somewhere to go.
struct Stage {
    QWidget window;
    QLineEdit *before;
    TextView *view;
    QLineEdit *after;

    Stage()
    {
        auto *layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        view = new TextView(&window);
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(view);
        layout->addWidget(after);
        window.resize(640, 480);
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        view->viewport()->repaint();
        return true;
    }
};

QString manyRules(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("a.c%1 { color: red; }\n").arg(i);
    return text;
}

bool hasForeground(const QTextBlock &block, int position, const QColor &colour)
{
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (position >= range.start && position < range.start + range.length
            && range.format.hasProperty(QTextFormat::ForegroundBrush)
            && range.format.foreground().color() == colour)
            return true;
    }
    return false;
}

QStringList underlined(const QTextBlock &block)
{
    QStringList words;
    for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
        if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
            words << block.text().mid(range.start, range.length);
    }
    return words;
}

QString colours(int count)
{
    QString line = QStringLiteral("a { color:");
    for (int i = 0; i < count; ++i)
        line += QStringLiteral(" #%1").arg(i * 7919 % 0xffffff, 6, 16, QLatin1Char('0'));
    return line;
}

} // namespace

// The text view as a widget: keys, colouring as it is shown, spelling,
// swatches, the raw text read back, Go to Line.
class TextViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shiftTabNeverLeavesTheView_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("editable, backtab") << false << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
        QTest::newRow("editable, shift+tab") << false << int(Qt::Key_Tab) << int(Qt::ShiftModifier);
        QTest::newRow("read-only, backtab") << true << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
        QTest::newRow("read-only, tab") << true << int(Qt::Key_Tab) << int(Qt::NoModifier);
    }

    void shiftTabNeverLeavesTheView()
    {
        QFETCH(bool, readOnly);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Stage stage;
        stage.view->setPlainText("a {\n  color: red;\n}\n");
        stage.view->setReadOnly(readOnly);
        QVERIFY(stage.show());
        stage.view->setFocus();
        QTRY_VERIFY(stage.view->hasFocus());
        QTextCursor cursor = stage.view->textCursor();
        cursor.setPosition(6);
        stage.view->setTextCursor(cursor);
        QSignalSpy lostFocus(stage.view, &TextView::LostFocus);

        QTest::keyClick(stage.view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCoreApplication::processEvents();
        QVERIFY(stage.view->hasFocus());
        QCOMPARE(QApplication::focusWidget(), stage.view);
        QCOMPARE(lostFocus.count(), 0);
        QCOMPARE(stage.view->text(), QString("a {\n  color: red;\n}\n"));
        QCOMPARE(stage.view->textCursor().position(), 6);
    }

    // A big style sheet is coloured where it is shown, not all at load.
    void coloursOnlyWhatIsShown()
    {
        Stage stage;
        stage.view->setFileName("big.css");
        stage.view->setPlainText(manyRules(20000));
        QVERIFY(stage.show());
        const QColor property
            = TokenFormats(stage.view->palette()).format(TokenKind::Property).foreground().color();
        const QTextDocument *document = stage.view->document();
        QVERIFY(hasForeground(document->findBlockByNumber(0), 11, property));
        QVERIFY(document->findBlockByNumber(15000).layout()->formats().isEmpty());
        // The idle pass learns every line's state but colours nothing more.
        QTRY_VERIFY(stage.view->highlighter()->statesComplete());
        QVERIFY(document->findBlockByNumber(15000).layout()->formats().isEmpty());
    }

    // A comment opened at the top is known far below after a jump.
    void stateCarriesOverAJump()
    {
        Stage stage;
        stage.view->setFileName("page.css");
        stage.view->setPlainText("/* start\n" + manyRules(3000) + "end */\n" + manyRules(200));
        QVERIFY(stage.show());
        const TokenFormats formats(stage.view->palette());
        const QColor comment = formats.format(TokenKind::Comment).foreground().color();
        const QColor selector = formats.format(TokenKind::Selector).foreground().color();
        stage.view->goToLine(2000);
        stage.view->viewport()->repaint();
        QVERIFY(hasForeground(stage.view->document()->findBlockByNumber(1999), 2, comment));
        stage.view->verticalScrollBar()->setValue(stage.view->verticalScrollBar()->maximum());
        stage.view->viewport()->repaint();
        QVERIFY(hasForeground(stage.view->document()->lastBlock().previous(), 0, selector));
    }

    // An edit that opens a comment recolours the lines below it; undo restores them.
    void editsRecolourTheLinesBelow()
    {
        Stage stage;
        stage.view->setFileName("a.css");
        stage.view->setPlainText(manyRules(100));
        QVERIFY(stage.show());
        const TokenFormats formats(stage.view->palette());
        const QColor comment = formats.format(TokenKind::Comment).foreground().color();
        const QTextBlock fifth = stage.view->document()->findBlockByNumber(5);
        QVERIFY(!hasForeground(fifth, 2, comment));
        QTextCursor cursor(stage.view->document()->findBlockByNumber(1));
        cursor.insertText("/* ");
        stage.view->viewport()->repaint();
        QVERIFY(hasForeground(stage.view->document()->findBlockByNumber(5), 2, comment));
        stage.view->undo();
        stage.view->viewport()->repaint();
        QVERIFY(!hasForeground(stage.view->document()->findBlockByNumber(5), 2, comment));
    }

    // Typing at the end of a big file reads only the edited line again.
    void typingDoesNotReadTheDocumentAgain()
    {
        Stage stage;
        stage.view->setFileName("big.css");
        stage.view->setPlainText(manyRules(20000));
        QVERIFY(stage.show());
        QTRY_VERIFY(stage.view->highlighter()->statesComplete());
        stage.view->setFocus();
        stage.view->moveCursor(QTextCursor::End);
        QTest::keyClick(stage.view, Qt::Key_X);
        QVERIFY(stage.view->highlighter()->knownStates() >= stage.view->blockCount() - 1);
        // An edit in the middle that changes no state is caught up at once.
        QTextCursor middle(stage.view->document()->findBlockByNumber(10000));
        middle.insertText("b ");
        QCOMPARE(stage.view->highlighter()->knownStates(), 10000);
        stage.view->highlighter()->prepare(middle.block(), middle.block().next());
        QVERIFY(stage.view->highlighter()->knownStates() >= stage.view->blockCount() - 1);
    }

    void misspelledProseIsUnderlined_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("html text and comment")
            << "a.html"
            << "<p class=\"teh\">Teh cat sat</p> <!-- a speling note -->" << QStringList { "Teh", "speling" };
        QTest::newRow("css comment and string only")
            << "a.css"
            << ".misspeled { colr: red; content: \"teh\"; } /* speling */"
            << QStringList { "teh", "speling" };
        QTest::newRow("js strings and comments")
            << "a.js"
            << "var misspeled = 'teh cat'; // speling" << QStringList { "teh", "speling" };
        QTest::newRow("plain text") << "notes.txt"
                                    << "Teh cat sat" << QStringList { "Teh" };
    }

    void misspelledProseIsUnderlined()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        WordListSpellChecker checker({ "the", "cat", "sat", "note", "spelling", "red" });
        Stage stage;
        stage.view->setSpellChecker(&checker);
        stage.view->setFileName(fileName);
        stage.view->setPlainText(text);
        QVERIFY(stage.show());
        QCOMPARE(underlined(stage.view->document()->firstBlock()), expected);
        stage.view->setSpellChecking(false);
        stage.view->viewport()->repaint();
        QCOMPARE(underlined(stage.view->document()->firstBlock()), QStringList());
    }

    // Swatches take room beside the colour through the layout; the text is untouched.
    void swatchesKeepTheText()
    {
        Stage stage;
        stage.view->setFileName("a.css");
        const QString text = "a { color: #f00; border-color: rgb(0, 0, 255); }";
        stage.view->setPlainText(text);
        QVERIFY(stage.show());
        const QTextBlock block = stage.view->document()->firstBlock();
        const QList<ColourSwatches::Swatch> swatches = stage.view->highlighter()->swatches(block);
        QCOMPARE(swatches.size(), 2);
        QCOMPARE(swatches.at(0).colour, QColor(255, 0, 0));
        QCOMPARE(swatches.at(1).colour, QColor(0, 0, 255));
        int gaps = 0;
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            gaps += range.format.fontLetterSpacing() > 0 && range.length == 1;
        QCOMPARE(gaps, 2);
        QCOMPARE(stage.view->text(), text);
        stage.view->setSyntaxColouring(false);
        stage.view->viewport()->repaint();
        QVERIFY(stage.view->highlighter()->swatches(block).isEmpty());
    }

    // A line that would take too long to lay out or colour is shown plain;
    // the lines after it are coloured as usual.
    void longLinesAreShownPlain_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("coloured");
        QTest::addColumn<int>("swatches");
        const int most = int(LazyHighlighter::mostFormatRanges);
        QTest::newRow("too many colours") << "main.css" << colours(5000) << false << 0;
        QTest::newRow("many colours, under the limit") << "main.css" << colours(most / 4) << true << most / 4;
        QTest::newRow("too long")
            << "script.js"
            << QStringLiteral("var a = 1; ").repeated(grammar::Lexer::longestColouredLine / 11 + 1) << false
            << 0;
        QTest::newRow("long, under the limit")
            << "script.js" << QStringLiteral("var a = 1; ").repeated(most / 4) << true << 0;
    }

    void longLinesAreShownPlain()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, line);
        QFETCH(bool, coloured);
        QFETCH(int, swatches);
        Stage stage;
        stage.view->setFileName(fileName);
        stage.view->setPlainText(line + "\nb { color: red; } var c = /x/;");
        QVERIFY(stage.show());
        const QTextBlock first = stage.view->document()->firstBlock();
        QCOMPARE(!first.layout()->formats().isEmpty(), coloured);
        QCOMPARE(stage.view->highlighter()->swatches(first).size(), swatches);
        QVERIFY(!first.next().layout()->formats().isEmpty());
        QCOMPARE(stage.view->text(), line + "\nb { color: red; } var c = /x/;");
    }

    void rawTextKeepsNoBreakSpaces()
    {
        TextView view;
        const QString text = QString("a\u00A0b\n\u00A0\nc");
        view.setPlainText(text);
        QVERIFY(view.toPlainText() != text);
        QCOMPARE(view.text(), text);
    }

    // The view keeps a copy of its text so that a long text is not read back
    // from the document at every search or write: whatever was put in, the
    // copy is what the document holds, before and after an edit.
    void theTextCopyIsWhatTheDocumentHolds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("replacing");
        const QStringList texts = { QStringLiteral("a {\n  color: red;\n}\n"),
            QStringLiteral("a\u00A0b\u2028c"), QStringLiteral("one\r\ntwo\rthree"),
            QStringLiteral("one\u2029two"), QStringLiteral("x\uFDD0y\uFDD1z") };
        for (const QString &text : texts) {
            QTest::addRow("put in: %s", qPrintable(text.toUtf8().toPercentEncoding())) << text << false;
            QTest::addRow("replaced: %s", qPrintable(text.toUtf8().toPercentEncoding())) << text << true;
        }
    }

    void theTextCopyIsWhatTheDocumentHolds()
    {
        QFETCH(QString, text);
        QFETCH(bool, replacing);
        TextView view;
        if (replacing) {
            view.setText(QStringLiteral("before\n"));
            QCOMPARE(view.text(), QStringLiteral("before\n"));
            view.replaceText(text);
        } else {
            view.setText(text);
        }
        QCOMPARE(view.text(), documentText(view.document()));
        QTextCursor cursor(view.document());
        cursor.insertText(QStringLiteral("typed "));
        QCOMPARE(view.text(), documentText(view.document()));
        QVERIFY(view.text().startsWith(QStringLiteral("typed ")));
    }

    void replacingTheTextIsOneUndoStep()
    {
        TextView view;
        view.setPlainText("cat cat\nmat");
        view.replaceText("dog cat\nmat and more");
        QCOMPARE(view.text(), QString("dog cat\nmat and more"));
        view.undo();
        QCOMPARE(view.text(), QString("cat cat\nmat"));
    }

    void goToLine_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("reached");
        QTest::newRow("first") << 1 << 1;
        QTest::newRow("middle") << 5 << 5;
        QTest::newRow("last") << 10 << 10;
        QTest::newRow("past the end") << 1000 << 10;
        QTest::newRow("zero") << 0 << 1;
    }

    void goToLine()
    {
        QFETCH(int, asked);
        QFETCH(int, reached);
        TextView view;
        view.setPlainText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
        QCOMPARE(view.goToLine(asked), reached);
        QCOMPARE(view.currentLine(), reached);
        QCOMPARE(view.textCursor().positionInBlock(), 0);
    }

    void matchingBracketIsShown()
    {
        TextView view;
        view.setPlainText("a { b(c) }");
        QTextCursor cursor = view.textCursor();
        cursor.setPosition(3);
        view.setTextCursor(cursor);
        QCOMPARE(view.matchedBracket(), 9);
        cursor.setPosition(1);
        view.setTextCursor(cursor);
        QCOMPARE(view.matchedBracket(), -1);
    }

    // Shown, the view reads in the fixed font, unless another was chosen
    // before it was first shown; hidden again and shown, it keeps its font.
    void fixedWidthFont()
    {
        const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        Stage plain;
        QVERIFY(plain.show());
        QCOMPARE(plain.view->font(), fixed);
        QFont large = plain.view->font();
        large.setPixelSize(29);
        plain.view->setFont(large);
        plain.view->hide();
        plain.view->show();
        QCOMPARE(plain.view->font(), large);

        Stage chosen;
        QFont serif(QStringLiteral("Serif"));
        serif.setPixelSize(23);
        chosen.view->setFont(serif);
        QVERIFY(chosen.show());
        QCOMPARE(chosen.view->font(), serif);
    }

    // A hidden view takes no measures; once shown, its line numbers, notice
    // and swatch gap follow the font it has then, whatever changed meanwhile.
    void measuresFollowTheFontOnceShown()
    {
        Stage stage;
        stage.view->setPlainText(QStringLiteral("line\n").repeated(1200));
        stage.view->setNotice(QStringLiteral("This file can only be read."));
        QFont large = stage.view->font();
        large.setPixelSize(31);
        stage.view->setFont(large);
        QVERIFY(stage.show());

        const auto *gutter = stage.view->findChild<LineNumberGutter *>(QStringLiteral("lineNumbers"));
        const auto *notice = stage.view->findChild<QLabel *>(QStringLiteral("notice"));
        QVERIFY(gutter && notice);
        const QFontMetrics metrics(large);
        QVERIFY(gutter->isVisible());
        QCOMPARE(gutter->font(), large);
        QCOMPARE(gutter->width(), gutter->widthFor(stage.view->blockCount()));
        QVERIFY(gutter->width() > metrics.horizontalAdvance(QStringLiteral("9999")));
        const QRect area = stage.view->contentsRect();
        QCOMPARE(stage.view->viewport()->x() - area.x(), gutter->width());
        QVERIFY(notice->isVisible() && notice->height() > 0);
        QCOMPARE(notice->geometry().top(), area.top());
        QCOMPARE(stage.view->viewport()->y() - area.y(), notice->height());
        QCOMPARE(stage.view->highlighter()->swatchWidth(), metrics.height());

        // Hidden again, a change waits for the next showing.
        stage.view->hide();
        stage.view->setLineNumbers(false);
        stage.view->show();
        QCOMPARE(stage.view->viewport()->x(), area.x());
        QVERIFY(gutter->isHidden());
    }

    // A file's text put in a view never shown takes the view's measures for
    // itself at once (the fixed font, line numbers wide enough), keeps them
    // when shown, and leaves nothing to undo.
    void aTextTakesItsMeasuresBeforeTheFirstShowing()
    {
        Stage stage;
        stage.view->setFileName("big.css");
        stage.view->setText(manyRules(1200));
        QCOMPARE(stage.view->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));
        const auto *gutter = stage.view->findChild<LineNumberGutter *>(QStringLiteral("lineNumbers"));
        QVERIFY(gutter);
        const int margin = stage.view->viewport()->x() - stage.view->contentsRect().x();
        QCOMPARE(margin, gutter->widthFor(1201));
        QVERIFY(margin > gutter->widthFor(1));
        QVERIFY(stage.view->verticalScrollBar()->maximum() > 0);
        QVERIFY(stage.show());
        QCOMPARE(stage.view->viewport()->x() - stage.view->contentsRect().x(), margin);
        QCOMPARE(stage.view->text(), manyRules(1200));
        QVERIFY(!stage.view->document()->isUndoAvailable());
        QCOMPARE(stage.view->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }

    // A new text is coloured afresh from its first line, whatever the old
    // text's lines were; its revision is new, and colouring makes none.
    void aNewTextIsColouredAfresh()
    {
        Stage stage;
        stage.view->setFileName("a.css");
        stage.view->setText(manyRules(50));
        QVERIFY(stage.show());
        const TokenFormats formats(stage.view->palette());
        const QColor comment = formats.format(TokenKind::Comment).foreground().color();
        QVERIFY(!hasForeground(stage.view->document()->firstBlock(), 2, comment));
        const quint64 before = stage.view->revision();
        stage.view->setText("/* " + manyRules(50) + "*/\n");
        QVERIFY(stage.view->revision() != before);
        stage.view->viewport()->repaint();
        QVERIFY(hasForeground(stage.view->document()->firstBlock(), 2, comment));
        QVERIFY(hasForeground(stage.view->document()->findBlockByNumber(5), 2, comment));
        const quint64 coloured = stage.view->revision();
        stage.view->highlighter()->prepare(
            stage.view->document()->firstBlock(), stage.view->document()->lastBlock());
        stage.view->viewport()->repaint();
        QCOMPARE(stage.view->revision(), coloured);
        QTextCursor(stage.view->document()).insertText("x");
        QVERIFY(stage.view->revision() != coloured);
        QCOMPARE(stage.view->text().left(3), QString("x/*"));
    }

    // Colouring never changes the text: every sample design file that can be
    // edited comes back byte for byte after being shown coloured whole.
    void sampleFilesRoundTripColoured()
    {
        Stage stage;
        QVERIFY(stage.show());
        QSet<QString> suffixes;
        int files = 0;
        QDirIterator it(
            QStringLiteral(KESTRELBOX_SOURCE_DIR "/samples"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const LoadedText loaded = TextFileCodec::load(path);
            if (!loaded.editable)
                continue;
            stage.view->setFileName(path);
            stage.view->setPlainText(loaded.text);
            QTextDocument *document = stage.view->document();
            stage.view->highlighter()->prepare(document->firstBlock(), document->lastBlock());
            stage.view->viewport()->repaint();
            bool ok = false;
            QVERIFY2(TextFileCodec::encode(stage.view->text(), loaded, &ok) == TestFiles::read(path) && ok,
                qPrintable(path));
            suffixes.insert(QFileInfo(path).suffix().toLower());
            ++files;
        }
        for (const QString suffix : { "css", "html", "js", "plist" })
            QVERIFY2(suffixes.contains(suffix), qPrintable("no sample file ends in ." + suffix));
        QVERIFY(files > 10);
    }
};

QTEST_MAIN(TextViewTest)
#include "tst_textview.moc"
