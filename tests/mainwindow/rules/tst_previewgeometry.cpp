/*
 * Checks the two sums the preview uses for pictures: where a picture sits on the canvas once
 * fitted, and what size to ask an image reader to decode it at. The tables pin the rounding, with
 * both the scaled size and the centring margins truncated. A last case runs a real PNG through
 * QImageReader to show the asked-for size is what comes back.
 */
#include "mainwindow/rules/PreviewGeometry.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>

class PreviewGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void previewRect_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("expected");
        const QSize preview(498, 428);
        // 1200 × 400 into 498 × 428: the width limits, so 400 × 498 / 1200 = 166 high, and (428 −
        // 166) / 2 = 131 from the top.
        QTest::newRow("wide, shrunk to the width") << preview << QSize(1200, 400) << QRect(0, 131, 498, 166);
        // Pictures are never enlarged: 100 × 50 stays so, at (498 − 100) / 2 = 199 and (428 − 50)
        // / 2 = 189.
        QTest::newRow("small, centred unscaled") << preview << QSize(100, 50) << QRect(199, 189, 100, 50);
        // The margin comes from the unrounded width: 300 × 428 / 1000 = 128.4, and (498 − 128.4) /
        // 2 = 184.8 gives 184, where the truncated width would give 185.
        QTest::newRow("tall, shrunk to the height") << preview << QSize(300, 1000) << QRect(184, 0, 128, 428);
        QTest::newRow("exactly fitting") << preview << preview << QRect(0, 0, 498, 428);
        QTest::newRow("fits one way only") << preview << QSize(400, 500) << QRect(77, 0, 342, 428);
        QTest::newRow("odd margin truncated") << QSize(11, 11) << QSize(2, 2) << QRect(4, 4, 2, 2);
        QTest::newRow("same proportions, larger")
            << QSize(200, 100) << QSize(400, 200) << QRect(0, 0, 200, 100);
        QTest::newRow("scaled size truncated") << QSize(100, 100) << QSize(300, 200) << QRect(0, 16, 100, 66);
        // 57 / 101 * 101 is 56.99999999999999 in floating point.
        QTest::newRow("limiting side not a pixel short")
            << QSize(57, 1000) << QSize(101, 100) << QRect(0, 471, 57, 56);
        // 10000 × 1 scales to 0.01 high, truncated to nothing, yet is still placed at (100 − 0.01)
        // / 2, so 49.
        QTest::newRow("sliver") << QSize(100, 100) << QSize(10000, 1) << QRect(0, 49, 100, 0);
        QTest::newRow("huge picture") << QSize(498, 428) << QSize(60000, 40000) << QRect(0, 48, 498, 332);
        QTest::newRow("empty canvas") << QSize(0, 0) << QSize(100, 50) << QRect();
        QTest::newRow("zero-height canvas") << QSize(498, 0) << QSize(100, 50) << QRect();
        QTest::newRow("empty picture") << preview << QSize(0, 0) << QRect();
        QTest::newRow("zero-width picture") << preview << QSize(0, 50) << QRect();
        QTest::newRow("invalid picture") << preview << QSize() << QRect();
    }

    void previewRect()
    {
        QFETCH(QSize, canvas);
        QFETCH(QSize, picture);
        QFETCH(QRect, expected);
        const QRect rect = PreviewGeometry::previewRect(canvas, picture);
        QCOMPARE(rect, expected);
        // Null results have no bounds to check; the sliver is not null, being 100 wide, but it is
        // empty, so containment is waived for it.
        if (!expected.isNull()) {
            QVERIFY(QRect(QPoint(0, 0), canvas).contains(rect) || rect.isEmpty());
            QVERIFY(rect.width() <= picture.width() && rect.height() <= picture.height());
        }
    }

    void decodeSizeFor_data()
    {
        QTest::addColumn<QSize>("canvas");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("expected");
        const QSize preview(498, 428);
        QTest::newRow("larger: decoded at the drawn size")
            << preview << QSize(1200, 400) << 1.0 << QSize(498, 166);
        QTest::newRow("fits: natural size") << preview << QSize(100, 50) << 1.0 << QSize();
        QTest::newRow("exactly fitting: natural size") << preview << preview << 1.0 << QSize();
        // The ratio scales the canvas first, to 996 × 856 device pixels, so 1200 × 400 becomes 996
        // × 332, while 900 × 800 fits as it is.
        QTest::newRow("double density") << preview << QSize(1200, 400) << 2.0 << QSize(996, 332);
        QTest::newRow("double density, fits the pixels") << preview << QSize(900, 800) << 2.0 << QSize();
        // Unlike previewRect, which gives the sliver no height, the decode size keeps at least one
        // pixel.
        QTest::newRow("sliver keeps a pixel") << QSize(100, 100) << QSize(10000, 1) << 1.0 << QSize(100, 1);
        QTest::newRow("empty canvas") << QSize(0, 0) << QSize(1200, 400) << 1.0 << QSize();
        QTest::newRow("empty picture") << preview << QSize(0, 0) << 1.0 << QSize();
    }

    void decodeSizeFor()
    {
        QFETCH(QSize, canvas);
        QFETCH(QSize, picture);
        QFETCH(qreal, ratio);
        QTEST(PreviewGeometry::decodeSizeFor(canvas, picture, ratio), "expected");
    }

    // The reader really decodes a large picture at the size asked for.
    void readerDecodesScaled()
    {
        QImage big(1200, 400, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::ReadWrite));
        QVERIFY(big.save(&buffer, "PNG"));
        buffer.seek(0);
        QImageReader reader(&buffer, "PNG");
        // The ratio is left to its default here, and reader.size() comes from the PNG header
        // before any pixel is read.
        const QSize target = PreviewGeometry::decodeSizeFor(QSize(498, 428), reader.size());
        reader.setScaledSize(target);
        const QImage decoded = reader.read();
        QCOMPARE(decoded.size(), QSize(498, 166));
        QCOMPARE(PreviewGeometry::previewRect(QSize(498, 428), decoded.size()).size(), decoded.size());
    }
};

QTEST_GUILESS_MAIN(PreviewGeometryTest)
#include "tst_previewgeometry.moc"
