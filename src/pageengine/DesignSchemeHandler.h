#pragma once

#include <QByteArray>
#include <QString>
#include <QWebEngineUrlSchemeHandler>

// Answers the page's requests for its design's files, and nothing else: each
// is read through the program's rules (a regular file inside the design, of
// bounded size). The text being edited stands in for its file.
class DesignSchemeHandler : public QWebEngineUrlSchemeHandler
{
    Q_OBJECT

public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void setDesign(const QString &folder, const QString &host);
    // relativePath's content, unsaved; an empty path drops it.
    void setLiveText(const QString &relativePath, const QByteArray &text);
    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    QString m_folder;
    QString m_host;
    QString m_livePath;
    QByteArray m_liveText;
};
