/*
 * Checks the replacement rules on their own, with no window and no files except one temporary
 * folder: the backup name given to a replaced picture, whether and how the size question is put,
 * which format a resized picture is written in, how much memory a resize is counted to need, and
 * what the resized bytes hold. Most checks are data-driven: each *_data slot adds columns and
 * rows, and QtTest runs the matching slot once per row, which reads the values back with QFETCH.
 */
#include "images/rules/BackupName.h"
#include "images/rules/ReplacementRules.h"

#include "TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

// The rules of replacing a picture: backup names, the size question and the
// resized picture.
class ImageRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backupNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // The rows pin down the naming rule. The backup name is the stem before the first dot,
        // then "_original", then a dot and only the piece between the first and second dots, so
        // "logo.small.png" loses its "png". A name with no dot still ends in a dot. Numbered names
        // put a space and the number after "_original".
        QTest::newRow("header.png") << "header.png"
                                    << "header_original.png"
                                    << "header_original 2.png";
        QTest::newRow("logo.small.png") << "logo.small.png"
                                        << "logo_original.small"
                                        << "logo_original 2.small";
        QTest::newRow("banner") << "banner"
                                << "banner_original."
                                << "banner_original 2.";
        QTest::newRow("a.b.png") << "a.b.png"
                                 << "a_original.b"
                                 << "a_original 2.b";
        QTest::newRow("trailing dot") << "photo."
                                      << "photo_original."
                                      << "photo_original 2.";
        // The name goes through QFile::decodeName, as names read from the disk do. The byte that
        // is not UTF-8 must come through unchanged in both backup names.
        QTest::newRow("not UTF-8 kept")
            << QFile::decodeName("caf\xe9.png") << QFile::decodeName("caf\xe9_original.png")
            << QFile::decodeName("caf\xe9_original 2.png");
    }

    void backupNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QCOMPARE(BackupName::backupName(name), first);
        QCOMPARE(BackupName::numberedBackupName(name, 2), second);
    }

    void freeBackupName_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("free");
        // Numbering starts at 2 after the plain backup, and the lowest unused number wins: with
        // "logo_original 3.png" present, "logo_original 2.png" is free. A folder, or a link that
        // points nowhere, takes the name just as a file does.
        QTest::newRow("no backup yet") << QStringList() << "logo_original.png";
        QTest::newRow("an earlier backup") << QStringList({ "logo_original.png" }) << "logo_original 2.png";
        QTest::newRow("two earlier backups")
            << QStringList({ "logo_original.png", "logo_original 2.png" }) << "logo_original 3.png";
        QTest::newRow("a gap is reused")
            << QStringList({ "logo_original.png", "logo_original 3.png" }) << "logo_original 2.png";
        QTest::newRow("a folder of that name")
            << QStringList({ "logo_original.png/" }) << "logo_original 2.png";
        QTest::newRow("a dangling link of that name")
            << QStringList({ "logo_original.png@" }) << "logo_original 2.png";
    }

    void freeBackupName()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, free);
        QTemporaryDir folder;
        // An entry ending in '/' is made as a folder, and one ending in '@' as a symbolic link to
        // a missing "nowhere". Any other entry becomes a one-byte file. The loop variable is a
        // copy, so stripping the markers leaves the list as it was, and the contains checks still
        // find the marked entry.
        for (QString name : present) {
            const QString path = folder.filePath(name.remove('/').remove('@'));
            if (present.contains(name + '/'))
                QVERIFY(QDir().mkpath(path));
            else if (present.contains(name + '@'))
                QVERIFY(QFile::link(folder.filePath("nowhere"), path));
            else
                QVERIFY(TestFiles::write(path, "x"));
        }
        // Only the folder and the picture's own name go in, and the expected result is a bare file
        // name, not a path.
        QCOMPARE(BackupName::freeBackupName(folder.path(), "logo.png"), free);
    }

    void sizeQuestionTexts()
    {
        // Equal sizes ask nothing. Swapping the sides of the same area still asks, so width and
        // height are compared, not the pixel count.
        QVERIFY(!ReplacementRules::needsSizeQuestion(QSize(100, 50), QSize(100, 50)));
        QVERIFY(ReplacementRules::needsSizeQuestion(QSize(100, 50), QSize(50, 100)));
        const ReplacementRules::SizeQuestion question
            = ReplacementRules::sizeQuestion(QSize(200, 100), QSize(400, 300));
        QCOMPARE(question.message,
            QString(
                "The dimensions of the image you have selected do not match those of the image you are "
                "replacing.  Do you wish to resize the replacement image to match the dimensions of image it "
                "is replacing?"));
        QCOMPARE(question.explanation,
            QString("Image being replaced = 200 x 100.\nSelected replacement image = 400 x 300."));
        QCOMPARE(question.resize, QString("Resize"));
        QCOMPARE(question.dontResize, QString("Don't Resize"));
        QCOMPARE(question.cancel, QString("Cancel"));
    }

    void resizedFormat_data()
    {
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<QByteArray>("written");
        // A format that can be written is kept. GIF, and an unknown format given as an empty name,
        // are written as JPEG instead.
        QTest::newRow("png") << QByteArray("png") << QByteArray("png");
        QTest::newRow("jpeg") << QByteArray("jpeg") << QByteArray("jpeg");
        QTest::newRow("bmp") << QByteArray("bmp") << QByteArray("bmp");
        QTest::newRow("gif, which Qt cannot write") << QByteArray("gif") << QByteArray("jpeg");
        QTest::newRow("unknown") << QByteArray() << QByteArray("jpeg");
    }

    void resizedFormat()
    {
        QFETCH(QByteArray, old);
        QFETCH(QByteArray, written);
        QCOMPARE(ReplacementRules::resizedFormat(old), written);
    }

    void resizeCost_data()
    {
        QTest::addColumn<qint64>("decodeCost");
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        // The numbers count four bytes a pixel. 1000 × 1000 × 4 is the 4,000,000 decode cost,
        // which is taken as given, and the 100 × 100 result counts twice: 100 × 100 × 4 × 2 =
        // 80,000.
        QTest::addColumn<qint64>("cost");
        // Decoded whole (PNG): the decode at full size, then the result twice.
        QTest::newRow("PNG made smaller")
            << qint64(4'000'000) << QSize(1000, 1000) << QSize(100, 100) << qint64(4'000'000 + 80'000);
        // Made larger, the result counts 2000 × 2000 × 4 × 2 = 32,000,000 on top of the decode
        // cost.
        QTest::newRow("PNG made larger")
            << qint64(4'000'000) << QSize(1000, 1000) << QSize(2000, 2000) << qint64(4'000'000 + 32'000'000);
        // A baseline JPEG decoded at an eighth: its header's cost counts.
        QTest::newRow("JPEG made much smaller")
            << qint64(4'000'000) << QSize(8000, 8000) << QSize(100, 100) << qint64(4'000'000 + 80'000);
        // Made a little smaller, a JPEG is decoded at up to twice the size
        // wanted each way, far beyond what its header's cost says.
        QTest::newRow("JPEG made a little smaller") << qint64(132'250'000) << QSize(46000, 46000)
                                                    << QSize(5000, 5000) << qint64(400'000'000 + 200'000'000);
        // An empty target size adds nothing, so the cost is the decode cost alone, 400.
        QTest::newRow("no size") << qint64(400) << QSize(10, 10) << QSize() << qint64(400);
    }

    void resizeCost()
    {
        QFETCH(qint64, decodeCost);
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(qint64, cost);
        QCOMPARE(ReplacementRules::resizeCost(decodeCost, from, to), cost);
    }

    void resizedPictureKeepsTransparency_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("transparent");
        QTest::newRow("png") << QByteArray("png") << true;
        QTest::newRow("tiff") << QByteArray("tiff") << true;
        QTest::newRow("webp") << QByteArray("webp") << true;
        QTest::newRow("jpeg laid on white") << QByteArray("jpeg") << false;
    }

    void resizedPictureKeepsTransparency()
    {
        QFETCH(QByteArray, format);
        QFETCH(bool, transparent);
        // TIFF and WebP writers may be absent, and such rows are skipped rather than failed.
        if (!QImageWriter::supportedImageFormats().contains(format))
            QSKIP("No writer for this format here");
        // Left half clear, right half opaque red.
        QImage picture(80, 40, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        for (int y = 0; y < 40; ++y) {
            for (int x = 40; x < 80; ++x)
                picture.setPixelColor(x, y, Qt::red);
        }
        // 80 × 40 is scaled to 30 × 20. Pixel (2, 10) lies deep in the clear left half and (27,
        // 10) deep in the red right half, away from the blended middle. JPEG keeps no alpha, so
        // its clear half must come out near white, not black.
        QByteArray bytes = ReplacementRules::resizedPicture(picture, QSize(30, 20), format);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        // The reader sniffs the bytes, so this proves the requested format was really written.
        QCOMPARE(reader.format(), format);
        const QImage result = reader.read();
        QCOMPARE(result.size(), QSize(30, 20));
        const QColor clear = result.pixelColor(2, 10);
        const QColor opaque = result.pixelColor(27, 10);
        if (transparent) {
            QCOMPARE(clear.alpha(), 0);
        } else {
            QVERIFY(clear.red() > 240 && clear.green() > 240 && clear.blue() > 240);
        }
        // Colours are checked within margins because JPEG is lossy.
        QVERIFY(opaque.alpha() == 255 && opaque.red() > 200 && opaque.green() < 60);
    }

    void resizedPictureIsSmoothlyStretched()
    {
        // A hard black and white edge, halved: smooth scaling leaves grey
        // where the edge was; without filtering there is none.
        QImage picture(4, 1, QImage::Format_RGB32);
        picture.setPixelColor(0, 0, Qt::black);
        picture.setPixelColor(1, 0, Qt::black);
        picture.setPixelColor(2, 0, Qt::white);
        picture.setPixelColor(3, 0, Qt::white);
        // Four pixels become three, so the middle output pixel straddles source pixels 1 (black)
        // and 2 (white). Filtering gives a grey between 20 and 235. Nearest-pixel sampling would
        // give pure 0 or 255.
        QByteArray bytes = ReplacementRules::resizedPicture(picture, QSize(3, 1), "png");
        const QImage result = QImage::fromData(bytes, "png");
        QCOMPARE(result.size(), QSize(3, 1));
        const int middle = result.pixelColor(1, 0).red();
        QVERIFY2(middle > 20 && middle < 235, qPrintable(QString::number(middle)));
    }
};

// QTEST_MAIN creates the application and runs the private slots in the order they are declared.
// The .moc include supplies the meta-object code for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(ImageRulesTest)
#include "tst_imagerules.moc"
