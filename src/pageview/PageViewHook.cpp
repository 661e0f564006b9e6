#include "pageview/PageViewHook.h"

#include "pageview/PagePanel.h"
#include "pageview/rules/CssRuleAt.h"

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
    connect(m_textView, &QPlainTextEdit::textChanged, this, &PageViewHook::textChanged);
    connect(m_textView, &QPlainTextEdit::cursorPositionChanged, this, &PageViewHook::caretMoved);
}

bool PageViewHook::isShown() const
{
    return !m_dock->isHidden();
}

void PageViewHook::setShown(bool shown)
{
    if (shown == isShown())
        return;
    m_settingShown = true;
    const int contentMinimum = m_window->minimumWidth() - (shown ? 0 : m_panel->minimumWidth());
    if (shown) {
        // The window grows by the page, as far as its screen allows; the
        // content keeps the width its layout needs.
        int wanted = std::max(m_panel->minimumWidth(), m_window->width() * 2 / 3);
        if (const QScreen *screen = m_window->screen())
            wanted = std::clamp(screen->availableGeometry().width() - m_window->frameGeometry().width(),
                m_panel->minimumWidth(), wanted);
        m_widthWithoutPage = m_window->width();
        m_window->setMinimumWidth(contentMinimum + m_panel->minimumWidth());
        m_window->resize(m_window->width() + wanted, m_window->height());
        m_dock->show();
        m_window->resizeDocks({ m_dock }, { wanted }, Qt::Horizontal);
        m_panel->activate();
        textChanged();
        caretMoved();
    } else {
        m_dock->hide();
        m_window->setMinimumWidth(contentMinimum);
        m_window->resize(std::max(contentMinimum, m_widthWithoutPage), m_window->height());
    }
    m_settingShown = false;
}

void PageViewHook::showItem(const QString &path)
{
    m_panel->showItem(path);
}

void PageViewHook::textChanged()
{
    if (!m_panel->isActive())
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
    if (!m_panel->isActive())
        return;
    const QString file = m_text.file ? m_text.file() : QString();
    QString selector;
    if (file.endsWith(QLatin1String(".css"), Qt::CaseInsensitive) && m_textView->isVisible())
        selector = CssRuleAt::matchable(
            CssRuleAt::selectorAt(m_textView->toPlainText(), m_textView->textCursor().position()));
    m_panel->setRuleSelector(selector);
}
