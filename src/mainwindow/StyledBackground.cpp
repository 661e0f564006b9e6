#include "mainwindow/StyledBackground.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QRegion>
#include <QSet>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace {

// Looks drawn once and not kept yet; bounded, as sizes come and go while a
// window is resized.
constexpr qsizetype seenLimit = 64;

QSet<QString> &seenOnce()
{
    static QSet<QString> seen;
    return seen;
}

} // namespace

namespace StyledBackground {

QString key(const QString &kind, const QStyleOption &option, const QWidget &widget)
{
    return QStringLiteral("kestrelbox-") + kind + u':' + widget.style()->name() + u':'
        + QString::number(option.rect.width()) + u'x' + QString::number(option.rect.height()) + u'@'
        + QString::number(widget.devicePixelRatio()) + u':' + QString::number(int(option.state)) + u':'
        + QString::number(int(option.direction)) + u':' + QString::number(option.palette.cacheKey()) + u':'
        + widget.font().key();
}

void paint(
    QWidget &widget, const QRegion &region, const QString &key, const std::function<void(QPainter &)> &draw)
{
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        QSet<QString> &seen = seenOnce();
        if (!seen.contains(key)) {
            if (seen.size() >= seenLimit)
                seen.clear();
            seen.insert(key);
            QPainter painter(&widget);
            draw(painter);
            return;
        }
        seen.remove(key);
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
    }
    const qreal ratio = picture.devicePixelRatio();
    QPainter painter(&widget);
    for (const QRect &rect : region) {
        painter.setClipRect(rect);
        painter.drawPixmap(QRectF(rect), picture,
            QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio));
    }
}

} // namespace StyledBackground
