#pragma once

#include "textview/TokenFormats.h"
#include "textview/rules/ColourSwatches.h"
#include "textview/rules/Grammar.h"

#include <QObject>
#include <QTextBlock>
#include <QTimer>

#include <functional>
#include <memory>

class QTextDocument;
class SpellChecker;

// Colours a document as it is shown, never all at load: a 10 MiB style sheet
// would cost seconds. Before a paint the view asks for the blocks it shows;
// the state each line ends in (an open comment, a nested block) is kept in
// the block, worked out from the top where it is not known yet, and in idle
// moments ahead of the user, a slice at a time. An edit re-reads states from
// the edited line only until they agree with what was known.
class LazyHighlighter : public QObject
{
    Q_OBJECT

public:
    explicit LazyHighlighter(QTextDocument *document, QObject *parent = nullptr);

    // Qt lays a block out in time that grows with the square of the number
    // of its format ranges: a line that would need more than this many
    // (colours, swatches and misspellings) is shown plain.
    static constexpr qsizetype mostFormatRanges = 1000;
    ~LazyHighlighter() override;

    // nullptr: plain text. Forgets every state.
    void setLanguage(const grammar::Grammar *language);
    const grammar::Grammar *language() const { return m_language; }
    void setColouring(bool on);
    bool colouring() const { return m_colouring; }
    // Underlines misspelled words in comments, strings and HTML text; the
    // checker is not owned and may be nullptr.
    void setSpellChecker(const SpellChecker *checker);
    void setSpellChecking(bool on);
    void setFormats(const TokenFormats &formats);
    // The gap left before a colour for its swatch, in pixels; 0: no swatches.
    void setSwatchWidth(int pixels);
    int swatchWidth() const { return m_swatchWidth; }

    // Runs replace, which puts a whole new text in, and starts afresh: the
    // new lines have no colours yet, so they need not be marked one by one.
    void replaceWholeText(const std::function<void()> &replace);

    // Colours the blocks from first to last (both included) where needed.
    void prepare(const QTextBlock &first, const QTextBlock &last);
    // The spans of a block as coloured now (for spell checking on a menu).
    std::vector<grammar::Span> spans(const QTextBlock &block);
    // The colours drawn as swatches in a block prepared before.
    QList<ColourSwatches::Swatch> swatches(const QTextBlock &block) const;
    // True when every line's state is known; the idle work is then done.
    bool statesComplete() const;
    int knownStates() const { return m_known; }

Q_SIGNALS:
    // Formats of blocks changed outside a paint (settings): repaint.
    void restyled();

private:
    void contentsChange(int position, int removed, int added);
    // Works out states until the block number last is known.
    void advance(int last, qint64 budgetNanoseconds = -1);
    int stateBefore(const QTextBlock &block) const;
    // Sets the block's formats; false when it had none and needs none.
    bool format(QTextBlock block, int startState);
    void idleStep();
    void scheduleIdle();
    void restyle();

    QTextDocument *m_document;
    const grammar::Grammar *m_language = nullptr;
    std::unique_ptr<grammar::Lexer> m_lexer;
    TokenFormats m_formats;
    QTextCharFormat m_misspelled;
    const SpellChecker *m_spellChecker = nullptr;
    bool m_colouring = true;
    bool m_spellChecking = true;
    int m_swatchWidth = 0;
    int m_generation = 0; // bumped when settings change every block's look

    // Blocks 0 .. m_known-1 hold their end state as user state.
    int m_known = 0;
    // After an edit: states past m_editEnd that agree with what was stored
    // mean the blocks up to m_knownBeforeEdit need no new reading.
    int m_editEnd = -1;
    int m_knownBeforeEdit = 0;
    int m_blockCount = 1;
    bool m_applying = false;
    QTimer m_idle;
};
