#include "find/TextViewFinder.h"

#include "find/rules/TextReplace.h"
#include "textview/TextView.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>

#include <atomic>

namespace {

std::atomic<qsizetype> threshold { TextViewFinder::defaultBackgroundThreshold };
// A turn of the event loop replaces matches for this long, and the view then
// lays out and paints what changed.
std::atomic<qint64> sliceNanoseconds { TextViewFinder::defaultSliceNanoseconds };
// Replacing a stretch at a time rather than a match at a time keeps the
// document from growing a piece per match: the pieces of the stretch go and
// as many come.
std::atomic<qsizetype> stretch { TextViewFinder::defaultStretch };

} // namespace

TextViewFinder::TextViewFinder(TextView *view, SearchState &state, ShowOutcome show, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_state(state)
    , m_show(std::move(show))
{
    m_searcher.setMaxThreadCount(1);
    m_nextSlice.setSingleShot(true);
    m_nextSlice.setInterval(0);
    connect(&m_nextSlice, &QTimer::timeout, this, [this] { replaceSlice(sliceNanoseconds); });
}

TextViewFinder::~TextViewFinder()
{
    // An outcome still on its way is dropped with this object's events.
    m_searcher.waitForDone();
}

void TextViewFinder::setBackgroundThreshold(qsizetype characters)
{
    threshold = characters;
}

qsizetype TextViewFinder::backgroundThreshold()
{
    return threshold;
}

void TextViewFinder::setSlice(qint64 nanoseconds, qsizetype characters)
{
    sliceNanoseconds = nanoseconds;
    stretch = characters;
}

bool TextViewFinder::inBackground() const
{
    return m_view->document()->characterCount() > threshold;
}

void TextViewFinder::findNext()
{
    if (m_searching || isReplacing()) {
        ++m_queued;
        return;
    }
    if (!inBackground()) {
        m_show(::searchText(m_view->text(), m_state.searchString, m_state));
        return;
    }
    startSearch();
}

void TextViewFinder::startSearch()
{
    m_searching = true;
    Search search;
    search.generation = m_generation;
    search.revision = m_view->revision();
    search.before = m_state;
    const QString text = m_view->text();
    m_searcher.start([this, search, text]() mutable {
        search.after = search.before;
        search.outcome = ::searchText(text, search.after.searchString, search.after);
        QMetaObject::invokeMethod(
            this, [this, search] { searchDone(search); }, Qt::QueuedConnection);
    });
}

void TextViewFinder::searchDone(const Search &search)
{
    if (search.generation != m_generation)
        return; // cancelled
    m_searching = false;
    if (search.before.startSearch != m_state.startSearch
        || search.before.searchString != m_state.searchString) {
        // A new search began meanwhile: it starts afresh.
        m_queued = 0;
        startSearch();
        return;
    }
    if (search.revision != m_view->revision()) {
        startSearch(); // the text changed: its copy is out of date
        return;
    }
    m_state = search.after;
    m_show(search.outcome);
    if (m_queued > 0) {
        --m_queued;
        findNext();
    }
}

void TextViewFinder::cancelSearches()
{
    ++m_generation;
    m_queued = 0;
    m_searching = false;
}

void TextViewFinder::replaceAll(const QString &find, const QString &replacement)
{
    finishReplacing();
    if (!inBackground()) {
        m_view->replaceText(::replaceAll(m_view->text(), find, replacement));
        return;
    }
    m_steps = std::make_unique<ReplaceSteps>(m_view->text(), find, replacement);
    m_firstSlice = true;
    m_stepsRevision = m_view->revision();
    m_stepsOnly = true;
    m_view->setBusy(true);
    replaceSlice(sliceNanoseconds);
}

void TextViewFinder::finishReplacing()
{
    if (isReplacing())
        replaceSlice(-1);
}

void TextViewFinder::replaceSlice(qint64 budgetNanoseconds)
{
    QElapsedTimer clock;
    clock.start();
    QTextCursor cursor(m_view->document());
    // Every slice joins the first one's edit: one undo takes them all back.
    if (m_firstSlice)
        cursor.beginEditBlock();
    else
        cursor.joinPreviousEditBlock();
    m_firstSlice = false;
    // Only edits of the steps' own make the text they put together.
    if (m_view->revision() != m_stepsRevision)
        m_stepsOnly = false;
    while (const std::optional<ReplaceSteps::Edit> edit = m_steps->next(stretch)) {
        cursor.setPosition(int(edit->position));
        cursor.setPosition(int(edit->position + edit->length), QTextCursor::KeepAnchor);
        cursor.insertText(edit->text);
        if (budgetNanoseconds >= 0 && clock.nsecsElapsed() > budgetNanoseconds)
            break;
    }
    cursor.endEditBlock();
    m_stepsRevision = m_view->revision();
    if (!m_steps->done()) {
        m_nextSlice.start();
        return;
    }
    m_nextSlice.stop();
    if (m_stepsOnly)
        m_view->adoptText(m_steps->result());
    m_steps.reset();
    m_view->setBusy(false);
    Q_EMIT replacingFinished();
    if (m_queued > 0) {
        --m_queued;
        findNext();
    }
}
