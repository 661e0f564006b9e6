#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

// The page of one design served to the user's own browser, from this
// program, on the loopback address only: every address carries a token of
// 128 random bits, and only the design's files are answered, read by the
// same rules as the Page view's (regular files inside the design, of bounded
// size). The text being edited, unsaved, stands in for its file. Files are
// read off the window's thread; a slow browser only fills a buffer. At most
// maxConnections are open at once: a flood of connections drops the ones
// idle longest, and never takes the descriptors the program needs.
class PreviewServer : public QObject
{
    Q_OBJECT

public:
    // The unsaved text of the file at path (absolute, clean), if it has any.
    using LiveText = std::function<std::optional<QByteArray>(const QString &path)>;

    static constexpr int maxConnections = 64;

    explicit PreviewServer(QObject *parent = nullptr);
    ~PreviewServer() override;

    void setLiveText(LiveText liveText) { m_liveText = std::move(liveText); }

    // Serves designFolder from now on (listening when not yet), under a new
    // token when the design is another; false when no port could be had.
    bool serve(const QString &designFolder);
    // Stops listening and drops every connection.
    void stop();
    bool isServing() const;

    QString design() const { return m_design; }
    // The address of the design's page (or of relativePath in it) while serving.
    QUrl address(const QString &relativePath = QString()) const;
    quint16 port() const;
    // The address it listens on (the loopback one); null when not serving.
    QHostAddress listeningAddress() const;

private:
    struct Connection;
    void accept();
    void readRequest(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QByteArray &status, const QByteArray &type, const QByteArray &body,
        bool headOnly);
    void answerFile(QTcpSocket *socket, const QString &relativePath, bool headOnly);

    // The connections open, the one active longest ago first.
    void touch(QTcpSocket *socket);

    QTcpServer *m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_open;
    QThreadPool m_readers;
    LiveText m_liveText;
    QString m_design;
    QString m_page;
    QByteArray m_token;
};
