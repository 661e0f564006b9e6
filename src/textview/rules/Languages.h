#pragma once

#include "textview/rules/Grammar.h"

#include <QString>

// The languages the text view colours, each a table of states and rules.
namespace Languages {

const grammar::Grammar &css();
const grammar::Grammar &html(); // with CSS in <style> and JavaScript in <script>
const grammar::Grammar &javascript();
const grammar::Grammar &xml(); // also property lists

// The language for a file, by its name's extension; nullptr for plain text.
const grammar::Grammar *forFileName(const QString &fileName);

// Whether colour swatches belong in files of this language.
bool showsSwatches(const grammar::Grammar *language);

} // namespace Languages
