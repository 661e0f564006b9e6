#pragma once

#include <QGroupBox>

// A group box that draws its frame from a picture the style paints once for
// each look (see StyledBackground). The preview's frame is painted with every
// paint of the window, though most of it lies under the preview.
class FrameBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit FrameBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
