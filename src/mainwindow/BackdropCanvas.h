#pragma once

#include "platform/Picture.h"

#include <QWidget>

// A canvas that draws a picture at its natural size from its top-left corner.
// While an opaque picture covers it whole, what lies beneath (a list's
// heading, under its overlay) is not painted at all.
class BackdropCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit BackdropCanvas(QWidget *parent = nullptr);

    void setBackdrop(const Picture &picture);
    Picture backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateOpacity();

    Picture m_backdrop;
};
