#include "find/rules/ReplaceSteps.h"

ReplaceSteps::ReplaceSteps(const QString &text, const QString &find, const QString &replacement)
    : m_text(text)
    , m_find(find)
    , m_replacement(replacement)
    , m_matcher(find, Qt::CaseInsensitive)
    , m_done(find.isEmpty())
{ }

std::optional<ReplaceSteps::Edit> ReplaceSteps::next()
{
    if (m_done)
        return std::nullopt;
    const qsizetype at = m_matcher.indexIn(m_text, m_from);
    if (at < 0) {
        m_done = true;
        return std::nullopt;
    }
    const qsizetype shift = m_count * (m_replacement.size() - m_find.size());
    m_from = at + m_find.size();
    ++m_count;
    return Edit { at + shift, m_find.size() };
}
