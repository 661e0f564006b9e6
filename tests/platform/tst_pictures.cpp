// The pictures the program carries: decoded once, ahead of use or at first
// use, and shared, whichever thread gets there first.

#include "platform/Paths.h"
#include "platform/Pictures.h"

#include <QtTest>

#include <thread>
#include <vector>

class TestPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A picture decoded ahead is the one every later use gets, and it holds
    // what the file holds.
    void preloadedPicturesAreSharedAndWhole()
    {
        const QStringList files { QLatin1String(Pictures::splashFile), QLatin1String(Pictures::bottomBarFile),
            QLatin1String(Pictures::listHeaderFile) };
        Pictures::preload(files);
        for (const QString &file : files) {
            const Picture first = Pictures::named(file);
            QVERIFY2(first && !first->isNull(), qPrintable(file));
            QCOMPARE(Pictures::named(file), first);
            QCOMPARE(*first, QImage(Paths::resource(file)));
        }
        QCOMPARE(Pictures::kstlsplash(), Pictures::named(QLatin1String(Pictures::splashFile)));
        // Started again, nothing changes.
        const Picture splash = Pictures::kstlsplash();
        Pictures::preload(files);
        QCOMPARE(Pictures::kstlsplash(), splash);
    }

    // A file that cannot be read gives an empty picture, ahead or not.
    void aMissingFileGivesAnEmptyPicture()
    {
        Pictures::preload({ QStringLiteral("no such picture.png") });
        const Picture ahead = Pictures::named(QStringLiteral("no such picture.png"));
        QVERIFY(ahead);
        QVERIFY(ahead->isNull());
        const Picture atUse = Pictures::named(QStringLiteral("nor this one.png"));
        QVERIFY(atUse);
        QVERIFY(atUse->isNull());
    }

    // The first use decides how a file is decoded: a file already loaded with
    // its white made transparent stays so when it is asked for ahead.
    void theFirstUseDecides()
    {
        const Picture folder = Pictures::folderLRG();
        QVERIFY(folder && !folder->isNull());
        QVERIFY(folder->hasAlphaChannel());
        Pictures::preload({ QStringLiteral("folderLRG.tiff") });
        QCOMPARE(Pictures::folderLRG(), folder);
    }

    // Uses on many threads while the file is being decoded ahead all get the
    // one picture.
    void usesRacingTheDecodeShareOnePicture()
    {
        const QString file = QStringLiteral("kstlicon60.png");
        Pictures::preload({ file });
        std::vector<Picture> got(8);
        std::vector<std::thread> threads;
        for (size_t index = 0; index < got.size(); ++index)
            threads.emplace_back([&got, index, file] { got[index] = Pictures::named(file); });
        for (std::thread &thread : threads)
            thread.join();
        QVERIFY(got.front() && !got.front()->isNull());
        for (const Picture &picture : got)
            QCOMPARE(picture, got.front());
        QCOMPARE(Pictures::kstlicon60(), got.front());
    }
};

QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
