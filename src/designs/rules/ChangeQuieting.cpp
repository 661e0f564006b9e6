/*
 * Decides when a burst is due: the earlier of quiet after its last change and longest after its
 * first; with the defaults, changes at 0 and 100 are due at min(220, 800) = 220.
 */
#include "designs/rules/ChangeQuieting.h"

#include <algorithm>

ChangeQuieting::ChangeQuieting(qint64 quiet, qint64 longest)
    : m_quiet(std::max<qint64>(quiet, 0))
    , m_longest(std::max(longest, m_quiet))
{ }

void ChangeQuieting::note(qint64 now)
{
    if (!m_pending) {
        m_pending = true;
        m_first = now;
        m_last = now;
    }
    m_last = std::max(now, m_last);
}

qint64 ChangeQuieting::dueAt() const
{
    return std::min(m_last + m_quiet, m_first + m_longest);
}

qint64 ChangeQuieting::waitFrom(qint64 now) const
{
    return std::max<qint64>(dueAt() - now, 0);
}
