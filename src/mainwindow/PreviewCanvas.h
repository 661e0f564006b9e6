#pragma once

#include <QWidget>

// The preview: paints the current preview picture centred, shrunk to fit
// when it is larger than the canvas, on black when it is the splash.
class PreviewCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewCanvas(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
