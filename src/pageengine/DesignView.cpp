#include "DesignView.h"

#include "DesignRequestGuard.h"
#include "DesignSchemeHandler.h"
#include "DesignWebPage.h"
#include "PageScripts.h"
#include "pageview/rules/DesignPage.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <utility>

namespace {

// Folders and files of a design watched for changes on disk, at most.
constexpr int maxWatched = 2000;

bool isStyleSheet(const QString &path)
{
    return path.endsWith(QLatin1String(".css"), Qt::CaseInsensitive);
}

} // namespace

DesignView::DesignView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DesignView"));
    // Without a storage name the profile is off the record: it writes nothing.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
        [](QWebEngineDownloadRequest *download) { download->cancel(); });
    QWebEngineSettings *settings = m_profile->settings();
    for (const auto &[attribute, on] : {
             std::pair { QWebEngineSettings::JavascriptEnabled, true },
             std::pair { QWebEngineSettings::JavascriptCanOpenWindows, false },
             std::pair { QWebEngineSettings::JavascriptCanAccessClipboard, false },
             std::pair { QWebEngineSettings::JavascriptCanPaste, false },
             std::pair { QWebEngineSettings::LocalContentCanAccessRemoteUrls, false },
             std::pair { QWebEngineSettings::LocalContentCanAccessFileUrls, false },
             std::pair { QWebEngineSettings::LocalStorageEnabled, false },
             std::pair { QWebEngineSettings::PluginsEnabled, false },
             std::pair { QWebEngineSettings::PdfViewerEnabled, false },
             std::pair { QWebEngineSettings::ScreenCaptureEnabled, false },
             std::pair { QWebEngineSettings::WebRTCPublicInterfacesOnly, true },
             std::pair { QWebEngineSettings::DnsPrefetchEnabled, false },
             std::pair { QWebEngineSettings::AutoLoadIconsForPage, false },
             std::pair { QWebEngineSettings::FocusOnNavigationEnabled, false },
             std::pair { QWebEngineSettings::NavigateOnDropEnabled, false },
             std::pair { QWebEngineSettings::AllowRunningInsecureContent, false },
             std::pair { QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false },
             std::pair { QWebEngineSettings::AllowWindowActivationFromJavaScript, false },
         })
        settings->setAttribute(attribute, on);

    m_handler = new DesignSchemeHandler(this);
    m_profile->installUrlSchemeHandler(DesignPage::scheme, m_handler);
    m_guard = new DesignRequestGuard(this);
    m_guard->setRefused([this](const QString &url) {
        if (m_listener.refused)
            m_listener.refused(url);
    });
    m_profile->setUrlRequestInterceptor(m_guard);

    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("DesignWebView"));
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    makePage();

    m_watcher = new QFileSystemWatcher(this);
    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(120);
    connect(m_reloadTimer, &QTimer::timeout, this, &DesignView::reloadKeepingScroll);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &DesignView::designChanged);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &DesignView::designChanged);
}

DesignView::~DesignView()
{
    // The pages go before their profile, as the engine needs.
    delete m_view;
    m_view = nullptr;
    delete m_page;
    m_page = nullptr;
    for (const QPointer<DesignWebPage> &retired : std::as_const(m_retired))
        delete retired.data();
}

void DesignView::makePage()
{
    // Each design gets a page of its own, in a renderer of its own: one
    // that never finished (an endless script) is dropped with its page.
    DesignWebPage *previous = m_page;
    m_page = new DesignWebPage(m_profile, this);
    m_page->setHost(m_host);
    m_view->setPage(m_page);
    if (previous) {
        previous->disconnect(this);
        // The design may change from within a call of the page's own (one of
        // its signals): the page goes once that call has returned.
        m_retired.removeIf([](const QPointer<DesignWebPage> &retired) { return retired.isNull(); });
        m_retired.append(previous);
        previous->deleteLater();
    }
    m_dialogNoted = false;
    connect(m_page, &DesignWebPage::dialogRefused, this, [this] {
        if (std::exchange(m_dialogNoted, true))
            return;
        status(tr("The page asked for a dialog; pages shown here cannot open dialogs."));
    });

    // A new document takes the live text from the design's files as served;
    // a restyle still waiting for the old one is not waited for.
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] {
        m_restyling = false;
        m_sentRevision = 0;
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (m_scrollToRestore) {
            m_page->runJavaScript(PageScripts::scrollTo(m_scrollToRestore->x(), m_scrollToRestore->y()));
            m_scrollToRestore.reset();
        }
        applyZoom();
        if (!m_selector.isEmpty())
            outline();
        if (m_listener.loaded)
            m_listener.loaded(ok);
    });
}

