#include "mainwindow/rules/HeaderColours.h"

#include "platform/rules/Contrast.h"

HeaderColours HeaderColours::forPalette(const QPalette &palette)
{
    HeaderColours colours;
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    if (!Contrast::isDark(window, text)) {
        colours.top = QColor(pictureLightest);
        colours.bottom = QColor(pictureDarkest);
        colours.caption = Contrast::readable(QColor(pictureCaption), { colours.top, colours.bottom });
        return colours;
    }
    // A little lighter than the window, as a raised header is, with the
    // caption muted towards the window as on the picture.
    colours.drawn = true;
    colours.top = Contrast::mix(window, text, 0.16);
    colours.bottom = Contrast::mix(window, text, 0.08);
    colours.topLine = Contrast::mix(window, text, 0.24);
    colours.bottomLine = Contrast::mix(window, Qt::black, 0.5);
    colours.caption = Contrast::readable(Contrast::mix(text, window, 0.2), { colours.top, colours.bottom });
    return colours;
}

QColor previewMessageColour(const QPalette &palette)
{
    return Contrast::readable(palette.color(QPalette::WindowText), { palette.color(QPalette::Window) });
}
