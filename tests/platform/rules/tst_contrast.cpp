/*
 * Tests the colour helpers in Contrast. ratio compares two colours' luminances, over lays one
 * colour on another, and mix blends two colours. readable returns a text colour that reaches
 * Contrast::forText against every background given, and isDark judges a background and text pair.
 * The readable checks rely on ratio and luminance, so their own results are only as sound as
 * those.
 */
#include "platform/rules/Contrast.h"

#include <QTest>

#include <algorithm>

// The contrast of text on a background as the accessibility guidelines
// measure it, and the choice of a colour that reads well.
class ContrastTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Figures the guidelines' formula gives, worked by hand.
    void ratio_data()
    {
        QTest::addColumn<QColor>("one");
        QTest::addColumn<QColor>("other");
        QTest::addColumn<qreal>("ratio");
        // The ratio is (lighter + 0.05) / (darker + 0.05) of the two luminances, so black at 0 and
        // white at 1 give 1.05 / 0.05 = 21.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(0x336699) << QColor(0x336699) << 1.0;
        QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        // These two greys fall just under and just over 4.5.
        QTest::newRow("grey #777 on white") << QColor(0x777777) << QColor(Qt::white) << 4.478;
        QTest::newRow("grey #767676 on white") << QColor(0x767676) << QColor(Qt::white) << 4.542;
        QTest::newRow("pure red on black") << QColor(Qt::red) << QColor(Qt::black) << 5.252;
        // A nearly transparent black still gives 21, so ratio reads only red, green and blue.
        QTest::newRow("alpha is ignored") << QColor(0, 0, 0, 10) << QColor(Qt::white) << 21.0;
    }
    void ratio()
    {
        QFETCH(QColor, one);
        QFETCH(QColor, other);
        QFETCH(qreal, ratio);
        // The expected figures are rounded to three places, hence the tolerance of 0.005.
        QVERIFY2(qAbs(Contrast::ratio(one, other) - ratio) < 0.005,
            qPrintable(QString::number(Contrast::ratio(one, other))));
    }

    void overAndMix()
    {
        // A fully transparent colour over a background leaves the background, and an opaque one
        // hides it.
        QCOMPARE(Contrast::over(QColor(0, 0, 0, 0), QColor(0x123456)), QColor(0x123456));
        QCOMPARE(Contrast::over(QColor(0xabcdef), QColor(0x123456)), QColor(0xabcdef));
        // White at alpha 128 over black is expected to give a red of 128.
        QCOMPARE(Contrast::over(QColor(255, 255, 255, 128), QColor(Qt::black)).red(), 128);
        // Halfway between 0 and 255 is expected to come out as 128.
        QCOMPARE(Contrast::mix(QColor(Qt::black), QColor(Qt::white), 0.5), QColor(128, 128, 128));
        QCOMPARE(Contrast::mix(QColor(0x102030), QColor(Qt::white), 0), QColor(0x102030));
    }

    // A colour that reads well is kept; one that does not is moved away from
    // the backgrounds, no further than it must, keeping its hue.
    void readable_data()
    {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QList<QColor>>("backgrounds");
        QTest::addColumn<bool>("kept");
        QTest::newRow("black on white") << QColor(Qt::black) << QList<QColor> { Qt::white } << true;
        QTest::newRow("pale grey on white") << QColor(0xbbbbbb) << QList<QColor> { Qt::white } << false;
        QTest::newRow("dark blue on charcoal")
            << QColor(0x1750eb) << QList<QColor> { QColor(0x232629) } << false;
        QTest::newRow("light blue on charcoal")
            << QColor(0x79c0ff) << QList<QColor> { QColor(0x232629) } << true;
        QTest::newRow("grey on two light backgrounds")
            << QColor(0x6a737d) << QList<QColor> { Qt::white, QColor(0xe8f2f9) } << false;
        QTest::newRow("green on mid grey") << QColor(0x7ee787) << QList<QColor> { QColor(0x5a5e63) } << false;
        // The alpha is 60, but the test compares the result with the opaque form of the colour.
        QTest::newRow("half-transparent grey on black")
            << QColor(220, 220, 220, 60) << QList<QColor> { Qt::black } << true;
    }
    void readable()
    {
        QFETCH(QColor, wanted);
        QFETCH(QList<QColor>, backgrounds);
        QFETCH(bool, kept);
        const QColor chosen = Contrast::readable(wanted, backgrounds);
        for (const QColor &background : backgrounds)
            QVERIFY2(Contrast::ratio(chosen, background) >= Contrast::forText,
                qPrintable(chosen.name() + " on " + background.name()));
        // The wanted colour without its alpha is what a kept colour must equal.
        const QColor solid(wanted.red(), wanted.green(), wanted.blue());
        if (kept) {
            QCOMPARE(chosen, solid);
            return;
        }
        QVERIFY(chosen != solid);
        // Barely enough: it goes no further than it must.
        const QColor target
            = Contrast::luminance(backgrounds.first()) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
        qreal least = 21;
        for (const QColor &background : backgrounds)
            least = std::min(least, Contrast::ratio(chosen, background));
        // "Barely enough" means within 0.15 above Contrast::forText on the worst background,
        // unless the colour reached the extreme.
        QVERIFY2(chosen == target || least < Contrast::forText + 0.15, qPrintable(QString::number(least)));
        // The hue survives, unless the colour had to go all the way.
        if (chosen != target && solid.hsvHue() >= 0 && solid.hsvSaturation() > 40)
            QVERIFY2(qAbs(chosen.hsvHue() - solid.hsvHue()) <= 6,
                qPrintable(QString("%1 became %2").arg(solid.name(), chosen.name())));
    }

    void darkness_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("dark");
        QTest::newRow("black on white") << QColor(Qt::white) << QColor(Qt::black) << false;
        QTest::newRow("white on charcoal") << QColor(0x31363b) << QColor(0xeff0f1) << true;
        QTest::newRow("grey on greyer") << QColor(0x5a5e63) << QColor(0xc8c8c8) << true;
        QTest::newRow("dark grey on light grey") << QColor(0xd8dde3) << QColor(0x4c4c4c) << false;
    }
    void darkness()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QFETCH(bool, dark);
        // The rows expect light text on a darker background to count as dark, and dark text on a
        // light background not to.
        QCOMPARE(Contrast::isDark(background, text), dark);
    }
};

QTEST_APPLESS_MAIN(ContrastTest)

#include "tst_contrast.moc"
