#pragma once

#include <QPointer>
#include <QWidget>

// A thin bar the user drags to share the height between the control above it
// and the control below it, keeping a minimum height for each.
class WindowSplitter : public QWidget
{
    Q_OBJECT

public:
    explicit WindowSplitter(QWidget *parent = nullptr);

    void registerControls(QWidget *before, QWidget *after);
    void setMinimumSizes(int before, int after);

    // Moves the bar's top to y, as far as the minimum sizes allow.
    void moveBarTo(int y);

    // Moves the bar back within the minimum sizes after the controls were
    // resized from outside (the window shrank).
    void keepLimits() { moveBarTo(y()); }

    // The highest and lowest tops the bar may take with the controls as they are.
    int minimumTop() const;
    int maximumTop() const;

Q_SIGNALS:
    void SplitterMoved(int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_before;
    QPointer<QWidget> m_after;
    int m_minimumBefore = 0;
    int m_minimumAfter = 0;
    int m_gapAfter = 0; // designed space between the bar and the control below it
    int m_grabOffset = 0;
};
