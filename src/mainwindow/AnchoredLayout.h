#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// Places controls at their designed positions and, when the window is
// resized, keeps each control's distance to the window edges it follows.
class AnchoredLayout
{
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8, AllEdges = Left | Top | Right | Bottom };

    explicit AnchoredLayout(QSize designSize);

    void add(QWidget *control, const QRect &designGeometry, int edges);
    // The control's geometry at the given container size.
    QRect geometryFor(const QWidget *control, QSize containerSize) const;
    void apply(QSize containerSize) const;
    // The control moved at run time (the splitter): its new geometry becomes
    // the design, measured against the container size now.
    void redesign(QWidget *control, const QRect &geometry, QSize containerSize);

private:
    struct Entry {
        QWidget *control;
        QRect design;
        int edges;
    };
    const Entry *find(const QWidget *control) const;

    QSize m_designSize;
    QList<Entry> m_entries;
};
