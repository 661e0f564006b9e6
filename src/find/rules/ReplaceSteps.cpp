#include "find/rules/ReplaceSteps.h"

ReplaceSteps::ReplaceSteps(const QString &text, const QString &find, const QString &replacement)
    : m_text(text)
    , m_find(find)
    , m_replacement(replacement)
    , m_matcher(find, Qt::CaseInsensitive)
{
    m_next = find.isEmpty() ? -1 : m_matcher.indexIn(m_text, 0);
    m_done = m_next < 0;
}

std::optional<ReplaceSteps::Edit> ReplaceSteps::next(qsizetype span)
{
    if (m_done)
        return std::nullopt;
    const qsizetype start = m_next;
    QString replaced;
    qsizetype copied = start;
    qsizetype at = start;
    do {
        replaced.append(QStringView(m_text).sliced(copied, at - copied));
        replaced.append(m_replacement);
        copied = at + m_find.size();
        ++m_count;
        at = m_matcher.indexIn(m_text, copied);
    } while (at >= 0 && at - start < span);
    m_next = at;
    m_done = at < 0;
    if (m_result.isEmpty())
        m_result.reserve(m_text.size());
    m_result.append(QStringView(m_text).sliced(m_resultEnd, start - m_resultEnd));
    m_result.append(replaced);
    m_resultEnd = copied;
    Edit edit { start + m_shift, copied - start, replaced };
    m_shift += replaced.size() - edit.length;
    return edit;
}

QString ReplaceSteps::result() const
{
    if (m_resultEnd == 0)
        return m_text;
    QString whole = m_result;
    whole.append(QStringView(m_text).sliced(m_resultEnd));
    return whole;
}
