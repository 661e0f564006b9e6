#include "find/rules/SearchState.h"

int firstOccurrence(const QString &text, const QString &s, int from)
{
    const qsizetype index = qMax(from, 1) - 1;
    if (s.isEmpty() || index > text.size())
        return 0;
    const qsizetype found = text.indexOf(s, index, Qt::CaseInsensitive);
    return found < 0 ? 0 : int(found + 1);
}

SearchOutcome searchText(const QString &text, const QString &s, SearchState &state)
{
    SearchOutcome outcome;
    // A search for white space alone looks for that white space.
    const QString trimmed = s.trimmed().isEmpty() ? s : s.trimmed();
    const int trimmedAt = firstOccurrence(text, trimmed, state.startSearch);
    if (trimmedAt == 0)
        return outcome;

    const int untrimmedAt = firstOccurrence(text, s, state.startSearch);
    // Where only the trimmed text occurs, it is what gets selected.
    const int q = untrimmedAt != 0 ? untrimmedAt : trimmedAt;
    outcome.found = true;
    outcome.selectionStart = q - 1;
    outcome.selectionLength = int(untrimmedAt != 0 ? s.size() : trimmed.size());
    state.startSearch = outcome.selectionStart + outcome.selectionLength + 1;

    // The line before the match's line becomes the first visible one.
    const qsizetype counted = qMin<qsizetype>(state.startSearch, text.size());
    outcome.scrollLine = int(QStringView(text).first(counted).count(u'\n')) - 1;
    return outcome;
}
