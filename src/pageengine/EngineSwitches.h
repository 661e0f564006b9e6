#pragma once

#include <QByteArray>

// The engine's own switches that keep a design's page off every network,
// below the requests the page's guard refuses:
// - WebRTC sends UDP only through a proxy that carries it, and there is none
//   (--force-webrtc-ip-handling-policy=disable_non_proxied_udp);
// - whatever still connects without a request (WebRTC's TCP to a TURN
//   server, WebTransport, preconnections) goes to a proxy on port 0, where
//   nothing can listen, so it fails at once without leaving the machine
//   (--proxy-server with loopback taken off the implicit bypass list).
// The engine reads them once, as its first profile is made; they are given
// through its variable for that time only and then taken back, so that no
// program started from this one inherits them. Later copies change nothing.
class EngineSwitches
{
public:
    EngineSwitches();
    ~EngineSwitches();
    EngineSwitches(const EngineSwitches &) = delete;
    EngineSwitches &operator=(const EngineSwitches &) = delete;

    static QByteArray switches();

private:
    bool m_given = false;
    bool m_had = false;
    QByteArray m_before;
};
