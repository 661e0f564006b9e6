#pragma once

#include "textview/SpellChecker.h"

#include <functional>
#include <memory>

// A checker made only when a word is first checked: reading a language's
// dictionaries takes longer than opening the window, and a run that never
// shows prose with spell checking on need not read them at all.
class DeferredSpellChecker : public SpellChecker
{
public:
    // Gives the checker, or nullptr when there is nothing to check with.
    using Maker = std::function<std::unique_ptr<SpellChecker>()>;

    explicit DeferredSpellChecker(Maker make);
    ~DeferredSpellChecker() override;

    // Whether the checker has been made.
    bool isMade() const { return m_checker != nullptr; }

    bool isReady() const override;
    bool isCorrect(const QString &word) const override;
    QStringList suggestions(const QString &word) const override;

private:
    const SpellChecker &checker() const;

    const Maker m_make;
    mutable std::unique_ptr<SpellChecker> m_checker;
};
