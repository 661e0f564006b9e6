#include "archives/ArchiveLocale.h"

#include <QStringDecoder>

ArchiveLocale::ArchiveLocale()
{
    m_utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    m_plain = ::newlocale(LC_CTYPE_MASK, "C", nullptr);
    if (m_utf8)
        m_previous = ::uselocale(m_utf8);
}

ArchiveLocale::~ArchiveLocale()
{
    if (m_previous)
        ::uselocale(m_previous);
    if (m_utf8)
        ::freelocale(m_utf8);
    if (m_plain)
        ::freelocale(m_plain);
}

void ArchiveLocale::useUtf8(bool utf8)
{
    locale_t wanted = utf8 ? m_utf8 : m_plain;
    if (wanted && m_previous)
        ::uselocale(wanted);
}

bool isUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}
