#include "mainwindow/PreviewCanvas.h"

#include "mainwindow/rules/PreviewGeometry.h"
#include "platform/Pictures.h"
#include "prefs/FileTypes1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <QPainter>
#include <QResizeEvent>

namespace {

// The picture as large as it is shown, in device pixels. A picture larger
// than the canvas is shrunk once for each size it is shown at, not filtered
// pixel by pixel at every paint; the last one made is kept, as the splash
// comes back whenever nothing is selected and every new window shows it.
QImage fitted(const Picture &picture, QSize shown, qreal ratio)
{
    if (picture->size() == shown)
        return *picture;
    struct Fitted {
        std::weak_ptr<const QImage> source;
        QSize shown;
        qreal ratio = 0;
        QImage image;
    };
    static Fitted last;
    if (last.source.lock() == picture && last.shown == shown && last.ratio == ratio)
        return last.image;
    QImage image(shown * ratio,
        picture->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(image.rect(), *picture);
    }
    image.setDevicePixelRatio(ratio);
    last = { picture, shown, ratio, image };
    return image;
}

} // namespace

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
    const QRect shown = PreviewGeometry::previewRect(size(), m_picture->size());
    painter.drawImage(shown.topLeft(), fitted(m_picture, shown.size(), devicePixelRatio()));
}