void DesignView::setDesign(const QString &folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    m_livePath.clear();
    m_liveText.clear();
    // A page that never answered (an endless script) holds up nothing of the next.
    m_restyling = false;
    m_restylePending = false;
    m_sentRevision = 0;
    m_scrollToRestore.reset();
    // Each design is served under a host of its own, never guessed by another.
    m_host = QStringLiteral("d%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    m_handler->setDesign(folder, m_host);
    m_guard->setHost(m_host);
    makePage();
    watchDesign();
    if (folder.isEmpty()) {
        m_pageName.clear();
        m_page->setHtml(QString());
        return;
    }
    m_pageName = DesignPage::pageName(folder);
    load();
}

void DesignView::load()
{
    m_page->load(DesignPage::addressOf(m_pageName, m_host));
}

void DesignView::reloadKeepingScroll()
{
    if (m_folder.isEmpty())
        return;
    m_scrollToRestore = m_page->scrollPosition();
    const QString pageName = DesignPage::pageName(m_folder);
    // The same page again is reloaded past the engine's memory cache, so that
    // a picture replaced on disk shows.
    if (pageName == m_pageName && m_page->url() == DesignPage::addressOf(pageName, m_host)) {
        m_page->triggerAction(QWebEnginePage::ReloadAndBypassCache);
        return;
    }
    m_pageName = pageName;
    load();
}

void DesignView::setLiveText(const QString &path, const QString &text)
{
    const QString root = m_folder + QLatin1Char('/');
    const bool inDesign = !m_folder.isEmpty() && path.startsWith(root);
    const QString relative = inDesign ? path.mid(root.size()) : QString();
    if (relative.isEmpty()) {
        // The edited text is gone (written, or dropped): the page shows the files.
        if (!m_livePath.isEmpty()) {
            const QString previous = m_livePath;
            m_livePath.clear();
            m_handler->setLiveText({}, {});
            if (isStyleSheet(previous)) {
                m_liveText = QString::fromUtf8(DesignPage::read(m_folder, previous).bytes);
                m_livePath = previous;
                restyle();
                m_livePath.clear();
            } else {
                m_reloadTimer->start();
            }
        }
        return;
    }
    if (relative == m_livePath && text == m_liveText)
        return;
    m_livePath = relative;
    m_liveText = text;
    m_handler->setLiveText(relative, text.toUtf8());
    if (isStyleSheet(relative))
        restyle();
    else
        m_reloadTimer->start(); // the page's HTML or scripts: reloaded, keeping the scroll position
}

void DesignView::restyle()
{
    // One restyle at a time: keystrokes that come meanwhile are taken
    // together into the next, so a slow page never falls behind the typing.
    if (m_restyling) {
        m_restylePending = true;
        return;
    }
    m_restyling = true;
    m_restylePending = false;
    const int revision = ++m_liveRevision;
    const QString address = DesignPage::addressOf(m_livePath, m_host).toString();
    QString script;
    if (m_sentRevision > 0 && m_sentPath == m_livePath) {
        // A keystroke changes a few characters of a sheet of thousands of
        // rules: only they cross to the page.
        const QString &before = m_sentText;
        const QString &after = m_liveText;
        const qsizetype shorter = std::min(before.size(), after.size());
        qsizetype start = 0;
        while (start < shorter && before[start] == after[start])
            ++start;
        qsizetype tail = 0;
        while (tail < shorter - start && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
            ++tail;
        script = PageScripts::restyleEdit(address, m_sentRevision, start, before.size() - start - tail,
            after.mid(start, after.size() - start - tail), revision);
    } else {
        script = PageScripts::restyle(address, m_liveText, revision);
    }
    m_page->runJavaScript(
        script, [this, path = m_livePath, text = m_liveText, revision](const QVariant &result) {
            m_restyling = false;
            if (result.toInt() == -2) {
                // The page was loaded afresh meanwhile: it gets the whole text.
                m_sentRevision = 0;
                if (!m_livePath.isEmpty())
                    restyle();
                return;
            }
            if (result.isValid()) {
                m_sentPath = path;
                m_sentText = text;
                m_sentRevision = revision;
            }
            if (m_restylePending && !m_livePath.isEmpty()) {
                restyle();
                return;
            }
            m_restylePending = false;
            if (!m_selector.isEmpty())
                outline();
            if (m_listener.restyled)
                m_listener.restyled();
        });
}

void DesignView::setRuleSelector(const QString &selector)
{
    if (selector == m_selector)
        return;
    m_selector = selector;
    outline();
}

void DesignView::outline()
{
    const QString selector = m_selector;
    m_page->runJavaScript(PageScripts::outline(selector), [this, selector](const QVariant &result) {
        if (selector != m_selector)
            return;
        const int count = result.isValid() ? result.toInt() : -1;
        if (selector.isEmpty())
            status(QString());
        else if (count < 0)
            status(tr("Not a valid selector"));
        else if (count == 1)
            status(tr("1 element"));
        else
            status(tr("%1 elements").arg(count));
    });
}

void DesignView::setLayoutWidth(int cssPixels)
{
    m_layoutWidth = std::max(0, cssPixels);
    applyZoom();
}

void DesignView::applyZoom()
{
    // The page is laid out at the chosen width and scaled to the view's.
    const qreal zoom = m_layoutWidth > 0 ? qreal(std::max(1, m_view->width())) / m_layoutWidth : 1.0;
    m_page->setZoomFactor(std::clamp(zoom, 0.25, 5.0));
}

void DesignView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyZoom();
}

void DesignView::runScript(const QString &script, const std::function<void(const QVariant &)> &done)
{
    m_page->runJavaScript(script, [done](const QVariant &result) {
        if (done)
            done(result);
    });
}

void DesignView::watchDesign()
{
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    if (m_folder.isEmpty())
        return;
    QStringList paths { m_folder };
    QDirIterator it(
        m_folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext() && paths.size() < maxWatched) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // Only what the page may read is watched: never a FIFO or a device.
        if (!info.isSymLink() && (info.isDir() || info.isFile()))
            paths << path;
    }
    m_watcher->addPaths(paths);
}

void DesignView::designChanged(const QString &path)
{
    // A file replaced by a rename is no longer watched: the design is watched
    // afresh, and the page shows the files as they are now.
    Q_UNUSED(path);
    watchDesign();
    m_reloadTimer->start();
}

void DesignView::status(const QString &text)
{
    if (m_listener.status)
        m_listener.status(text);
}
