#include "pageview/rules/PreviewRequest.h"

#include <QList>
#include <QRandomGenerator>
#include <QUrl>

namespace {

// Compares in time that does not depend on where the first difference lies.
bool sameSecret(const QByteArray &given, const QByteArray &secret)
{
    if (given.size() != secret.size() || secret.isEmpty())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < secret.size(); ++i)
        difference |= static_cast<unsigned char>(given[i] ^ secret[i]);
    return difference == 0;
}

bool hostIsOurs(const QByteArray &host, quint16 port)
{
    const QByteArray suffix = ':' + QByteArray::number(port);
    return host == "127.0.0.1" + suffix || host.toLower() == "localhost" + suffix;
}

PreviewRequest::Parsed refused(PreviewRequest::Verdict verdict)
{
    PreviewRequest::Parsed parsed;
    parsed.verdict = verdict;
    return parsed;
}

} // namespace

namespace PreviewRequest {

int headLength(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    return end < 0 ? 0 : int(end + 4);
}

Parsed parse(const QByteArray &head, const QByteArray &token, quint16 port, const QString &page)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
    if (request.size() != 3 || !request[2].startsWith("HTTP/1."))
        return refused(Verdict::BadRequest);
    bool hostSeen = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.left(colon).trimmed().toLower() != "host")
            continue;
        // A name that resolves to this machine by another name (a rebound
        // address) is not let in, whatever the path.
        if (hostSeen || !hostIsOurs(line.mid(colon + 1).trimmed(), port))
            return refused(Verdict::BadRequest);
        hostSeen = true;
    }
    if (!hostSeen)
        return refused(Verdict::BadRequest);

    const QByteArray &method = request[0];
    if (method != "GET" && method != "HEAD")
        return refused(Verdict::MethodNotAllowed);
    // Only a path from the root: never an absolute address or '*'.
    QByteArray target = request[1];
    if (!target.startsWith('/'))
        return refused(Verdict::BadRequest);
    const qsizetype query = target.indexOf('?');
    if (query >= 0)
        target.truncate(query);
    const qsizetype fragment = target.indexOf('#');
    if (fragment >= 0)
        target.truncate(fragment);

    const QList<QByteArray> rawParts = target.split('/');
    // rawParts[0] is the empty text before the first '/'; the token comes
    // next, as typed (never decoded).
    if (rawParts.size() < 3 || !sameSecret(rawParts[1], token))
        return refused(Verdict::NotFound);
    QStringList parts;
    for (qsizetype i = 2; i < rawParts.size(); ++i) {
        // Decoded first, so that "%2e%2e" and "%2f" are what they stand for.
        const QString decoded = QUrl::fromPercentEncoding(rawParts[i]);
        for (const QString &part : decoded.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (part == QLatin1String("..") || part == QLatin1String(".") || part.contains(QChar(0))
                || part.contains(QLatin1Char('\\')))
                return refused(Verdict::NotFound);
            parts << part;
        }
    }
    Parsed parsed;
    parsed.verdict = Verdict::Serve;
    parsed.headOnly = method == "HEAD";
    parsed.relativePath = parts.isEmpty() ? page : parts.join(QLatin1Char('/'));
    if (parsed.relativePath.isEmpty())
        return refused(Verdict::NotFound);
    return parsed;
}

QByteArray statusLine(Verdict verdict)
{
    // HTTP's own status lines, read by browsers, not people.
    switch (verdict) {
    case Verdict::Serve:
        return "200 OK";
    case Verdict::BadRequest:
        // untranslated: an HTTP status line
        return "400 Bad Request";
    case Verdict::NotFound:
        // untranslated: an HTTP status line
        return "404 Not Found";
    case Verdict::MethodNotAllowed:
        // untranslated: an HTTP status line
        return "405 Method Not Allowed";
    }
    // untranslated: an HTTP status line
    return "400 Bad Request";
}

QByteArray newToken()
{
    quint64 words[2];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray::number(words[0], 16).rightJustified(16, '0')
        + QByteArray::number(words[1], 16).rightJustified(16, '0');
}

} // namespace PreviewRequest
