#pragma once

#include <QString>

// Where find-next goes on from and what it looks for; kept by the main window
// for the whole run, not per file.
struct SearchState {
    // Character position, counted from 1, where the next search starts; 0 is
    // the beginning.
    int startSearch = 0;
    QString searchString;
};

struct SearchOutcome {
    // False: beep, and leave the selection, the scroll position and the state.
    bool found = false;
    int selectionStart = 0; // from 0, in characters
    int selectionLength = 0;
    // First visible line, from 0; -1 (a match in the first line) means the top.
    int scrollLine = -1;
};

// The first occurrence of s in text at or after position from (counted from 1,
// 0 counting as 1), ignoring case; 0 when there is none.
int firstOccurrence(const QString &text, const QString &s, int from);

// Finds s from state.startSearch, selects the match and moves startSearch past
// it. Matching ignores case. The test for a match ignores white space around
// s; the selection is of s itself where it occurs from there, otherwise of the
// trimmed text. An empty s finds nothing.
SearchOutcome searchText(const QString &text, const QString &s, SearchState &state);
