#include "mainwindow/Toolbar1.h"

#include "mainwindow/StyledBackground.h"
#include "platform/Pictures.h"

#include <QAction>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionToolBar>
#include <QToolButton>
#include <QWidget>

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

    Duplicate = addButton(
        QStringLiteral("Duplicate"), tr("Duplicate"), tr("Duplicate design"), QStringLiteral("add.png"));
    addFixedSpace(QStringLiteral("ToolItem4"));
    Reveal = addButton(
        QStringLiteral("Reveal"), tr("Reveal"), tr("Reveal design in Finder"), QStringLiteral("accept.png"));
    Rename = addButton(
        QStringLiteral("Rename"), tr("Rename"), tr("Rename selected item"), QStringLiteral("edit.png"));
    Delete = addButton(
        QStringLiteral("Delete"), tr("Delete"), tr("Delete selected item"), QStringLiteral("remove.png"));
    addFixedSpace(QStringLiteral("ToolItem3"));
    EditText = addButton(
        QStringLiteral("EditText"), tr("Edit Text"), tr("Edit text file"), QStringLiteral("edit_page.png"));
    EditImage = addButton(
        QStringLiteral("EditImage"), tr("Edit Image"), tr("Edit image"), QStringLiteral("zoom.png"));
    Replace = addButton(
        QStringLiteral("Replace"), tr("Replace"), tr("Replace selected image"), QStringLiteral("new.png"));
    addFixedSpace(QStringLiteral("ToolItem5"));
    Colors = addButton(QStringLiteral("Colors"), tr("Colors"), tr("Open color picker"),
        QStringLiteral("chart.png_32x32.png"));
    Designs = addButton(
        QStringLiteral("Designs"), tr("Designs"), tr("Open folder of designs"), QStringLiteral("folder.png"));
    addFlexibleSpace(QStringLiteral("ToolItem1"));
    Sandvox
        = addButton(QStringLiteral("Sandvox"), tr("Sandvox"), tr("Open Sandvox"), QStringLiteral("star.png"));

    connect(this, &QToolBar::actionTriggered, this, &Toolbar1::Action);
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
