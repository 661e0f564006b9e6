/*
 * Colours a QTextDocument only as far as it is shown or idle time allows. prepare() and spans()
 * call advance(), which lexes lines from the first one whose end state is unknown and stores each
 * end state as the block's user state. An idle timer runs advance() in short slices. format()
 * lexes one block from the state before it and turns the result into format ranges for colours,
 * misspellings and swatch gaps. It records in a BlockLook what it used, so prepare() formats again
 * only blocks whose text, start state or generation changed. contentsChange() marks edited blocks
 * stale and pulls m_known back to the edit.
 */
#include "textview/LazyHighlighter.h"

#include "textview/SpellChecker.h"
#include "textview/rules/Languages.h"

#include <QElapsedTimer>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// What a block was last coloured with; a block whose text, start state or
// settings have changed since is coloured again.
class BlockLook : public QTextBlockUserData
{
public:
    // Differs from the -1 that prepare() passes when not lexing; stale starts true anyway, so a
    // new look is always formatted once.
    int startState = -2;
    // m_generation starts at 0 and only grows, so a new look never matches it.
    int generation = -1;
    bool stale = true;
    QList<ColourSwatches::Swatch> swatches;
};

// Attaches a look on a block's first use; the document owns user data set on its blocks.
BlockLook *lookOf(QTextBlock &block)
{
    auto *look = static_cast<BlockLook *>(block.userData());
    if (!look) {
        look = new BlockLook;
        block.setUserData(look);
    }
    return look;
}

// Idle work runs in slices this long, so typing stays smooth.
constexpr qint64 idleSlice = 6'000'000;

} // namespace

LazyHighlighter::LazyHighlighter(QTextDocument *document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    m_misspelled.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    m_misspelled.setUnderlineColor(QColor(0xd0, 0x20, 0x20));
    // Kept so contentsChange() can tell how many blocks an edit added or removed.
    m_blockCount = document->blockCount();
    // A zero-interval single shot runs idleStep() once the event loop is free; scheduleIdle()
    // starts it again while states remain unknown.
    m_idle.setSingleShot(true);
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &LazyHighlighter::idleStep);
    connect(document, &QTextDocument::contentsChange, this, &LazyHighlighter::contentsChange);
}

LazyHighlighter::~LazyHighlighter() = default;

void LazyHighlighter::setLanguage(const grammar::Grammar *language)
{
    m_language = language;
    // States from another grammar mean nothing to the new lexer, so all are read again from block
    // 0 and any edit shortcut is dropped.
    m_lexer = language ? std::make_unique<grammar::Lexer>(*language) : nullptr;
    m_known = 0;
    m_editEnd = -1;
    restyle();
    scheduleIdle();
}

void LazyHighlighter::setColouring(bool on)
{
    // An unchanged setting returns early, so it neither bumps the generation nor asks for a
    // repaint.
    if (m_colouring == on)
        return;
    m_colouring = on;
    restyle();
    scheduleIdle();
}

void LazyHighlighter::setSpellChecker(const SpellChecker *checker)
{
    m_spellChecker = checker;
    restyle();
}

void LazyHighlighter::setSpellChecking(bool on)
{
    if (m_spellChecking == on)
        return;
    m_spellChecking = on;
    restyle();
}

void LazyHighlighter::setFormats(const TokenFormats &formats)
{
    m_formats = formats;
    restyle();
}

void LazyHighlighter::setSwatchWidth(int pixels)
{
    if (m_swatchWidth == pixels)
        return;
    m_swatchWidth = pixels;
    restyle();
}

// Every BlockLook now has an older generation, so prepare() formats each block again when it is
// next shown.
void LazyHighlighter::restyle()
{
    ++m_generation;
    Q_EMIT restyled();
}

bool LazyHighlighter::statesComplete() const
{
    // Nothing needs lexing when there is no lexer or colouring is off.
    return !m_lexer || !m_colouring || m_known >= m_document->blockCount();
}

void LazyHighlighter::scheduleIdle()
{
    if (!statesComplete())
        m_idle.start();
}

void LazyHighlighter::idleStep()
{
    // Aims at the last block but stops after one slice; scheduleIdle() queues the next slice until
    // statesComplete().
    advance(m_document->blockCount() - 1, idleSlice);
    scheduleIdle();
}

