#pragma once

#include <QWidget>

// The about box: product icon, name, version and copyright line.
class aboutWindow : public QWidget
{
    Q_OBJECT

public:
    explicit aboutWindow(QWidget *parent = nullptr);
};
