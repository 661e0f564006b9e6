#include "mainwindow/BackdropCanvas.h"

#include <QPainter>

BackdropCanvas::BackdropCanvas(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BackdropCanvas::setBackdrop(const Picture &picture)
{
    m_backdrop = picture;
    update();
}

void BackdropCanvas::paintEvent(QPaintEvent *)
{
    if (!m_backdrop || m_backdrop->isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), *m_backdrop);
}