void LazyHighlighter::contentsChange(int position, int removed, int added)
{
    Q_UNUSED(removed);
    // Changes made while prepare() or replaceWholeText() set m_applying are not edits and must not
    // reset states.
    if (m_applying)
        return;
    const int count = m_document->blockCount();
    const QTextBlock first = m_document->findBlock(position);
    // The block holding the end of the inserted text; past the end of the document it is invalid,
    // so the last block is used.
    QTextBlock last = m_document->findBlock(position + added);
    if (!last.isValid())
        last = m_document->lastBlock();
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        if (auto *look = static_cast<BlockLook *>(block.userData()))
            look->stale = true;
        if (block == last)
            break;
    }
    const int firstNumber = first.isValid() ? first.blockNumber() : 0;
    // Example: 100 states known, 200 blocks before and 203 after, edit in blocks 10 to 13.
    // m_knownBeforeEdit becomes max(103, 10) = 103, m_editEnd 13 and m_known 10. The max keeps the
    // old boundary from falling below the edit when lines were removed.
    if (firstNumber < m_known) {
        // Lines after the edit keep their states (moved with their blocks);
        // they are valid again once a state after the edit agrees.
        m_knownBeforeEdit = std::max(m_known + (count - m_blockCount), firstNumber);
        m_editEnd = last.isValid() ? last.blockNumber() : count - 1;
        m_known = firstNumber;
    } else {
        // The edit lies past every known state, so none is lost; any earlier edit's shortcut is
        // dropped.
        m_editEnd = -1;
    }
    m_blockCount = count;
    scheduleIdle();
}

void LazyHighlighter::replaceWholeText(const std::function<void()> &replace)
{
    // The outer value is restored, so a nested call leaves the caller's flag as it was.
    const bool applying = m_applying;
    m_applying = true;
    replace();
    m_applying = applying;
    // The lines between are new; the first and the last may be kept blocks.
    for (QTextBlock block : { m_document->firstBlock(), m_document->lastBlock() }) {
        if (auto *look = static_cast<BlockLook *>(block.userData()))
            look->stale = true;
    }
    m_known = 0;
    m_editEnd = -1;
    m_blockCount = m_document->blockCount();
    scheduleIdle();
}

void LazyHighlighter::advance(int last, qint64 budgetNanoseconds)
{
    // Already known up to last, or nothing to lex.
    if (!m_lexer || m_known > last)
        return;
    // A budget of -1, as prepare() and spans() pass, never stops early.
    QElapsedTimer timer;
    timer.start();
    QTextBlock block = m_document->findBlockByNumber(m_known);
    // Block 0 starts from the lexer's initial state; any other starts from the end state stored in
    // the block before, which is known because it lies below m_known.
    int state = m_known == 0 ? m_lexer->initialState() : block.previous().userState();
    while (block.isValid() && m_known <= last) {
        const int end = m_lexer->lexLine(block.text(), state, nullptr);
        const int number = m_known;
        // After the edited range and below the old boundary, an end state equal to the stored one
        // means the following lines would lex as before. In the example, block 14 agreeing makes
        // m_known jump to 103 and lexing continues from block 102's stored state.
        if (m_editEnd >= 0 && number > m_editEnd && number < m_knownBeforeEdit && block.userState() == end) {
            m_known = m_knownBeforeEdit;
            m_editEnd = -1;
            if (m_known > last)
                return;
            block = m_document->findBlockByNumber(m_known);
            state = block.previous().userState();
            continue;
        }
        block.setUserState(end);
        state = end;
        ++m_known;
        // Once the re-read reaches the old boundary, there is nothing left to skip.
        if (m_editEnd >= 0 && m_known >= m_knownBeforeEdit)
            m_editEnd = -1;
        block = block.next();
        // Lines may be long: the clock is read after each one.
        if (budgetNanoseconds >= 0 && timer.nsecsElapsed() > budgetNanoseconds)
            return;
    }
}

int LazyHighlighter::stateBefore(const QTextBlock &block) const
{
    // Needs m_lexer and the previous block's state known, which callers ensure by calling
    // advance() first.
    return block.blockNumber() == 0 ? m_lexer->initialState() : block.previous().userState();
}

