#include "mainwindow/AnchoredLayout.h"

#include <QWidget>

AnchoredLayout::AnchoredLayout(QSize designSize)
    : m_designSize(designSize)
{ }

void AnchoredLayout::add(QWidget *control, const QRect &designGeometry, int edges)
{
    m_entries.append({ control, designGeometry, edges });
    control->setGeometry(designGeometry);
}

const AnchoredLayout::Entry *AnchoredLayout::find(const QWidget *control) const
{
    for (const Entry &entry : m_entries) {
        if (entry.control == control)
            return &entry;
    }
    return nullptr;
}

QRect AnchoredLayout::geometryFor(const QWidget *control, QSize containerSize) const
{
    const Entry *entry = find(control);
    if (!entry)
        return {};
    const int dx = containerSize.width() - m_designSize.width();
    const int dy = containerSize.height() - m_designSize.height();
    QRect placed = entry->design;
    if (entry->edges & Right) {
        if (entry->edges & Left)
            placed.setWidth(placed.width() + dx);
        else
            placed.moveLeft(placed.left() + dx);
    }
    if (entry->edges & Bottom) {
        if (entry->edges & Top)
            placed.setHeight(placed.height() + dy);
        else
            placed.moveTop(placed.top() + dy);
    }
    return placed;
}

void AnchoredLayout::apply(QSize containerSize) const
{
    for (const Entry &entry : m_entries)
        entry.control->setGeometry(geometryFor(entry.control, containerSize));
}

void AnchoredLayout::redesign(QWidget *control, const QRect &geometry, QSize containerSize)
{
    const int dx = containerSize.width() - m_designSize.width();
    const int dy = containerSize.height() - m_designSize.height();
    for (Entry &entry : m_entries) {
        if (entry.control != control)
            continue;
        QRect design = geometry;
        if (entry.edges & Right) {
            if (entry.edges & Left)
                design.setWidth(design.width() - dx);
            else
                design.moveLeft(design.left() - dx);
        }
        if (entry.edges & Bottom) {
            if (entry.edges & Top)
                design.setHeight(design.height() - dy);
            else
                design.moveTop(design.top() - dy);
        }
        entry.design = design;
        control->setGeometry(geometry);
        return;
    }
}
