#include "mainwindow/PreviewCanvas.h"

#include "app/Globals.h"
#include "mainwindow/PreviewGeometry.h"
#include "platform/Pictures.h"

#include <QPainter>

PreviewCanvas::PreviewCanvas(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
}

void PreviewCanvas::paintEvent(QPaintEvent *)
{
    const Picture picture = Globals::theImage;
    if (!picture)
        return;
    QPainter painter(this);
    if (picture == Pictures::kstlsplash())
        painter.fillRect(rect(), Qt::black);
    if (picture->isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(PreviewGeometry::previewRect(size(), picture->size()), *picture);
}
