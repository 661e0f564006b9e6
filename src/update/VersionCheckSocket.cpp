/*
 * Runs one guarded HTTP GET at a time. fetch builds the request and starts the whole-fetch
 * deadline. The reply's signals then drive redirected, metaDataChanged, readyRead and
 * replyFinished, and any of these or the deadline may call fail. endFetch is the single teardown
 * and clears m_reply first, which is why each handler begins by checking m_reply. A fetch that
 * runs to its end emits finished once. One abandoned by a new fetch or by destruction emits
 * nothing.
 */
#include "update/VersionCheckSocket.h"

#include "update/rules/SiteAddress.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Qt stops after this many hops; each hop is still vetted in redirected.
constexpr int maxRedirects = 5;

bool isRedirectStatus(int status)
{
    // Bodies of these answers are skipped rather than counted, since the answer that matters
    // follows the redirect.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

VersionCheckSocket::VersionCheckSocket(QObject *parent)
    : QObject(parent)
    , m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    // fail does nothing once no reply is held, so a late timeout is harmless.
    connect(m_deadline, &QTimer::timeout, this, &VersionCheckSocket::fail);
}

VersionCheckSocket::~VersionCheckSocket()
{
    if (m_reply) {
        // Disconnected before abort, because abort makes the reply signal finished, and that must
        // not reach this object while it is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void VersionCheckSocket::fetch(const QUrl &url, bool loopbackHttpAllowed)
{
    if (m_reply) {
        // No finished is emitted for a fetch abandoned here.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    // m_requested is what the success signal reports; m_current follows each hop so the
    // HTTPS-to-HTTP rule compares with the address just left.
    m_requested = url;
    m_current = url;
    m_loopbackHttpAllowed = loopbackHttpAllowed;
    m_body.clear();
    if (!SiteAddress::mayFetch(url, loopbackHttpAllowed)) {
        // Reported from the event loop, as every other ending is.
        QTimer::singleShot(0, this, &VersionCheckSocket::finished);
        return;
    }

    QNetworkRequest request(url);
    // With this policy Qt waits at each redirect until redirectAllowed is emitted, which only
    // redirected does after its check.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setTransferTimeout(m_limits.transferTimeoutMs);
    // Neither read from nor saved to the cache, so each check sees the file as published now.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The body is counted as it arrives; a compressed one would be counted
    // only after it had been expanded.
    request.setRawHeader("Accept-Encoding", "identity");

    // Made for the first fetch that goes out: setting up the network costs
    // more than a window takes to open.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    m_reply = m_network->get(request);
    // One byte past the cap lets readyRead tell a body exactly at the limit from one over it; with
    // the default 4096 the buffer holds 4097.
    m_reply->setReadBufferSize(m_limits.maxBodyBytes + 1);
    connect(m_reply, &QNetworkReply::redirected, this, &VersionCheckSocket::redirected);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &VersionCheckSocket::metaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &VersionCheckSocket::readyRead);
    connect(m_reply, &QNetworkReply::finished, this, &VersionCheckSocket::replyFinished);
    // Started only once a request is out; it covers all redirects, unlike the per-byte transfer
    // timeout.
    m_deadline->start(m_limits.deadlineMs);
}

bool VersionCheckSocket::isBusy() const
{
    return m_reply != nullptr;
}

int VersionCheckSocket::statusCode() const
{
    // An unset attribute converts to 0, so this is 0 with no reply or before headers arrive.
    return m_reply ? m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
}

void VersionCheckSocket::redirected(const QUrl &target)
{
    if (!m_reply)
        return;
    // Checked against the previous hop, so in https→https→http the last step fails.
    if (!SiteAddress::mayFollowRedirect(m_current, target, m_loopbackHttpAllowed)) {
        fail();
        return;
    }
    m_current = target;
    // Anything read on an earlier hop does not belong to the final body.
    m_body.clear();
    Q_EMIT m_reply->redirectAllowed();
}

void VersionCheckSocket::metaDataChanged()
{
    // Only a 200 answer's announced length matters; without Content-Length, readyRead's cap still
    // applies.
    if (!m_reply || statusCode() != 200)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_limits.maxBodyBytes)
        fail();
}

void VersionCheckSocket::readyRead()
{
    if (!m_reply)
        return;
    const int status = statusCode();
    if (isRedirectStatus(status)) {
        m_reply->skip(m_reply->bytesAvailable());
        return;
    }
    if (status != 200) {
        fail();
        return;
    }
    // Asks only for what is left up to cap plus one: holding 4000 of 4096 asks for 97, so the body
    // can reach 4097 and then fails.
    m_body += m_reply->read(m_limits.maxBodyBytes + 1 - m_body.size());
    if (m_body.size() > m_limits.maxBodyBytes)
        fail();
}

void VersionCheckSocket::replyFinished()
{
    if (!m_reply)
        return;
    // Drains bytes still buffered; that may fail and clear m_reply, hence the second check.
    readyRead();
    if (!m_reply)
        return;
    const bool ok = m_reply->error() == QNetworkReply::NoError && statusCode() == 200
        && m_body.size() <= m_limits.maxBodyBytes;
    // Taken before endFetch, which clears m_body and drops the reply that statusCode reads.
    const QByteArray body = m_body;
    const int status = statusCode();
    endFetch();
    if (ok)
        Q_EMIT Event_DownloadComplete(m_requested, status, body);
    Q_EMIT finished();
}

void VersionCheckSocket::fail()
{
    if (!m_reply)
        return;
    endFetch();
    Q_EMIT finished();
}

void VersionCheckSocket::endFetch()
{
    m_deadline->stop();
    // m_reply is cleared before abort so any handler reached again returns at once.
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    m_body.clear();
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    // Deferred, since endFetch can run inside one of this reply's own signals.
    reply->deleteLater();
}
