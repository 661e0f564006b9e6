#pragma once

#include <QByteArray>
#include <QString>

// The requests the browser preview answers, read without the network: a
// plain HTTP/1.x request head for a file of one design, under a path that
// starts with the preview's secret token ("/<token>/css/extra.css").
namespace PreviewRequest {

// The longest request head read; a longer one is refused.
inline constexpr int maxHeadBytes = 16 * 1024;

enum class Verdict {
    Serve, // relativePath names a file of the design
    BadRequest, // 400: not a request this server understands
    NotFound, // 404: no token, a wrong token, or a path out of the design
    MethodNotAllowed, // 405: anything but GET and HEAD
};

struct Parsed {
    Verdict verdict = Verdict::BadRequest;
    bool headOnly = false; // HEAD: the answer's head without its body
    QString relativePath; // inside the design, '/'-separated, never empty when served
};

// The length of the request head at the start of bytes (up to and including
// the blank line that ends it); 0 while it has not all arrived.
int headLength(const QByteArray &bytes);

// What to answer to the request head: token is the preview's, port the one
// it listens on (the Host header must name the loopback address and it).
// A request for the token's folder itself names page.
Parsed parse(const QByteArray &head, const QByteArray &token, quint16 port, const QString &page);

// The status line's code and reason for a verdict that is not Serve.
QByteArray statusLine(Verdict verdict);

// A random token of 128 bits, as 32 hexadecimal digits, from the system's
// source of randomness.
QByteArray newToken();

} // namespace PreviewRequest
