#include "mainwindow/Captions.h"

#include "mainwindow/BackdropCanvas.h"
#include "mainwindow/rules/HeaderColours.h"
#include "platform/Pictures.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace {

// Whether a change of palette reaches a widget as this event.
bool changesPalette(const QEvent *event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange
        || event->type() == QEvent::ParentChange;
}

// A caption whose colour follows the palette of the window it is in.
class Caption : public QLabel
{
public:
    Caption(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        follow();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        if (changesPalette(event))
            follow();
    }

private:
    void follow()
    {
        const QPalette around = parentWidget() ? parentWidget()->palette() : palette();
        const QColor colour = HeaderColours::forPalette(around).caption;
        if (palette().color(QPalette::WindowText) == colour)
            return; // setting it again would come back here
        QPalette mine = palette();
        mine.setColor(QPalette::WindowText, colour);
        setPalette(mine);
    }
};

// The strip over a list's heading: the program's picture in a light palette,
// drawn in the palette's colours in a dark one.
class HeaderStrip : public BackdropCanvas
{
public:
    explicit HeaderStrip(QWidget *parent)
        : BackdropCanvas(parent)
    {
        follow();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        BackdropCanvas::changeEvent(event);
        if (changesPalette(event))
            follow();
    }

    void paintEvent(QPaintEvent *event) override
    {
        if (!m_colours.drawn) {
            BackdropCanvas::paintEvent(event);
            return;
        }
        QPainter painter(this);
        QLinearGradient shading(0, 0, 0, height());
        shading.setColorAt(0, m_colours.top);
        shading.setColorAt(1, m_colours.bottom);
        painter.fillRect(rect(), shading);
        painter.fillRect(QRect(0, 0, width(), 1), m_colours.topLine);
        painter.fillRect(QRect(0, height() - 1, width(), 1), m_colours.bottomLine);
    }

private:
    void follow()
    {
        m_colours = HeaderColours::forPalette(palette());
        setBackdrop(m_colours.drawn ? Picture() : Pictures::listboxHeadercopy());
    }

    HeaderColours m_colours;
};

} // namespace

QLabel *makeCaption(QWidget *parent, const QString &name, const QString &text, int pixelSize)
{
    auto *label = new Caption(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

BackdropCanvas *makeHeaderOverlay(QWidget *parent, const QString &name)
{
    auto *canvas = new HeaderStrip(parent);
    canvas->setObjectName(name);
    return canvas;
}
