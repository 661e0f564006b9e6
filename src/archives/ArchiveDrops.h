#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>

class QWidget;

// Lets a design list take archives and design folders dropped on it from a
// file manager; other drops are refused as the list refused them before.
class ArchiveDrops : public QObject
{
    Q_OBJECT

public:
    // Watches target (a list's viewport), which then accepts drops; dropped
    // gets the dropped items' addresses.
    ArchiveDrops(QWidget *target, std::function<void(const QList<QUrl> &)> dropped);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QList<QUrl> &)> m_dropped;
};
