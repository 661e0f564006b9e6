#include "Palettes.h"
#include "platform/rules/Contrast.h"
#include "textview/rules/TextColours.h"

#include <QTest>

// The colours of the text view follow the palette and read well in every one:
// the coloured tokens on the view's background and on the caret's line, the
// line numbers on their gutter.
class TextColoursTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsWellInEveryPalette_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("dark");
        for (const Palettes::Named &named : Palettes::all())
            QTest::newRow(qPrintable(named.name)) << named.palette << (named.name != "light");
    }
    void readsWellInEveryPalette()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, dark);
        const TextColours colours = TextColours::forPalette(palette);
        QCOMPARE(colours.dark, dark);
        QCOMPARE(colours.base, palette.color(QPalette::Base));
        // The caret's line is tinted, and stays on the same side of grey.
        QVERIFY(colours.currentLine != colours.base);
        QCOMPARE(Contrast::isDark(colours.currentLine, palette.color(QPalette::Text)), dark);

        int coloured = 0;
        for (int kind = 0; kind < tokenKindCount; ++kind) {
            const QColor colour = colours.token(TokenKind(kind));
            if (!colour.isValid())
                continue;
            ++coloured;
            for (const QColor &background : { colours.base, colours.currentLine })
                QVERIFY2(Contrast::ratio(colour, background) >= Contrast::forText,
                    qPrintable(QString("kind %1: %2 on %3").arg(kind).arg(colour.name(), background.name())));
        }
        QCOMPARE(coloured, tokenKindCount - 2); // all but Plain and Text
        QVERIFY(!colours.token(TokenKind::Plain).isValid());
        QVERIFY(!colours.token(TokenKind::Text).isValid());

        for (const QColor &number : { colours.lineNumber, colours.currentLineNumber })
            QVERIFY2(Contrast::ratio(number, colours.gutter) >= Contrast::forText,
                qPrintable(number.name() + " on " + colours.gutter.name()));
        // The caret's number stands out from the others.
        QVERIFY(Contrast::ratio(colours.currentLineNumber, colours.gutter)
            >= Contrast::ratio(colours.lineNumber, colours.gutter));
    }

    // Kinds keep colours of their own, so that the colouring still tells them
    // apart after the colours are made to read well.
    void kindsStayApart_data() { readsWellInEveryPalette_data(); }
    void kindsStayApart()
    {
        QFETCH(QPalette, palette);
        const TextColours colours = TextColours::forPalette(palette);
        const QColor string = colours.token(TokenKind::String);
        const QColor number = colours.token(TokenKind::Number);
        const QColor keyword = colours.token(TokenKind::Keyword);
        QVERIFY(string != number);
        QVERIFY(number != keyword);
        QVERIFY(keyword != string);
        QVERIFY2(qAbs(string.hsvHue() - number.hsvHue()) > 30, qPrintable(string.name() + number.name()));
    }

    // In a light palette the colours that already read well are the ones the
    // view has always had; in a dark one they are the lighter set.
    void startsFromItsOwnColours()
    {
        const TextColours light = TextColours::forPalette(Palettes::light());
        QCOMPARE(light.token(TokenKind::String), QColor(0x0a7d2c));
        QCOMPARE(light.token(TokenKind::Selector), QColor(0x6f42c1));
        QCOMPARE(light.token(TokenKind::AttributeValue), QColor(0x0a3069));
        const TextColours dark = TextColours::forPalette(Palettes::dark());
        QCOMPARE(dark.token(TokenKind::String), QColor(0x7ee787));
        QCOMPARE(dark.token(TokenKind::Selector), QColor(0xd2a8ff));
        // The dim placeholder grey of the dark theme is lightened for the numbers.
        QVERIFY(Contrast::luminance(dark.lineNumber) > Contrast::luminance(QColor(0x6e7175)));
    }
};

QTEST_MAIN(TextColoursTest)

#include "tst_textcolours.moc"
