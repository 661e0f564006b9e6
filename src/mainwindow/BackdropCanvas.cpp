#include "mainwindow/BackdropCanvas.h"

#include <QPainter>
#include <QResizeEvent>

BackdropCanvas::BackdropCanvas(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BackdropCanvas::setBackdrop(const Picture &picture)
{
    m_backdrop = picture;
    updateOpacity();
    update();
}

void BackdropCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateOpacity();
}

void BackdropCanvas::updateOpacity()
{
    const bool covers = m_backdrop && !m_backdrop->hasAlphaChannel()
        && QRect(QPoint(0, 0), m_backdrop->deviceIndependentSize().toSize()).contains(rect());
    setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void BackdropCanvas::paintEvent(QPaintEvent *)
{
    if (!m_backdrop || m_backdrop->isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), *m_backdrop);
}
