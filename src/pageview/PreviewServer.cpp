#include "pageview/PreviewServer.h"

#include "pageview/rules/DesignPage.h"
#include "pageview/rules/PreviewRequest.h"

#include <QDir>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A browser that says nothing for this long is hung up on.
constexpr int idleMilliseconds = 15000;

// Set on a connection once its request has been read: one request a connection.
const char requestReadProperty[] = "kestrelboxRequestRead";

QByteArray contentType(const QByteArray &mimeType)
{
    if (mimeType.startsWith("text/") || mimeType == "image/svg+xml")
        return mimeType + "; charset=utf-8";
    return mimeType;
}

} // namespace

PreviewServer::PreviewServer(QObject *parent)
    : QObject(parent)
{
    m_readers.setMaxThreadCount(2);
}

PreviewServer::~PreviewServer()
{
    stop();
    m_readers.waitForDone();
}

bool PreviewServer::serve(const QString &designFolder)
{
    const QString design = QDir::cleanPath(designFolder);
    if (design.isEmpty())
        return false;
    if (design != m_design) {
        stop();
        m_design = design;
        m_page = DesignPage::pageName(design);
        m_token = PreviewRequest::newToken();
    }
    if (m_server)
        return true;
    m_server = new QTcpServer(this);
    // The loopback address only: nothing on the network ever reaches it.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        qWarning("kestrelbox: the browser preview could not listen: %s", qPrintable(m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, &PreviewServer::accept);
    return true;
}

void PreviewServer::stop()
{
    if (m_server) {
        m_server->close();
        delete m_server; // its connections go with it
        m_server = nullptr;
    }
    m_open.clear();
    m_design.clear();
    m_page.clear();
    m_token.clear();
}

bool PreviewServer::isServing() const
{
    return m_server && m_server->isListening();
}

quint16 PreviewServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QHostAddress PreviewServer::listeningAddress() const
{
    return isServing() ? m_server->serverAddress() : QHostAddress();
}

QUrl PreviewServer::address(const QString &relativePath) const
{
    if (!isServing())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    url.setPath(QLatin1Char('/') + QString::fromLatin1(m_token) + QLatin1Char('/')
        + (relativePath.isEmpty() ? m_page : relativePath));
    return url;
}

void PreviewServer::accept()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_open.removeIf([](const QPointer<QTcpSocket> &open) { return open.isNull(); });
        // Beyond the cap, the connection idle longest makes room.
        while (m_open.size() >= maxConnections) {
            const QPointer<QTcpSocket> oldest = m_open.takeFirst();
            if (oldest) {
                oldest->abort();
                oldest->deleteLater();
            }
        }
        m_open.append(socket);
        // The socket is the server's child: stopping the server drops it.
        auto *idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        idle->start(idleMilliseconds);
        // A browser that takes a big file slowly is still there while it takes it.
        connect(socket, &QTcpSocket::bytesWritten, idle, [this, idle, socket] {
            idle->start();
            touch(socket);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            touch(socket);
            readRequest(socket);
        });
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void PreviewServer::touch(QTcpSocket *socket)
{
    const qsizetype at = m_open.indexOf(socket);
    if (at >= 0 && at + 1 < m_open.size())
        m_open.move(at, m_open.size() - 1);
}

void PreviewServer::readRequest(QTcpSocket *socket)
{
    // One request a connection: whatever comes after its head is read and
    // dropped (so that closing the connection does not cut off the answer).
    if (socket->property(requestReadProperty).toBool()) {
        socket->readAll();
        return;
    }
    QByteArray head = socket->peek(PreviewRequest::maxHeadBytes + 1);
    const int length = PreviewRequest::headLength(head);
    if (length == 0) {
        if (head.size() > PreviewRequest::maxHeadBytes) {
            socket->setProperty(requestReadProperty, true);
            socket->readAll();
            answer(socket, PreviewRequest::statusLine(PreviewRequest::Verdict::BadRequest), "text/plain",
                "Bad request\n", false);
        }
        return;
    }
    socket->read(length);
    socket->setProperty(requestReadProperty, true);
    socket->readAll();
    head.truncate(length);
    const PreviewRequest::Parsed request
        = PreviewRequest::parse(head, m_token, m_server ? m_server->serverPort() : 0, m_page);
    switch (request.verdict) {
    case PreviewRequest::Verdict::Serve:
        answerFile(socket, request.relativePath, request.headOnly);
        return;
    case PreviewRequest::Verdict::NotFound:
        answer(socket, PreviewRequest::statusLine(request.verdict), "text/plain", "Not found\n", false);
        return;
    case PreviewRequest::Verdict::MethodNotAllowed:
    case PreviewRequest::Verdict::BadRequest:
        answer(socket, PreviewRequest::statusLine(request.verdict), "text/plain", "Not served\n", false);
        return;
    }
}

void PreviewServer::answerFile(QTcpSocket *socket, const QString &relativePath, bool headOnly)
{
    const QByteArray type = contentType(DesignPage::mimeTypeOf(relativePath));
    if (relativePath == QLatin1String(DesignPage::specimenName)) {
        answer(socket, "200 OK", type, DesignPage::specimen(m_design), headOnly);
        return;
    }
    if (m_liveText) {
        if (std::optional<QByteArray> live = m_liveText(m_design + QLatin1Char('/') + relativePath)) {
            answer(socket, "200 OK", type, *live, headOnly);
            return;
        }
    }
    // Read off the window's thread; the answer is written when it comes back,
    // if the browser is still there and the design is still this one.
    const QString design = m_design;
    const QByteArray token = m_token;
    QPointer<QTcpSocket> to(socket);
    m_readers.start([this, design, relativePath, headOnly, token, to, type] {
        DesignPage::Answer read = DesignPage::read(design, relativePath);
        QMetaObject::invokeMethod(
            this,
            [this, read = std::move(read), headOnly, token, to, type] {
                if (!to || token != m_token)
                    return;
                if (read.ok())
                    answer(to, "200 OK", type, read.bytes, headOnly);
                else
                    answer(to, PreviewRequest::statusLine(PreviewRequest::Verdict::NotFound), "text/plain",
                        "Not found\n", false);
            },
            Qt::QueuedConnection);
    });
}

void PreviewServer::answer(QTcpSocket *socket, const QByteArray &status, const QByteArray &type,
    const QByteArray &body, bool headOnly)
{
    QByteArray head = "HTTP/1.1 " + status + "\r\n";
    // untranslated: HTTP's own header names, read by browsers
    head += "Content-Type: " + type + "\r\n";
    // untranslated: the same
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\n";
    head += "X-Content-Type-Options: nosniff\r\n";
    head += "Referrer-Policy: no-referrer\r\n";
    if (status.startsWith("405"))
        head += "Allow: GET, HEAD\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (!headOnly)
        socket->write(body);
    // Written out in the background; the connection closes once it is.
    socket->disconnectFromHost();
}