void LazyHighlighter::prepare(const QTextBlock &first, const QTextBlock &last)
{
    if (!first.isValid())
        return;
    const bool lexing = m_lexer && m_colouring;
    // States up to last are worked out first, so stateBefore() is valid for every block in the
    // range.
    if (lexing)
        advance(last.isValid() ? last.blockNumber() : m_document->blockCount() - 1);
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        // -1 stands for "not lexed", so turning colouring on or off changes the start state and
        // reformats.
        const int start = lexing ? stateBefore(block) : -1;
        BlockLook *look = lookOf(block);
        // Told block by block, the layout lays out just that block again.
        if ((look->stale || look->startState != start || look->generation != m_generation)
            && format(block, start)) {
            // markContentsDirty() reports a content change; m_applying keeps contentsChange() from
            // treating it as an edit.
            m_applying = true;
            m_document->markContentsDirty(block.position(), block.length());
            m_applying = false;
        }
        if (block == last)
            break;
    }
}

std::vector<grammar::Span> LazyHighlighter::spans(const QTextBlock &block)
{
    std::vector<grammar::Span> spans;
    if (!block.isValid())
        return spans;
    const QString text = block.text();
    if (m_lexer && m_colouring) {
        // States before this block must be known before it can be lexed alone.
        advance(block.blockNumber());
        m_lexer->lexLine(text, stateBefore(block), &spans);
    } else if (!text.isEmpty()) {
        // Plain text is all prose.
        spans.push_back({ 0, int(text.size()), TokenKind::Text });
    }
    return spans;
}

QList<ColourSwatches::Swatch> LazyHighlighter::swatches(const QTextBlock &block) const
{
    const auto *look = static_cast<const BlockLook *>(block.userData());
    // A block never formatted has no look and so no swatches.
    return look ? look->swatches : QList<ColourSwatches::Swatch>();
}

bool LazyHighlighter::format(QTextBlock block, int startState)
{
    // The look is recorded first, so prepare() skips this block until its text, start state or
    // generation changes again.
    BlockLook *look = lookOf(block);
    look->startState = startState;
    look->generation = m_generation;
    look->stale = false;
    look->swatches.clear();

    const QString text = block.text();
    std::vector<grammar::Span> spans;
    // With a lexer but colouring off, the span list stays empty, so no misspellings or swatches
    // are found.
    if (m_lexer && m_colouring)
        m_lexer->lexLine(text, startState, &spans);
    else if (!text.isEmpty() && !m_lexer)
        spans.push_back({ 0, int(text.size()), TokenKind::Text });

    QList<QTextLayout::FormatRange> ranges;
    if (m_colouring) {
        for (const grammar::Span &span : spans) {
            const QTextCharFormat &format = m_formats.format(span.kind);
            // Token kinds whose format sets nothing add no range.
            if (format.isValid() && !format.properties().isEmpty())
                ranges.append({ span.start, span.length, format });
        }
    }
    if (m_spellChecking && m_spellChecker && m_spellChecker->isReady()) {
        for (const grammar::Span &span : spans) {
            // Checking stops once the range count passes the limit, since the line will be shown
            // plain anyway.
            if (!isProse(span.kind) || ranges.size() > mostFormatRanges)
                continue;
            const QStringView prose = QStringView(text).sliced(span.start, span.length);
            for (const WordRange &word : wordsToCheck(prose)) {
                if (ranges.size() > mostFormatRanges)
                    break;
                if (!m_spellChecker->isCorrect(prose.sliced(word.start, word.length).toString()))
                    ranges.append({ span.start + word.start, word.length, m_misspelled });
            }
        }
    }
    // Swatches are looked for only while the line can still keep its ranges.
    if (m_colouring && m_swatchWidth > 0 && m_lexer && Languages::showsSwatches(m_language)
        && ranges.size() <= mostFormatRanges)
        look->swatches = ColourSwatches::find(text, spans);
    for (const ColourSwatches::Swatch &swatch : std::as_const(look->swatches)) {
        // The character before the colour gets extra room after it; the
        // swatch is drawn there, and the text itself is never changed.
        if (swatch.start == 0)
            continue;
        QTextCharFormat gap;
        gap.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        gap.setFontLetterSpacing(m_swatchWidth);
        ranges.append({ swatch.start - 1, 1, gap });
    }
    // Example: 1001 ranges exceed mostFormatRanges, so the line is shown plain and its swatches
    // are dropped with it.
    if (ranges.size() > mostFormatRanges) {
        ranges.clear();
        look->swatches.clear();
    }

    QTextLayout *layout = block.layout();
    // false when there was nothing before and nothing now, so prepare() skips the relayout.
    // Otherwise setFormats() runs even with an empty list, clearing old formats.
    if (ranges.isEmpty() && layout->formats().isEmpty())
        return false;
    layout->setFormats(ranges);
    return true;
}
