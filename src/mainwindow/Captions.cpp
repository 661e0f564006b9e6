#include "mainwindow/Captions.h"

#include "mainwindow/BackdropCanvas.h"
#include "platform/Pictures.h"

#include <QLabel>

QLabel *makeCaption(QWidget *parent, const QString &name, const QString &text, int pixelSize)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0x4c, 0x4c, 0x4c));
    label->setPalette(palette);
    return label;
}

BackdropCanvas *makeHeaderOverlay(QWidget *parent, const QString &name)
{
    auto *canvas = new BackdropCanvas(parent);
    canvas->setObjectName(name);
    canvas->setBackdrop(Pictures::listboxHeadercopy());
    return canvas;
}
