#pragma once

#include <QtGlobal>

// When a burst of changes on disk is handled: a short while after the last
// change, so that unpacking thousands of files is one pass, yet never later
// than a set while after the first change, so that a burst that goes on and
// on still shows. Times are milliseconds of any one steady clock.
class ChangeQuieting
{
public:
    static constexpr qint64 defaultQuiet = 120;
    static constexpr qint64 defaultLongest = 800;

    explicit ChangeQuieting(qint64 quiet = defaultQuiet, qint64 longest = defaultLongest);

    // A change came at now.
    void note(qint64 now);
    bool isPending() const { return m_pending; }
    // When the changes noted are due to be handled.
    qint64 dueAt() const;
    // How long from now until then (never less than nothing).
    qint64 waitFrom(qint64 now) const;
    // The changes are handled: the next one starts a new burst.
    void handled() { m_pending = false; }

private:
    qint64 m_quiet;
    qint64 m_longest;
    bool m_pending = false;
    qint64 m_first = 0;
    qint64 m_last = 0;
};
