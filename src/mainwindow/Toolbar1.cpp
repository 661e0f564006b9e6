#include "mainwindow/Toolbar1.h"

#include "mainwindow/StyledBackground.h"
#include "platform/Pictures.h"

#include <QAction>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionToolBar>
#include <QToolButton>
#include <QWidget>

namespace {

enum class SpaceAfter { None, Fixed, Flexible };

// The buttons in toolbar order: the member each fills, its item name, caption,
// help tag and picture, and the space that follows it.
struct Button {
    QAction *Toolbar1::*member;
    const char *name;
    const char *caption;
    const char *helpTag;
    const char *picture;
    SpaceAfter space;
};

const Button buttons[] = {
    { &Toolbar1::Duplicate, "Duplicate", QT_TRANSLATE_NOOP("Toolbar1", "Duplicate"),
        QT_TRANSLATE_NOOP("Toolbar1", "Duplicate design"), "add.png", SpaceAfter::Fixed },
    { &Toolbar1::Reveal, "Reveal", QT_TRANSLATE_NOOP("Toolbar1", "Reveal"),
        QT_TRANSLATE_NOOP("Toolbar1", "Reveal design in Finder"), "accept.png", SpaceAfter::None },
    { &Toolbar1::Rename, "Rename", QT_TRANSLATE_NOOP("Toolbar1", "Rename"),
        QT_TRANSLATE_NOOP("Toolbar1", "Rename selected item"), "edit.png", SpaceAfter::None },
    { &Toolbar1::Delete, "Delete", QT_TRANSLATE_NOOP("Toolbar1", "Delete"),
        QT_TRANSLATE_NOOP("Toolbar1", "Delete selected item"), "remove.png", SpaceAfter::Fixed },
    { &Toolbar1::EditText, "EditText", QT_TRANSLATE_NOOP("Toolbar1", "Edit Text"),
        QT_TRANSLATE_NOOP("Toolbar1", "Edit text file"), "edit_page.png", SpaceAfter::None },
    { &Toolbar1::EditImage, "EditImage", QT_TRANSLATE_NOOP("Toolbar1", "Edit Image"),
        QT_TRANSLATE_NOOP("Toolbar1", "Edit image"), "zoom.png", SpaceAfter::None },
    { &Toolbar1::Replace, "Replace", QT_TRANSLATE_NOOP("Toolbar1", "Replace"),
        QT_TRANSLATE_NOOP("Toolbar1", "Replace selected image"), "new.png", SpaceAfter::Fixed },
    { &Toolbar1::Colors, "Colors", QT_TRANSLATE_NOOP("Toolbar1", "Colors"),
        QT_TRANSLATE_NOOP("Toolbar1", "Open color picker"), "chart.png_32x32.png", SpaceAfter::None },
    { &Toolbar1::Designs, "Designs", QT_TRANSLATE_NOOP("Toolbar1", "Designs"),
        QT_TRANSLATE_NOOP("Toolbar1", "Open folder of designs"), "folder.png", SpaceAfter::Flexible },
    { &Toolbar1::Sandvox, "Sandvox", QT_TRANSLATE_NOOP("Toolbar1", "Sandvox"),
        QT_TRANSLATE_NOOP("Toolbar1", "Open Sandvox"), "star.png", SpaceAfter::None },
};

} // namespace

Toolbar1::Toolbar1(QWidget *parent)
    : QToolBar(parent)
{
    setObjectName(QStringLiteral("Toolbar11"));
    setWindowTitle(tr("Design commands")); // the name screen readers give the toolbar
    setAccessibleName(tr("Design commands"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(32, 32));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toggleViewAction()->setEnabled(false);

    // The spaces keep the item names they always had.
    const char *fixedSpaces[] = { "ToolItem4", "ToolItem3", "ToolItem5" };
    int fixedSpace = 0;
    for (const Button &button : buttons) {
        this->*button.member = addButton(QLatin1String(button.name), tr(button.caption), tr(button.helpTag),
            QLatin1String(button.picture));
        if (button.space == SpaceAfter::Fixed)
            addFixedSpace(QLatin1String(fixedSpaces[fixedSpace++]));
        else if (button.space == SpaceAfter::Flexible)
            addFlexibleSpace(QStringLiteral("ToolItem1"));
    }

    connect(this, &QToolBar::actionTriggered, this, &Toolbar1::Action);
}

QStringList Toolbar1::pictureFiles()
{
    QStringList files;
    for (const Button &button : buttons)
        files.append(QLatin1String(button.picture));
    return files;
}

QAction *Toolbar1::addButton(
    const QString &name, const QString &caption, const QString &helpTag, const QString &iconFile)
{
    QAction *action = addAction(QIcon(QPixmap::fromImage(*Pictures::named(iconFile))), caption);
    action->setObjectName(name);
    action->setToolTip(helpTag);
    action->setStatusTip(helpTag);
    return action;
}

void Toolbar1::addFixedSpace(const QString &name)
{
    auto *space = new QWidget(this);
    space->setObjectName(name);
    space->setFixedWidth(24);
    addWidget(space);
}

void Toolbar1::addFlexibleSpace(const QString &name)
{
    auto *space = new QWidget(this);
    space->setObjectName(name);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(space);
}

QAction *Toolbar1::item(const QString &name) const
{
    const QList<QAction *> all = actions();
    for (QAction *action : all) {
        if (action->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return action;
    }
    return nullptr;
}

QList<QAction *> Toolbar1::itemCommands() const
{
    return { Duplicate, Reveal, Rename, Delete, EditText, EditImage, Replace };
}

void Toolbar1::paintEvent(QPaintEvent *event)
{
    // A toolbar torn off, or one too narrow for its buttons (whose overflow
    // the extension button opens and closes), is drawn by the toolbar itself.
    const auto *extension = findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    if (isWindow() || (extension && !extension->isHidden())) {
        QToolBar::paintEvent(event);
        return;
    }
    QStyleOptionToolBar option;
    initStyleOption(&option);
    const QString key = StyledBackground::key(QStringLiteral("toolbar"), option, *this) + u':'
        + QString::number(int(option.toolBarArea)) + u':' + QString::number(int(option.positionOfLine)) + u':'
        + QString::number(int(option.positionWithinLine)) + u':' + QString::number(int(option.features))
        + u':' + QString::number(option.lineWidth) + u':' + QString::number(option.midLineWidth);
    StyledBackground::paint(*this, event->region(), key, [&](QPainter &painter) {
        style()->drawControl(QStyle::CE_ToolBar, &option, &painter, this);
        QStyleOptionToolBar handle = option;
        handle.rect = style()->subElementRect(QStyle::SE_ToolBarHandle, &option, this);
        if (handle.rect.isValid())
            style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &handle, &painter, this);
    });
}
