#pragma once

#include <QPlainTextEdit>

#include <memory>

class LazyHighlighter;
class LineNumberGutter;
class QLabel;
class SpellChecker;

// The text view: the file's text in the system's fixed-width font, coloured
// by its language, with line numbers, the caret's line and matching bracket
// marked, colour swatches in style sheets and misspelled prose underlined.
// Tab types six spaces and never moves the focus (nor does Shift+Tab);
// Control-G asks for find-next; a short notice above the text says why a file
// can only be read.
class TextView : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TextView(QWidget *parent = nullptr);
    ~TextView() override;

    // Shows why the text cannot be edited; an empty notice hides it.
    void setNotice(const QString &notice);
    QString notice() const;

    // Handles a key the way the view's owner wants it; true when handled.
    bool EditField1_KeyDown(QKeyEvent *event);

    // The text as the file holds it, line ends as '\n'. Unlike toPlainText()
    // it keeps no-break spaces.
    QString text() const;
    // Tells the view that its text, just put in or changed edit by edit, is
    // now text: text() then hands it out instead of reading a long document
    // back (which takes a long while), until the next change. A text the
    // document would give back otherwise (its line ends changed) is not kept.
    void adoptText(const QString &text);
    // Replaces the whole text as one step the user can undo; only the part
    // that differs is touched, so the view need not lay out the rest again.
    void replaceText(const QString &text);
    // Puts a file's text in, with nothing to undo. The font and the margins
    // the text needs are set first, so that a long text is laid out once, not
    // again when the view is shown or the line numbers grow wider.
    void setText(const QString &text);
    // While busy (a change made in steps) the view is read-only whatever
    // setReadOnly() says; afterwards it is as setReadOnly() last said.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // Goes up by one with every change of the text (not of its colours).
    quint64 revision() const { return m_revision; }

    // Colours the text as the language of this file name asks.
    void setFileName(const QString &fileName);
    void setSyntaxColouring(bool on);
    void setLineNumbers(bool on);
    bool lineNumbers() const { return m_lineNumbers; }
    // The checker is not owned; nullptr checks nothing.
    void setSpellChecker(const SpellChecker *checker);
    void setSpellChecking(bool on);
    LazyHighlighter *highlighter() const { return m_highlighter.get(); }

    // Puts the caret at the start of a line (from 1); numbers past the end
    // go to the last line. Returns the line gone to.
    int goToLine(int line);
    int currentLine() const;

    // The matching bracket shown, or -1 (for tests).
    int matchedBracket() const { return m_matchedBracket; }

Q_SIGNALS:
    void findNextRequested();
    void LostFocus();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The margins (line numbers, notice) and the gap before colour swatches
    // follow the font's measures, taken only while the view is on screen: a
    // view that starts hidden loads no fixed-width font before it is shown.
    void placeMargins();
    // Places the margins now, visible or not, for a text of this many lines.
    void placeMarginsFor(int lineCount);
    void measureFont();
    // The fixed font the view shows code in, unless another was chosen.
    void chooseFont();
    void markCaret();
    void paintSwatches();
    QTextBlock lastVisibleBlock() const;

    QLabel *m_notice = nullptr;
    LineNumberGutter *m_gutter = nullptr;
    std::unique_ptr<LazyHighlighter> m_highlighter;
    const SpellChecker *m_spellChecker = nullptr;
    bool m_spellChecking = true;
    bool m_lineNumbers = true;
    bool m_measuresPending = false;
    bool m_fontSettled = false;
    bool m_fontChosen = false;
    int m_matchedBracket = -1;
    quint64 m_revision = 0;
    bool m_busy = false;
    bool m_readOnlyAsked = false; // what setReadOnly() last said while busy
    bool m_forcingReadOnly = false;
    // text() of the revision last asked for: find-next asks again and again.
    mutable QString m_textCopy;
    mutable quint64 m_textCopyRevision = ~quint64(0);
};
