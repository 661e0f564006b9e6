#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The one HTTP fetch of the version check. It trusts nothing it is sent: a
// redirect is followed only to an address it may fetch (never from HTTPS down
// to HTTP), a stalled transfer and an overlong one are both abandoned, the
// body is capped while it is read, and only a 200 answer counts. Every
// failure is quiet: the fetch just ends without a download.
class VersionCheckSocket : public QObject
{
    Q_OBJECT

public:
    struct Limits {
        int transferTimeoutMs = 15000; // no byte for this long ends the fetch
        int deadlineMs = 60000; // the whole fetch, redirects included
        qint64 maxBodyBytes = 4096;
    };

    explicit VersionCheckSocket(QObject *parent = nullptr);
    ~VersionCheckSocket() override;

    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }

    // Starts fetching url, abandoning any fetch under way. An address that may
    // not be fetched ends at once, quietly.
    void fetch(const QUrl &url, bool loopbackHttpAllowed);
    bool isBusy() const;

Q_SIGNALS:
    // A 200 answer within the limits: the address asked for, the status and
    // the whole body.
    void Event_DownloadComplete(const QUrl &url, int status, const QByteArray &body);
    // Every fetch ends with this, after Event_DownloadComplete when there was one.
    void finished();

private:
    void redirected(const QUrl &target);
    void metaDataChanged();
    void readyRead();
    void replyFinished();
    int statusCode() const;
    void fail();
    void endFetch();

    QNetworkAccessManager *m_network = nullptr; // from the first fetch sent
    QTimer *m_deadline = nullptr;
    QNetworkReply *m_reply = nullptr; // the fetch under way, if any
    Limits m_limits;
    QUrl m_requested;
    QUrl m_current;
    bool m_loopbackHttpAllowed = false;
    QByteArray m_body;
};
