#include "DesignSchemeHandler.h"

#include "pageview/rules/DesignPage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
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

QByteArray DesignSchemeHandler::specimen() const
{
    QFile file(QStringLiteral(":/kestrelbox/specimen.html"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString page = QString::fromUtf8(file.readAll());
    QString name = QFileInfo(m_folder).completeBaseName();
    page.replace(QStringLiteral("{{DESIGN}}"), name.toHtmlEscaped());
    const QString picture = DesignPage::firstPicture(m_folder);
    page.replace(QStringLiteral("{{PICTURE}}"), picture.toHtmlEscaped());
    return page.toUtf8();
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
        bytes = specimen();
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
