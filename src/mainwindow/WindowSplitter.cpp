#include "mainwindow/WindowSplitter.h"

#include <QMouseEvent>
#include <QPainter>

WindowSplitter::WindowSplitter(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::SplitVCursor);
    setFocusPolicy(Qt::NoFocus);
}

void WindowSplitter::registerControls(QWidget *before, QWidget *after)
{
    m_before = before;
    m_after = after;
    m_gapAfter = after->geometry().top() - geometry().bottom() - 1;
}

void WindowSplitter::setMinimumSizes(int before, int after)
{
    m_minimumBefore = before;
    m_minimumAfter = after;
}

int WindowSplitter::minimumTop() const
{
    return m_before ? m_before->y() + m_minimumBefore : y();
}

int WindowSplitter::maximumTop() const
{
    if (!m_after)
        return y();
    const int afterBottom = m_after->geometry().bottom() + 1;
    return afterBottom - m_minimumAfter - m_gapAfter - height();
}

void WindowSplitter::moveBarTo(int requested)
{
    if (!m_before || !m_after)
        return;
    const int top = std::max(minimumTop(), std::min(requested, maximumTop()));
    if (top == y())
        return;
    const int afterBottom = m_after->geometry().bottom() + 1;
    m_before->setGeometry(m_before->x(), m_before->y(), m_before->width(), top - m_before->y());
    move(x(), top);
    const int afterTop = top + height() + m_gapAfter;
    m_after->setGeometry(m_after->x(), afterTop, m_after->width(), afterBottom - afterTop);
    Q_EMIT SplitterMoved(x(), top);
}

void WindowSplitter::mousePressEvent(QMouseEvent *event)
{
    m_grabOffset = qRound(event->position().y());
}

void WindowSplitter::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        moveBarTo(y() + qRound(event->position().y()) - m_grabOffset);
}

void WindowSplitter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(214, 221, 229));
    painter.setPen(QColor(153, 163, 176));
    painter.drawLine(0, 0, width(), 0);
    painter.drawLine(0, height() - 1, width(), height() - 1);
    const int middle = height() / 2;
    painter.setBrush(QColor(130, 143, 160));
    painter.setPen(Qt::NoPen);
    for (int dot = -1; dot <= 1; ++dot)
        painter.drawEllipse(QPoint(width() / 2 + dot * 6, middle), 1, 1);
}
