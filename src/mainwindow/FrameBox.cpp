#include "mainwindow/FrameBox.h"

#include "mainwindow/StyledBackground.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionGroupBox>

FrameBox::FrameBox(QWidget *parent)
    : QGroupBox(parent)
{ }

void FrameBox::paintEvent(QPaintEvent *event)
{
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QString key = StyledBackground::key(QStringLiteral("groupbox"), option, *this) + u':'
        + QString::number(int(option.features)) + u':' + QString::number(int(option.subControls)) + u':'
        + QString::number(int(option.activeSubControls)) + u':' + QString::number(int(option.textAlignment))
        + u':' + option.text;
    StyledBackground::paint(*this, event->region(), key, [&](QPainter &painter) {
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
    });
}
