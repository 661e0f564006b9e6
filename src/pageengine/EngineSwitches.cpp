#include "EngineSwitches.h"

#include <QtGlobal>

#include <utility>

namespace {

constexpr char variable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

} // namespace

QByteArray EngineSwitches::switches()
{
    return QByteArrayLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp"
                             " --proxy-server=http://127.0.0.1:0"
                             " --proxy-bypass-list=<-loopback>");
}

EngineSwitches::EngineSwitches()
{
    static bool first = true;
    if (!std::exchange(first, false))
        return;
    m_given = true;
    m_had = qEnvironmentVariableIsSet(variable);
    m_before = qgetenv(variable);
    // Given last, they win over the same switches given before.
    qputenv(variable, m_before.isEmpty() ? switches() : m_before + ' ' + switches());
}

EngineSwitches::~EngineSwitches()
{
    if (!m_given)
        return;
    if (m_had)
        qputenv(variable, m_before);
    else
        qunsetenv(variable);
}
