#pragma once

#include "platform/Picture.h"

#include <QWidget>

// A canvas that draws a picture at its natural size from its top-left corner.
class BackdropCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit BackdropCanvas(QWidget *parent = nullptr);

    void setBackdrop(const Picture &picture);
    Picture backdrop() const { return m_backdrop; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Picture m_backdrop;
};
