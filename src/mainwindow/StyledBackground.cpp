#include "mainwindow/StyledBackground.h"

#include <QPainter>
#include <QPixmapCache>
#include <QRegion>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace StyledBackground {

QString key(const QString &kind, const QStyleOption &option, const QWidget &widget)
{
    return QStringLiteral("kestrelbox-") + kind + u':' + widget.style()->name() + u':'
        + QString::number(option.rect.width()) + u'x' + QString::number(option.rect.height()) + u'@'
        + QString::number(widget.devicePixelRatio()) + u':' + QString::number(int(option.state)) + u':'
        + QString::number(int(option.direction)) + u':' + QString::number(option.palette.cacheKey()) + u':'
        + widget.font().key();
}

QPixmap picture(const QString &key, const QWidget &widget, const std::function<void(QPainter &)> &draw)
{
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    const qreal ratio = widget.devicePixelRatio();
    picture = QPixmap(widget.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        painter.setFont(widget.font());
        painter.setPen(widget.palette().color(widget.foregroundRole()));
        draw(painter);
    }
    QPixmapCache::insert(key, picture);
    return picture;
}

void copy(QPainter &painter, const QRegion &region, const QPixmap &picture)
{
    const qreal ratio = picture.devicePixelRatio();
    for (const QRect &rect : region) {
        painter.setClipRect(rect);
        painter.drawPixmap(QRectF(rect), picture,
            QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio));
    }
}

} // namespace StyledBackground
