#include "archives/ArchiveDrops.h"

#include "archives/ArchiveCommands.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

ArchiveDrops::ArchiveDrops(QWidget *target, std::function<void(const QList<QUrl> &)> dropped)
    : QObject(target)
    , m_dropped(std::move(dropped))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool ArchiveDrops::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const QMimeData *data = drag->mimeData();
        if (data && data->hasUrls() && !ArchiveCommands::installable(data->urls()).isEmpty()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QMimeData *data = drop->mimeData();
        if (!data || !data->hasUrls() || ArchiveCommands::installable(data->urls()).isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        const QList<QUrl> urls = data->urls();
        // Installed once the drop has been answered, so the file manager is
        // not held waiting.
        QMetaObject::invokeMethod(
            this, [this, urls] { m_dropped(urls); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
