#pragma once

#include "textview/SpellChecker.h"

#include <QHash>

#include <memory>

class Hunspell;

// Hunspell with a dictionary pair (name.aff and name.dic). A missing or
// unreadable pair gives a checker that is not ready.
class HunspellSpellChecker : public SpellChecker
{
public:
    HunspellSpellChecker(const QString &affixPath, const QString &dictionaryPath);
    ~HunspellSpellChecker() override;

    // The dictionary for a locale name such as "en_US" in the usual folders
    // (…/share/hunspell and …/share/myspell of the data folders), or empty.
    static QString findDictionary(const QString &localeName);

    bool isReady() const override;
    bool isCorrect(const QString &word) const override;
    QStringList suggestions(const QString &word) const override;

private:
    QByteArray encode(const QString &word, bool *ok) const;

    std::unique_ptr<Hunspell> m_hunspell;
    bool m_utf8 = true;
    mutable QHash<QString, bool> m_known; // most words come up again and again
};
