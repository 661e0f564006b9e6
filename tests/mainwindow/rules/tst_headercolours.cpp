#include "Palettes.h"
#include "mainwindow/rules/HeaderColours.h"
#include "platform/rules/Contrast.h"

#include <QTest>

// The strips over the design lists' headings and the preview's messages
// follow the palette and read well in every one.
class HeaderColoursTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsThePalette_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("drawn");
        for (const Palettes::Named &named : Palettes::all())
            QTest::newRow(qPrintable(named.name)) << named.palette << (named.name != "light");
    }
    void followsThePalette()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, drawn);
        const HeaderColours colours = HeaderColours::forPalette(palette);
        QCOMPARE(colours.drawn, drawn);
        for (const QColor &strip : { colours.top, colours.bottom })
            QVERIFY2(Contrast::ratio(colours.caption, strip) >= Contrast::forText,
                qPrintable(colours.caption.name() + " on " + strip.name()));
        if (!drawn) {
            // The picture's look is kept, caption and all.
            QCOMPARE(colours.caption, QColor(HeaderColours::pictureCaption));
            return;
        }
        // A dark strip under light text, close to the window, with lines to
        // set it off.
        const QColor window = palette.color(QPalette::Window);
        QVERIFY(Contrast::isDark(colours.top, colours.caption));
        QVERIFY(Contrast::isDark(colours.bottom, colours.caption));
        QVERIFY(Contrast::ratio(colours.top, window) < 2.0);
        QVERIFY(colours.topLine != colours.top);
        QVERIFY(Contrast::luminance(colours.bottomLine) < Contrast::luminance(colours.bottom));

        const QColor message = previewMessageColour(palette);
        QVERIFY(Contrast::ratio(message, window) >= Contrast::forText);
    }

    // A message on a background the theme made hard to read is made readable.
    void previewMessageReads()
    {
        QPalette palette = Palettes::dark();
        palette.setColor(QPalette::WindowText, QColor(0x55595e));
        const QColor message = previewMessageColour(palette);
        QVERIFY(Contrast::ratio(message, palette.color(QPalette::Window)) >= Contrast::forText);
        QCOMPARE(previewMessageColour(Palettes::light()), QColor(Qt::black));
    }
};

QTEST_MAIN(HeaderColoursTest)

#include "tst_headercolours.moc"
