#pragma once

#include <QWebEnginePage>

// A page that stays on its design: navigation to anything but the design's
// own files is refused, no window opens, every permission is denied, and no
// dialog of the page's own ever opens (alerts are dismissed, confirmations
// and prompts cancelled, files and credentials never asked for), so that no
// event loop of a dialog runs inside the page's calls.
class DesignWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    DesignWebPage(QWebEngineProfile *profile, QObject *parent);
    void setHost(const QString &host) { m_host = host; }

Q_SIGNALS:
    // The page asked for a dialog (or a permission) and was answered "no" at once.
    void dialogRefused();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
        const QString &source) override;
    void javaScriptAlert(const QUrl &origin, const QString &message) override;
    bool javaScriptConfirm(const QUrl &origin, const QString &message) override;
    bool javaScriptPrompt(
        const QUrl &origin, const QString &message, const QString &defaultValue, QString *result) override;
    QStringList chooseFiles(
        FileSelectionMode mode, const QStringList &oldFiles, const QStringList &acceptedMimeTypes) override;

private:
    QString m_host;
};
