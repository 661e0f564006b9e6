#pragma once

#include "find/rules/ReplaceSteps.h"
#include "find/rules/SearchState.h"

#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class TextView;

// Finds and replaces in the text view without holding the window. A text up
// to a threshold is searched and replaced at once, as always. A longer one is
// searched on another thread, in a copy of the text; the outcome is shown
// when it comes, unless the text or the search changed meanwhile, when the
// search is made again. Replace All goes through it a slice of matches per
// turn of the event loop, all of it one step the user can undo, with the view
// read-only until the last match is replaced. Either way the outcome is what
// searching and replacing at once would give.
class TextViewFinder : public QObject
{
    Q_OBJECT

public:
    using ShowOutcome = std::function<void(const SearchOutcome &)>;

    // The state is where find-next goes on from; show selects a match or beeps.
    TextViewFinder(TextView *view, SearchState &state, ShowOutcome show, QObject *parent = nullptr);
    ~TextViewFinder() override;

    // Texts of more characters than this are searched and replaced without
    // holding the window (for every finder; tests make it small).
    static constexpr qsizetype defaultBackgroundThreshold = 1024 * 1024;
    static void setBackgroundThreshold(qsizetype characters);
    static qsizetype backgroundThreshold();
    // A turn of the event loop replaces stretches of the text, each from a
    // match to the last match within so many characters, for so long; a
    // stretch of 1 holds one match, and 0 nanoseconds make one stretch a turn.
    static constexpr qint64 defaultSliceNanoseconds = 25'000'000;
    static constexpr qsizetype defaultStretch = 8 * 1024;
    static void setSlice(qint64 nanoseconds, qsizetype stretch);

    // Finds the state's search text from where the state says, then shows the
    // outcome and moves the state on. Asked again before the outcome is
    // shown, it goes on from there as many times.
    void findNext();
    // Replaces every occurrence of find, ignoring case, as one edit.
    void replaceAll(const QString &find, const QString &replacement);

    bool isSearching() const { return m_searching; }
    bool isReplacing() const { return m_steps != nullptr; }
    // Replaces the matches left at once: before the text is written or the
    // view shows something else. Nothing when no Replace All is going on.
    void finishReplacing();
    // Forgets the searches asked for and not yet shown (another file is shown).
    void cancelSearches();

Q_SIGNALS:
    // The last match of a Replace All going on in steps was replaced.
    void replacingFinished();

private:
    struct Search {
        quint64 generation = 0;
        quint64 revision = 0;
        SearchState before;
        SearchState after;
        SearchOutcome outcome;
    };

    bool inBackground() const;
    void startSearch();
    void searchDone(const Search &search);
    // Replaces matches until none is left or the time given is up (-1: no limit).
    void replaceSlice(qint64 budgetNanoseconds);

    TextView *m_view;
    SearchState &m_state;
    ShowOutcome m_show;
    bool m_searching = false;
    int m_queued = 0; // find-nexts asked for while one is on its way
    quint64 m_generation = 0;
    std::unique_ptr<ReplaceSteps> m_steps;
    bool m_firstSlice = true;
    // The view's revision after the last slice, and whether only the steps
    // have changed the text since they began.
    quint64 m_stepsRevision = 0;
    bool m_stepsOnly = true;
    QTimer m_nextSlice;
    // Last, so that it is gone (its thread finished) before the rest.
    QThreadPool m_searcher;
};
