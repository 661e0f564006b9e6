#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>

// Refuses, before it leaves the engine, every request of the page but those
// for its own design's files: no network, no file: address, no other scheme.
class DesignRequestGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setHost(const QString &host) { m_host = host; }
    void setRefused(std::function<void(const QString &)> refused) { m_refused = std::move(refused); }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QString m_host;
    std::function<void(const QString &)> m_refused;
};
