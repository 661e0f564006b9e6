#pragma once

#include <QString>

// Case-blind replacing for Replace and Replace All. The replacement is
// inserted exactly as typed. An empty find text changes nothing.

// The first occurrence of find, from the beginning of text.
QString replaceFirst(const QString &text, const QString &find, const QString &replacement);

// Every occurrence of find, left to right, without overlap, in one pass.
QString replaceAll(const QString &text, const QString &find, const QString &replacement);
