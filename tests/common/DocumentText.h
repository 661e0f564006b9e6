#pragma once

#include <QString>

class QTextDocument;

// What a text document holds, read back character by character with its
// line ends as '\n': what a text view's own copy of its text must equal.
QString documentText(const QTextDocument *document);
