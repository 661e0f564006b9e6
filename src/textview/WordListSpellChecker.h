#pragma once

#include "textview/SpellChecker.h"

#include <QSet>

// A checker that knows only the words it is given, ignoring case: for tests
// and for words the user teaches.
class WordListSpellChecker : public SpellChecker
{
public:
    explicit WordListSpellChecker(const QStringList &words);

    bool isReady() const override { return true; }
    bool isCorrect(const QString &word) const override;
    // Known words that differ from word by one letter.
    QStringList suggestions(const QString &word) const override;

private:
    QSet<QString> m_words;
};
