#include "mainwindow/PreviewCanvas.h"

#include "mainwindow/PreviewGeometry.h"
#include "platform/Pictures.h"

#include <QPainter>
#include <QResizeEvent>

PreviewCanvas::PreviewCanvas(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

void PreviewCanvas::setPicture(const Picture &picture, const QString &message)
{
    m_picture = picture;
    m_message = picture ? QString() : message;
    Globals::theImage = picture;
    setAccessibleDescription(m_message);
    update();
}

void PreviewCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Q_EMIT resized(event->size());
}

void PreviewCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_picture) {
        if (!m_message.isEmpty()) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(
                rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, m_message);
        }
        return;
    }
    if (m_picture == Pictures::kstlsplash())
        painter.fillRect(rect(), Qt::black);
    if (m_picture->isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PreviewGeometry::previewRect(size(), m_picture->size()), *m_picture);
}
