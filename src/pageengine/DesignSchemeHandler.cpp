#include "DesignSchemeHandler.h"

#include "pageview/rules/DesignPage.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>

void DesignSchemeHandler::setDesign(const QString &folder, const QString &host)
{
    m_folder = folder;
    m_host = host;
    m_livePath.clear();
    m_liveText.clear();
}

void DesignSchemeHandler::setLiveText(const QString &relativePath, const QByteArray &text)
{
    m_livePath = relativePath;
    m_liveText = relativePath.isEmpty() ? QByteArray() : text;
}

void DesignSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString relative = DesignPage::relativePathOf(job->requestUrl(), m_host);
    if (relative.isEmpty() || m_folder.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QByteArray bytes;
    QByteArray type = DesignPage::mimeTypeOf(relative);
    if (relative == m_livePath) {
        bytes = m_liveText;
    } else if (relative == QLatin1String(DesignPage::specimenName)) {
        bytes = DesignPage::specimen(m_folder);
    } else {
        DesignPage::Answer answer = DesignPage::read(m_folder, relative);
        if (!answer.ok()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        bytes = std::move(answer.bytes);
        type = answer.mimeType;
    }
    auto *buffer = new QBuffer(job);
    buffer->setData(bytes);
    job->reply(type, buffer);
}
