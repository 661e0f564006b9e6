#pragma once

#include "pageview/PageSurface.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class DesignRequestGuard;
class DesignSchemeHandler;
class DesignWebPage;
class QFileSystemWatcher;
class QTimer;
class QWebEngineProfile;
class QWebEngineView;

// The design's page in Qt WebEngine, in a profile of its own that keeps
// nothing (no cookies, cache or storage on disk), downloads nothing and
// reaches nothing but the design's files.
class DesignView : public QWidget, public PageSurface
{
    Q_OBJECT

public:
    explicit DesignView(QWidget *parent);
    ~DesignView() override;

    QWidget *widget() override { return this; }
    void setDesign(const QString &folder) override;
    void setLiveText(const QString &path, const QString &text) override;
    void setRuleSelector(const QString &selector) override;
    void setLayoutWidth(int cssPixels) override;
    void runScript(const QString &script, const std::function<void(const QVariant &)> &done) override;
    void setListener(const Listener &listener) override { m_listener = listener; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void makePage();
    void load();
    void reloadKeepingScroll();
    void restyle();
    void outline();
    void applyZoom();
    void watchDesign();
    void designChanged(const QString &path);
    void status(const QString &text);

    QWebEngineProfile *m_profile = nullptr;
    DesignSchemeHandler *m_handler = nullptr;
    DesignRequestGuard *m_guard = nullptr;
    DesignWebPage *m_page = nullptr;
    // Pages replaced, until the event loop deletes them.
    QList<QPointer<DesignWebPage>> m_retired;
    bool m_dialogNoted = false; // said for the page shown
    QWebEngineView *m_view = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_reloadTimer = nullptr;
    Listener m_listener;

    QString m_folder;
    QString m_host;
    QString m_pageName;
    int m_layoutWidth = 0;
    QString m_selector;

    // The style sheet being edited (relative to the design) and its text.
    QString m_livePath;
    QString m_liveText;
    int m_liveRevision = 0;
    // The sheet text the page holds (see PageScripts::restyleEdit); revision 0: none.
    QString m_sentPath;
    QString m_sentText;
    int m_sentRevision = 0;
    bool m_restyling = false;
    bool m_restylePending = false;
    std::optional<QPointF> m_scrollToRestore;
};
