#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

// Says whether a word is spelled right and what it may have meant.
class SpellChecker
{
public:
    virtual ~SpellChecker();

    // False when there is nothing to check with (no dictionary): then no word
    // is ever reported.
    virtual bool isReady() const = 0;
    virtual bool isCorrect(const QString &word) const = 0;
    virtual QStringList suggestions(const QString &word) const = 0;
};

// The words of a piece of prose worth checking: runs of letters (with inner
// apostrophes), leaving out words with digits, capitals inside or that are too
// short to judge.
struct WordRange {
    int start;
    int length;
    friend bool operator==(const WordRange &, const WordRange &) = default;
};
QList<WordRange> wordsToCheck(QStringView text);

// The installed dictionaries for the user's language (Hunspell), or a checker
// that is not ready when there are none. They are looked for and read when a
// word is first checked (or readiness asked), not by this call.
std::unique_ptr<SpellChecker> systemSpellChecker();
