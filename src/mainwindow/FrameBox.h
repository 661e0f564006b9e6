#pragma once

#include <QGroupBox>

// A group box whose frame is copied from a picture kept for its look (see
// StyledBackground). The preview's frame is painted with every paint of the
// window, though most of it lies under the preview.
class FrameBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit FrameBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
