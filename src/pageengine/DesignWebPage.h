#pragma once

#include <QWebEnginePage>

// A page that stays on its design: navigation to anything but the design's
// own files is refused, no window opens, every permission is denied.
class DesignWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    DesignWebPage(QWebEngineProfile *profile, QObject *parent);
    void setHost(const QString &host) { m_host = host; }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
        const QString &source) override;

private:
    QString m_host;
};
