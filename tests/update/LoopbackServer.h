#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <functional>

// A small HTTP server on 127.0.0.1 for the version check's tests. Each path
// has a behaviour that writes raw bytes to the connection, so a test can serve
// anything a real server might: a 404, a redirect, a flood, a stall.
class LoopbackServer : public QObject
{
public:
    using Behaviour = std::function<void(QTcpSocket *)>;

    LoopbackServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, &LoopbackServer::accept);
        m_server.listen(QHostAddress::LocalHost);
    }

    bool isListening() const { return m_server.isListening(); }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QList<QByteArray> requestedPaths() const { return m_paths; }
    // The request targets as sent: a path, or a whole address when the
    // server is used as a proxy.
    QList<QByteArray> requestedTargets() const { return m_targets; }
    qint64 bytesSent() const { return m_sent; }

    void route(const QByteArray &path, Behaviour behaviour) { m_routes.insert(path, std::move(behaviour)); }

    // A whole answer, then the connection closes.
    static Behaviour answer(int status, const QByteArray &body, const QByteArray &headers = {})
    {
        return [=](QTcpSocket *socket) {
            socket->write("HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + headers + "\r\n" + body);
            socket->disconnectFromHost();
        };
    }

    static Behaviour redirect(const QByteArray &location)
    {
        return answer(302, {}, "Location: " + location + "\r\n");
    }

    // Reads the request and never answers.
    static Behaviour stall()
    {
        return [](QTcpSocket *) {
        };
    }

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 count) { m_sent += count; });
        }
    }

    void readRequest(QTcpSocket *socket)
    {
        QByteArray &request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray target = request.split(' ').value(1);
        const QByteArray path
            = target.startsWith('/') ? target : QUrl(QString::fromLatin1(target)).path().toLatin1();
        m_pending.remove(socket);
        m_targets.append(target);
        m_paths.append(path);
        const auto found = m_routes.constFind(path);
        (found != m_routes.constEnd() ? *found : answer(404, "Not here"))(socket);
    }

    QTcpServer m_server;
    QHash<QByteArray, Behaviour> m_routes;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QList<QByteArray> m_paths;
    QList<QByteArray> m_targets;
    qint64 m_sent = 0;
};
