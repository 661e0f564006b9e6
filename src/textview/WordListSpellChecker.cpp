#include "textview/WordListSpellChecker.h"

#include <algorithm>

WordListSpellChecker::WordListSpellChecker(const QStringList &words)
{
    for (const QString &word : words)
        m_words.insert(word.toLower());
}

bool WordListSpellChecker::isCorrect(const QString &word) const
{
    return m_words.contains(word.toLower());
}

QStringList WordListSpellChecker::suggestions(const QString &word) const
{
    const QString lower = word.toLower();
    QStringList found;
    for (const QString &known : m_words) {
        if (known.size() != lower.size())
            continue;
        int differences = 0;
        for (qsizetype i = 0; i < known.size() && differences < 2; ++i)
            differences += known.at(i) != lower.at(i);
        if (differences == 1)
            found.append(known);
    }
    std::sort(found.begin(), found.end());
    return found;
}
