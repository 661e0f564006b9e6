/*
 * Tests PictureCheck, which judges a picture file from its header before anything decodes it.
 * examine reads the header into a verdict and a declared size, reason explains any verdict other
 * than Picture, and decode returns a null image whenever that verdict forbids decoding. A failed
 * decode is remembered, so a later examine of the same unchanged file reports Damaged. decodeCost
 * prices a decode in bytes, and isProgressiveJpeg tells the progressive JPEG encoding apart from
 * the baseline one.
 */
#include "designs/rules/PictureCheck.h"

#include "CraftedPictures.h"
#include "SpecialFiles.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

using PictureCheck::Verdict;

// Pictures are judged by their header before any decoder sees them.
class PictureCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An invalid size in a row means the declared size is not compared.
    void verdicts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<QSize>("size");
        const QImage small = CraftedPictures::noise(QSize(40, 30), QImage::Format_RGB32);
        QTest::newRow("png") << CraftedPictures::encoded(small, "PNG") << "a.png" << int(Verdict::Picture)
                             << QSize(40, 30);
        QTest::newRow("jpeg") << CraftedPictures::encoded(small, "JPEG") << "a.jpg" << int(Verdict::Picture)
                              << QSize(40, 30);
        // At four bytes a pixel, a 60000 x 60000 picture would need 14,400,000,000 bytes, so the
        // header alone must condemn it.
        QTest::newRow("png bomb") << CraftedPictures::pngDeclaring(QSize(60000, 60000), QImage::Format_ARGB32)
                                  << "bomb.png" << int(Verdict::TooLarge) << QSize(60000, 60000);
        QTest::newRow("progressive jpeg bomb")
            << CraftedPictures::progressiveJpegDeclaring(QSize(20000, 20000), QImage::Format_RGB32) << "p.jpg"
            << int(Verdict::TooLarge) << QSize(20000, 20000);
        // The declared logical screen is 65535 x 65535, and that is the size expected back for the
        // GIF.
        QTest::newRow("gif screen bomb") << CraftedPictures::gifWithScreen(65535) << "g.gif"
                                         << int(Verdict::TooLarge) << QSize(65535, 65535);
        // A header with nothing behind it is refused by the reader itself.
        QTest::newRow("bmp header only")
            << CraftedPictures::bmpHeaderOnly(30000, 30000) << "b.bmp" << int(Verdict::Damaged) << QSize();
        QTest::newRow("text") << QByteArray("body { color: red }") << "main.css" << int(Verdict::NotAPicture)
                              << QSize();
        // Empty files differ by name: with a picture's extension the file is Damaged, and without
        // one it is NotAPicture.
        QTest::newRow("empty, named as a picture")
            << QByteArray() << "empty.png" << int(Verdict::Damaged) << QSize();
        QTest::newRow("empty") << QByteArray() << "empty" << int(Verdict::NotAPicture) << QSize();
    }

    void verdicts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(int, verdict);
        QFETCH(QSize, size);
        QTemporaryDir folder;
        const QString path = folder.filePath(name);
        QVERIFY(TestFiles::write(path, bytes));
        const PictureCheck::Header header = PictureCheck::examine(path);
        QCOMPARE(int(header.verdict), verdict);
        if (size.isValid())
            QCOMPARE(header.size, size);
        // There is a reason exactly when the verdict is not Picture.
        QCOMPARE(PictureCheck::reason(header).isEmpty(), header.verdict == Verdict::Picture);
        // Nothing over the budget is ever decoded.
        const PictureCheck::Decoded decoded = PictureCheck::decode(path, QSize(100, 100));
        // decode returns an image only for files whose header verdict is Picture.
        QCOMPARE(decoded.image.isNull(), header.verdict != Verdict::Picture);
    }

    // The FIFO carries a picture's name, but it must be judged NotAPicture without a blocking read
    // from the pipe, and decode must return a null image.
    void fifoIsNoPictureAndNeverBlocks()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("pipe.png"));
        QVERIFY(SpecialFiles::makeFifo(path));
        QCOMPARE(int(PictureCheck::examine(path).verdict), int(Verdict::NotAPicture));
        QVERIFY(PictureCheck::decode(path, QSize()).image.isNull());
    }

    void damagedIsRememberedUntilTheFileChanges()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("cut.png"));
        // A real header, then the data cut short.
        const QByteArray whole
            = CraftedPictures::encoded(CraftedPictures::noise(QSize(300, 300), QImage::Format_RGB32), "PNG");
        // Only the first 200 bytes are kept: enough for the header, so examine still says Picture,
        // but the image data is cut short.
        QVERIFY(TestFiles::write(path, whole.left(200)));
        QCOMPARE(int(PictureCheck::examine(path).verdict), int(Verdict::Picture));
        QVERIFY(PictureCheck::decode(path, QSize()).image.isNull());
        // The failed decode has been remembered, so the same file is now Damaged without being
        // read again.
        QCOMPARE(int(PictureCheck::examine(path).verdict), int(Verdict::Damaged));

        // Rewriting the whole file changes it, so the remembered verdict no longer applies and the
        // decode succeeds.
        QVERIFY(TestFiles::write(path, whole));
        QCOMPARE(int(PictureCheck::examine(path).verdict), int(Verdict::Picture));
        QCOMPARE(PictureCheck::decode(path, QSize()).image.size(), QSize(300, 300));
    }

    void decodeCosts_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<qint64>("cost");
        // PNG costs width x height x 4: 1000 x 800 x 4 = 3,200,000 bytes. Progressive JPEG costs
        // 1000 x 800 x 3 x 2 = 4,800,000 bytes.
        QTest::newRow("png whole at four bytes") << QByteArray("png") << false << qint64(1000 * 800 * 4);
        QTest::newRow("progressive jpeg coefficients")
            << QByteArray("jpeg") << true << qint64(1000 * 800 * 3 * 2);
    }

    void decodeCosts()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, progressive);
        QFETCH(qint64, cost);
        QCOMPARE(PictureCheck::decodeCost(format, QSize(1000, 800), QImage::Format_RGB32, progressive), cost);
        // A baseline JPEG is decoded at an eighth of each side: far less.
        QVERIFY(PictureCheck::decodeCost("jpeg", QSize(1000, 800), QImage::Format_RGB32, false) < cost);
    }

    void progressiveJpegIsFound()
    {
        const QImage image = CraftedPictures::noise(QSize(64, 64), QImage::Format_RGB32);
        QVERIFY(PictureCheck::isProgressiveJpeg(CraftedPictures::encoded(image, "JPEG", true)));
        QVERIFY(!PictureCheck::isProgressiveJpeg(CraftedPictures::encoded(image, "JPEG", false)));
        // A buffer that ends after three bytes must give false.
        QVERIFY(!PictureCheck::isProgressiveJpeg(QByteArray("\xff\xd8\xff", 3)));
    }
};

// The main function runs without a GUI application.
QTEST_GUILESS_MAIN(PictureCheckTest)
#include "tst_picturecheck.moc"
