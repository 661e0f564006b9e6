#pragma once

#include "find/rules/SearchState.h"

#include <QString>

// What the find window searches and changes: the main window's text view,
// seen through this much and no more.
class FindTarget
{
public:
    virtual ~FindTarget() = default;

    virtual QString searchedText() const = 0;
    // Where the last search stopped, shared with find-next.
    virtual SearchState &searchProgress() = 0;
    // Whether the text may be changed (never a read-only or hidden view).
    virtual bool viewAcceptsReplacing() const = 0;
    // Puts the new text in; false (and nothing changed) when not accepted.
    virtual bool replaceViewText(const QString &text) = 0;
    // Selects and shows a match, or beeps when there is none.
    virtual void showSearchOutcome(const SearchOutcome &outcome) = 0;
    // Finds the search progress's text from where it stopped and shows the
    // outcome, now or, in a long text, once it is found.
    virtual void findNext() = 0;
    // Replaces every occurrence as one edit (in a long text, in steps that
    // the user cannot interrupt with edits of their own).
    virtual void replaceAll(const QString &find, const QString &replacement) = 0;
};
