#include "pageview/PagePanel.h"

#include "pageview/PageEngineLoader.h"
#include "pageview/PageSurface.h"
#include "pageview/rules/DesignPage.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

PagePanel::PagePanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PagePanel"));
    setAccessibleName(tr("Page"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    auto *bar = new QHBoxLayout;
    m_widths = new QButtonGroup(this);
    m_widths->setExclusive(true);
    const std::pair<const char *, int> widths[] = {
        { QT_TR_NOOP("Phone"), phoneWidth },
        { QT_TR_NOOP("Tablet"), tabletWidth },
        { QT_TR_NOOP("Desktop"), desktopWidth },
        { QT_TR_NOOP("Fit"), 0 },
    };
    for (const auto &[text, width] : widths) {
        auto *button = new QToolButton(this);
        button->setText(tr(text));
        button->setObjectName(QStringLiteral("PageWidth") + QString::fromLatin1(text));
        button->setCheckable(true);
        button->setChecked(width == 0);
        button->setToolTip(width ? tr("Lay the page out %1 pixels wide").arg(width)
                                 : tr("Lay the page out as wide as the view"));
        m_widths->addButton(button, width);
        bar->addWidget(button);
    }
    connect(m_widths, &QButtonGroup::idClicked, this, &PagePanel::setLayoutWidth);
    // Works without the engine too: the browser draws the page.
    auto *open = new QToolButton(this);
    open->setObjectName(QStringLiteral("PageOpenInBrowser"));
    open->setText(tr("Open in Browser"));
    open->setToolTip(tr("Open the page, with the text as edited, in your web browser"));
    // Reached by Tab; a click leaves the keyboard in the text view, whose
    // edit stays unsaved.
    open->setFocusPolicy(Qt::TabFocus);
    open->setEnabled(false);
    connect(open, &QToolButton::clicked, this, &PagePanel::openInBrowser);
    bar->addWidget(open);
    m_openInBrowser = open;
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("PageStatus"));
    m_status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A long note is cut, never a reason for the panel to be wider.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(m_status, 1);
    layout->addLayout(bar);

    m_stack = new QStackedWidget(this);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("PageNote"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_stack->addWidget(m_note);
    layout->addWidget(m_stack, 1);
    setMinimumWidth(320);
    showNote(tr("Select a design, or an item in one, to see its page."));
}

void PagePanel::activate()
{
    if (m_active)
        return;
    m_active = true;
    PageEngine *engine = PageEngineLoader::engine(&m_unavailable);
    if (engine) {
        m_surface = engine->createSurface(m_stack);
        m_stack->addWidget(m_surface->widget());
        PageSurface::Listener listener;
        listener.loaded = [this](bool ok) {
            Q_EMIT loaded(ok);
        };
        listener.restyled = [this] {
            Q_EMIT restyled();
        };
        listener.status = [this](const QString &text) {
            setStatusText(text);
        };
        m_surface->setListener(listener);
        m_surface->setLayoutWidth(m_layoutWidth);
        m_surface->setRuleSelector(m_selector);
    }
    for (QAbstractButton *button : m_widths->buttons())
        button->setEnabled(engine != nullptr);
    showDesign();
}

void PagePanel::showItem(const QString &path)
{
    const QString design = DesignPage::designFolderOf(path);
    if (design == m_design && (m_active || design.isEmpty()))
        return;
    m_design = design;
    m_openInBrowser->setEnabled(!design.isEmpty());
    if (m_active)
        showDesign();
}

void PagePanel::showDesign()
{
    if (!m_surface) {
        showNote(m_unavailable);
        return;
    }
    if (m_design.isEmpty()) {
        m_surface->setDesign(QString());
        showNote(tr("Select a design, or an item in one, to see its page."));
        return;
    }
    m_surface->setDesign(m_design);
    if (!m_livePath.isEmpty())
        m_surface->setLiveText(m_livePath, m_liveText);
    m_stack->setCurrentWidget(m_surface->widget());
}

void PagePanel::setLiveText(const QString &path, const QString &text)
{
    m_livePath = path;
    m_liveText = text;
    if (m_surface)
        m_surface->setLiveText(path, text);
}

void PagePanel::setRuleSelector(const QString &selector)
{
    m_selector = selector;
    if (m_surface)
        m_surface->setRuleSelector(selector);
    else
        m_status->clear();
}

void PagePanel::setLayoutWidth(int cssPixels)
{
    m_layoutWidth = cssPixels;
    if (QAbstractButton *button = m_widths->button(cssPixels))
        button->setChecked(true);
    if (m_surface)
        m_surface->setLayoutWidth(cssPixels);
}

void PagePanel::showNote(const QString &text)
{
    m_note->setText(text);
    m_stack->setCurrentWidget(m_note);
}

QString PagePanel::note() const
{
    return m_stack->currentWidget() == m_note ? m_note->text() : QString();
}

QString PagePanel::statusText() const
{
    return m_status->text();
}

void PagePanel::setStatusText(const QString &text)
{
    m_status->setText(text);
    m_status->setToolTip(text);
}
