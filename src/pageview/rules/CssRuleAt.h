#pragma once

#include <QString>

// The rule of a style sheet the text view's caret is in, for the Page view
// to outline the elements its selector matches.
namespace CssRuleAt {

// The selector of the innermost style rule whose selector or block holds
// position (a character offset into css), with comments removed and white
// space collapsed; empty when the position lies in no style rule (between
// rules, in a comment, in an at-rule's own prelude such as "@media screen").
QString selectorAt(const QString &css, int position);

// The selector as a document can be asked for it: pseudo-elements
// ("::before", ":after") are dropped, since they match no element of their
// own; what is left styles the elements that carry them.
QString matchable(const QString &selector);

} // namespace CssRuleAt
