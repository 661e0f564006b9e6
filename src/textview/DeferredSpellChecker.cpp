/*
 * Wraps a maker and calls it at most once, on the first isReady(), isCorrect() or suggestions();
 * after that, every call is passed on to the checker it made.
 */
#include "textview/DeferredSpellChecker.h"

namespace {

// No dictionary: no word is ever reported.
class NoChecker : public SpellChecker
{
public:
    // Not ready, and it reports every word as correct, so nothing is ever marked.
    bool isReady() const override { return false; }
    bool isCorrect(const QString &) const override { return true; }
    QStringList suggestions(const QString &) const override { return {}; }
};

} // namespace

DeferredSpellChecker::DeferredSpellChecker(Maker make)
    : m_make(std::move(make))
{ }

DeferredSpellChecker::~DeferredSpellChecker() = default;

const SpellChecker &DeferredSpellChecker::checker() const
{
    if (!m_checker) {
        if (m_make)
            m_checker = m_make();
        // When there is no maker, or the maker returns nullptr, a NoChecker stands in. m_checker
        // is then set, so the maker is never asked again.
        if (!m_checker)
            m_checker = std::make_unique<NoChecker>();
    }
    return *m_checker;
}

bool DeferredSpellChecker::isReady() const
{
    return checker().isReady();
}

bool DeferredSpellChecker::isCorrect(const QString &word) const
{
    return checker().isCorrect(word);
}

QStringList DeferredSpellChecker::suggestions(const QString &word) const
{
    return checker().suggestions(word);
}
