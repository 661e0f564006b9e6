#include "mainwindow/PreviewCanvas.h"

#include "mainwindow/rules/PreviewGeometry.h"
#include "platform/Pictures.h"
#include "prefs/FileTypes1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <QPainter>
#include <QResizeEvent>

PreviewCanvas::PreviewCanvas(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setAcceptDrops(true);
}

bool PreviewCanvas::acceptsDrop(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            return FileTypes1::admits(FileTypes1::pImage, url.toLocalFile());
    }
    return false;
}

void PreviewCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && acceptsDrop(event->mimeData()->urls()))
        event->acceptProposedAction();
}

void PreviewCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasUrls() && acceptsDrop(event->mimeData()->urls()))
        event->acceptProposedAction();
}

void PreviewCanvas::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls() || !acceptsDrop(event->mimeData()->urls()))
        return;
    event->acceptProposedAction();
    // The drop ends before the work (and its questions) begins, so the
    // dragging application is not kept waiting.
    const QList<QUrl> urls = event->mimeData()->urls();
    QMetaObject::invokeMethod(
        this, [this, urls] { Q_EMIT DropObject(urls); }, Qt::QueuedConnection);
}

void PreviewCanvas::setPicture(const Picture &picture, const QString &message)
{
    m_picture = picture;
    m_message = picture ? QString() : message;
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
