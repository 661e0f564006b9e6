#include "mainwindow/PreviewCanvas.h"

#include "mainwindow/rules/HeaderColours.h"
#include "mainwindow/rules/PreviewGeometry.h"
#include "platform/Pictures.h"
#include "prefs/FileTypes1.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <QPainter>
#include <QResizeEvent>

namespace {

// A picture larger than the canvas, shrunk to the size it is shown at, in
// device pixels. One shown twice at one size (the splash, which comes back
// whenever nothing is selected and in every new window) is shrunk once and
// kept, rather than filtered pixel by pixel at every paint; one shown once is
// drawn shrunk directly, as making the copy would cost more than drawing it.
class Fitted
{
public:
    // The kept copy, or a null image when the picture is to be drawn directly.
    QImage find(const Picture &picture, QSize shown, qreal ratio)
    {
        const bool same = m_source.lock() == picture && m_shown == shown && m_ratio == ratio;
        if (same && !m_image.isNull())
            return m_image;
        if (!same) {
            m_source = picture;
            m_shown = shown;
            m_ratio = ratio;
            m_image = QImage();
            return QImage();
        }
        QImage image(shown * ratio,
            picture->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(image.rect(), *picture);
        }
        image.setDevicePixelRatio(ratio);
        m_image = image;
        return image;
    }

private:
    std::weak_ptr<const QImage> m_source;
    QSize m_shown;
    qreal m_ratio = 0;
    QImage m_image;
};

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
            painter.setPen(previewMessageColour(palette()));
            painter.drawText(
                rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, m_message);
        }
        return;
    }
    if (m_picture == Pictures::kstlsplash())
        painter.fillRect(rect(), Qt::black);
    if (m_picture->isNull())
        return;
    // The program's own pictures may come at twice their size, for a sharper
    // screen; they are shown at their size in pixels.
    const QSize natural = m_picture->deviceIndependentSize().toSize();
    const QRect shown = PreviewGeometry::previewRect(size(), natural);
    if (shown.size() == natural) {
        painter.drawImage(shown.topLeft(), *m_picture);
        return;
    }
    static Fitted fitted;
    const QImage kept = fitted.find(m_picture, shown.size(), devicePixelRatio());
    if (!kept.isNull()) {
        painter.drawImage(shown.topLeft(), kept);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shown, *m_picture);
}
