#pragma once

#include <QByteArray>

#include <locale.h>

// libarchive reads and writes names in the character set of the calling
// thread's locale. Archive work runs in UTF-8 whatever the user's locale, so
// that names flagged as UTF-8 in a zip are taken byte for byte, and a name
// that is no UTF-8 can be written unflagged (as raw bytes) by switching to
// the plain C locale for it.
class ArchiveLocale
{
public:
    ArchiveLocale();
    ~ArchiveLocale();
    ArchiveLocale(const ArchiveLocale &) = delete;
    ArchiveLocale &operator=(const ArchiveLocale &) = delete;

    // Makes the thread's character set UTF-8 (true) or plain bytes (false).
    void useUtf8(bool utf8);

private:
    locale_t m_utf8 = nullptr;
    locale_t m_plain = nullptr;
    locale_t m_previous = nullptr;
};

// Whether bytes are valid UTF-8.
bool isUtf8(const QByteArray &bytes);
