#pragma once

#include <QChar>

#include <functional>

// The bracket that matches the one at a position: {}, () and [].
namespace BracketMatch {

// The position of the bracket matching the one at pos, looking at most limit
// characters away; -1 when pos holds no bracket or no match is found.
int matching(const std::function<QChar(int)> &characterAt, int size, int pos, int limit = 20000);

// The bracket next to the caret (before it first, as editors do), or -1.
int bracketAtCaret(const std::function<QChar(int)> &characterAt, int size, int caret);

} // namespace BracketMatch
