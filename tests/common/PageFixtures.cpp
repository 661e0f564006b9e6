/*
 * Test helpers that copy bundled samples, poll conditions while the event loop runs, run page
 * scripts and send raw HTTP requests to a local server. waitFor is the base: evaluate and
 * rawRequest both poll through it, so the event loop keeps turning and callbacks or a server in
 * this process can answer. Failures come back as empty values rather than exceptions: an empty
 * path, an invalid QVariant, or an HttpReply with status 0.
 */
#include "PageFixtures.h"

#include "pageview/PageSurface.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace PageFixtures {

QString copySample(const QString &relative, const QString &destination)
{
    // KESTRELBOX_SOURCE_DIR must be a string-literal macro, joined to the literal after it at
    // compile time; the copy keeps the source folder's last name, so "user-designs/Corner
    // Shop.svxDesign" lands at destination/Corner Shop.svxDesign.
    const QString source = QStringLiteral(KESTRELBOX_SOURCE_DIR "/samples/") + relative;
    const QString copy = destination + QLatin1Char('/') + QFileInfo(source).fileName();
    if (!QFileInfo(source).isDir() || !QDir().mkpath(copy)) {
        QTest::qFail("the sample design could not be copied", __FILE__, __LINE__);
        return {};
    }
    // Hidden entries are included; each target is the source path with the source prefix swapped
    // for the copy's, and folders are made with mkpath, which also makes missing parents.
    QDirIterator it(
        source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = copy + path.mid(source.size());
        const bool made = it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(path, target);
        // The first failure fails the test and returns at once, leaving a partial copy behind.
        if (!made) {
            QTest::qFail(qPrintable(QStringLiteral("could not copy ") + path), __FILE__, __LINE__);
            return {};
        }
    }
    return copy;
}

bool waitFor(const std::function<bool()> &condition, int seconds)
{
    // seconds * 1000 gives milliseconds; the condition is tested before the deadline, so a
    // condition already true returns true even with zero seconds.
    const QDeadlineTimer deadline(seconds * 1000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // qWait runs the event loop for 10 ms between checks, letting queued signals, script
        // callbacks and socket events arrive.
        QTest::qWait(10);
    }
    return true;
}

QVariant evaluate(PageSurface *surface, const QString &script, int seconds)
{
    // The slot lives in a shared_ptr copied into the callback, so a value that arrives after a
    // timeout is written into memory that is still alive rather than into this returned frame.
    auto result = std::make_shared<std::optional<QVariant>>();
    surface->runScript(script, [result](const QVariant &value) { *result = value; });
    if (!waitFor([result] { return result->has_value(); }, seconds))
        return {};
    return **result;
}

QByteArray HttpReply::header(const QByteArray &name) const
{
    // The first line is the status line, so the search starts at the second; lines without a
    // colon, or with one in first place, are skipped, and the first match wins; trimmed() also
    // drops the \r left by splitting on \n.
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0 && lines[i].left(colon).trimmed().toLower() == name.toLower())
            return lines[i].mid(colon + 1).trimmed();
    }
    return {};
}

HttpReply rawRequest(quint16 port, const QByteArray &request, int seconds)
{
    HttpReply reply;
    QTcpSocket socket;
    // Waiting ends on either connected or unconnected (refused) state; a timeout or refusal
    // returns the empty reply with status 0.
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!waitFor(
            [&] {
                return socket.state() == QAbstractSocket::ConnectedState
                    || socket.state() == QAbstractSocket::UnconnectedState;
            },
            seconds)
        || socket.state() != QAbstractSocket::ConnectedState)
        return reply;
    socket.write(request);
    QByteArray all;
    // Reads accumulate while waiting for the server to close; a reply is parsed only after a
    // close, since only then is the body known to be complete.
    const bool closed = waitFor(
        [&] {
            all += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        seconds);
    // One more read takes bytes that arrived together with the close.
    all += socket.readAll();
    if (!closed)
        return reply;
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (end < 0)
        return reply;
    reply.head = all.left(end);
    reply.body = all.mid(end + 4);
    // The status code is the second space-separated word of the first line: "HTTP/1.1 404 Not
    // Found" gives 404; a missing or non-numeric word gives 0.
    const QList<QByteArray> status = reply.head.split('\n').value(0).split(' ');
    reply.status = status.value(1).toInt();
    return reply;
}

HttpReply httpGet(quint16 port, const QByteArray &path, const QByteArray &method)
{
    return rawRequest(port,
        method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
            + "\r\nUser-Agent: test\r\n\r\n");
}

} // namespace PageFixtures
