#include "pageview/PageViewHook.h"

#include "pageview/PagePanel.h"
#include "pageview/PreviewServer.h"
#include "pageview/rules/CssRuleAt.h"
#include "pageview/rules/DesignPage.h"

#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScreen>

PageViewHook::PageViewHook(QMainWindow *window, QPlainTextEdit *textView, TextState text)
    : QObject(window)
    , m_window(window)
    , m_textView(textView)
    , m_text(std::move(text))
{
    connect(m_textView, &QPlainTextEdit::textChanged, this, &PageViewHook::textChanged);
    connect(m_textView, &QPlainTextEdit::cursorPositionChanged, this, &PageViewHook::caretMoved);
}

void PageViewHook::makePanel()
{
    if (m_dock)
        return;
    QMainWindow *window = m_window;
    m_dock = new QDockWidget(tr("Page"), window);
    m_dock->setObjectName(QStringLiteral("PageDock"));
    m_dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    m_dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_panel = new PagePanel(m_dock);
    m_dock->setWidget(m_panel);
    window->addDockWidget(Qt::RightDockWidgetArea, m_dock);
    m_dock->hide();
    connect(m_dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (!visible && !m_settingShown && !m_dock->isVisible() && m_window->isVisible())
            Q_EMIT closedByUser();
    });
    connect(m_panel, &PagePanel::openInBrowser, this, &PageViewHook::openInBrowser);
    if (!m_item.isNull())
        m_panel->showItem(m_item);
}

PagePanel *PageViewHook::panel()
{
    makePanel();
    return m_panel;
}

QDockWidget *PageViewHook::dock()
{
    makePanel();
    return m_dock;
}

bool PageViewHook::isShown() const
{
    return m_dock && !m_dock->isHidden();
}

void PageViewHook::setShown(bool shown)
{
    if (shown == isShown())
        return;
    makePanel();
    m_settingShown = true;
    if (shown) {
        const QScreen *screen = m_window->screen();
        const QRect room = screen ? screen->availableGeometry() : QRect();
        const int spare = screen ? room.width() - m_window->frameGeometry().width() : m_window->width();
        const int least = m_panel->minimumWidth();
        m_besideContent = spare >= least;
        if (m_besideContent) {
            // The window grows by the page, as far as its screen allows; the
            // content keeps the width its layout needs.
            const int wanted = std::clamp(m_window->width() * 2 / 3, least, std::max(least, spare));
            m_widthWithoutPage = m_window->width();
            m_window->setMinimumWidth(m_window->minimumWidth() + least);
            m_dock->setFloating(false);
            m_window->resize(m_window->width() + wanted, m_window->height());
            m_dock->show();
            m_window->resizeDocks({ m_dock }, { wanted }, Qt::Horizontal);
        } else {
            // No room beside the content on this screen (a netbook's): the
            // page floats over the window's right side, inside the screen,
            // and the window keeps its size.
            m_dock->setFloating(true);
            // Shown, it leaves the keyboard where it was (in the text view,
            // which writes its edits when the window loses the keyboard).
            m_dock->setAttribute(Qt::WA_ShowWithoutActivating);
            m_dock->show();
            // Its frame, known once it is shown, fits inside the screen too.
            const QRect inner = m_dock->geometry();
            const QRect outer = m_dock->frameGeometry();
            const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                outer.right() - inner.right(), outer.bottom() - inner.bottom());
            QRect placed(0, 0, std::min(room.width(), std::max(least, room.width() / 2)), room.height());
            placed.moveTopRight(room.topRight());
            m_dock->setGeometry(placed.marginsRemoved(frame));
        }
        m_panel->activate();
        textChanged();
        caretMoved();
    } else {
        m_dock->hide();
        if (m_besideContent) {
            const int contentMinimum = m_window->minimumWidth() - m_panel->minimumWidth();
            m_window->setMinimumWidth(contentMinimum);
            m_window->resize(std::max(contentMinimum, m_widthWithoutPage), m_window->height());
        }
    }
    m_settingShown = false;
}

void PageViewHook::showItem(const QString &path)
{
    m_item = path;
    if (!m_panel)
        return;
    m_panel->showItem(path);
    // The browser is served one design only: another closes its server.
    if (m_server && m_server->design() != m_panel->design())
        m_server->stop();
}

void PageViewHook::openInBrowser()
{
    const QString design = m_panel->design();
    if (design.isEmpty())
        return;
    if (!m_server) {
        m_server = new PreviewServer(this);
        m_server->setLiveText([this](const QString &path) -> std::optional<QByteArray> {
            const QString file = m_text.file ? m_text.file() : QString();
            if (file.isEmpty() || !m_text.edited || !m_text.edited() || QDir::cleanPath(file) != path)
                return std::nullopt;
            return m_textView->toPlainText().toUtf8();
        });
    }
    if (!m_server->serve(design)) {
        m_panel->setStatusText(tr("The page could not be served to the browser."));
        return;
    }
    QDesktopServices::openUrl(m_server->address());
}

void PageViewHook::textChanged()
{
    if (!m_panel || !m_panel->isActive())
        return;
    const QString file = m_text.file ? m_text.file() : QString();
    // Only unsaved text stands in for its file; a text just loaded is the file's.
    if (!file.isEmpty() && m_text.edited && m_text.edited()) {
        m_panel->setLiveText(file, m_textView->toPlainText());
        m_liveSent = true;
    } else if (m_liveSent) {
        m_panel->setLiveText(QString(), QString());
        m_liveSent = false;
    }
}

void PageViewHook::caretMoved()
{
    if (!m_panel || !m_panel->isActive())
        return;
    const QString file = m_text.file ? m_text.file() : QString();
    QString selector;
    if (file.endsWith(QLatin1String(".css"), Qt::CaseInsensitive) && m_textView->isVisible())
        selector = CssRuleAt::matchable(
            CssRuleAt::selectorAt(m_textView->toPlainText(), m_textView->textCursor().position()));
    m_panel->setRuleSelector(selector);
}
