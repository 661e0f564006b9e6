#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Stands in for the desktop's browser while it lives: the addresses the
// program asks the desktop to open with scheme are kept instead of opened.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    explicit OpenedUrls(const QString &scheme);
    ~OpenedUrls() override;

    const QList<QUrl> &urls() const { return m_urls; }

public Q_SLOTS:
    void open(const QUrl &url) { m_urls.append(url); }

private:
    QString m_scheme;
    QList<QUrl> m_urls;
};
