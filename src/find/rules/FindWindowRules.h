#pragma once

#include "find/rules/SearchState.h"

#include <QString>

// What the find window's buttons do, apart from the window itself.
struct FindAction {
    // False when a needed field is empty: nothing happens, the window stays open.
    bool acted = false;
    // Replace and Replace All set the view's text to newText (an edit, even
    // when nothing matched).
    bool setsText = false;
    QString newText;
    // Find and Replace search afterwards; see SearchOutcome for a beep.
    bool searched = false;
    SearchOutcome search;
};

namespace FindWindowRules {

// Replace changes the text only of a view that can be edited.
bool replaceEnabled(bool viewEditable);
// Replace All also needs editing to be allowed.
bool replaceAllEnabled(bool allowEdit, bool viewEditable);

// Starts a new search from the beginning.
FindAction find(const QString &text, const QString &findField, SearchState &state);
// What find() does before it searches: the state set to look for findField
// from the beginning; false (and the state left) when the field is empty.
bool startFind(const QString &findField, SearchState &state);

// Replaces the first occurrence from the beginning, wherever the last search
// stopped, then looks for the replacement from where that search stopped.
FindAction replace(
    const QString &text, const QString &findField, const QString &replaceField, SearchState &state);

// Replaces every occurrence; selects nothing and leaves the search state.
FindAction replaceAll(const QString &text, const QString &findField, const QString &replaceField);
// Whether replaceAll() acts on these fields at all.
bool replaceAllActs(const QString &findField, const QString &replaceField);

} // namespace FindWindowRules
