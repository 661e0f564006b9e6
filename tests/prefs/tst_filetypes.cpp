/*
 * Tests the three FileTypes1 types (image, application and all) after buildFileTypes fills them.
 * It checks their names, extension lists and type and creator codes, which real paths each type
 * admits, and the name filters handed to a file dialog. initTestCase writes every fixture into one
 * temporary folder before any case runs. typeNamed maps a data row's type name back to the shared
 * object, so each row tests the same instances the program uses.
 */
#include "prefs/FileTypes1.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The three file types and what each admits, on real files.
class FileTypesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Fills pImage, pApplication and pAll; every later check reads them as set here.
        FileTypes1::buildFileTypes();
        // Each file starts as a single line; viewer.desktop is then overwritten with a real
        // application entry.
        for (const char *name : { "Logo.PNG", "photo.Jpeg", "scan.tif", "old.pict", "notes.txt",
                 "logo.png.txt", "viewer.desktop" })
            QVERIFY(TestFiles::write(file(name), "x\n"));
        QVERIFY(TestFiles::write(file("viewer.desktop"),
            "[Desktop Entry]\nType=Application\nName=Viewer\n"
            "Exec=/bin/true %f\n"));
        QVERIFY(TestFiles::write(file("tool"), "#!/bin/sh\nexit 0\n"));
        QVERIFY(QFile::setPermissions(file("tool"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // A folder whose name ends in .png, to show that admits requires a regular file and not
        // just the suffix.
        QVERIFY(QDir(m_dir.path()).mkpath("folder.png"));
    }

    void types()
    {
        using namespace FileTypes1;
        QCOMPARE(pApplication.name, QStringLiteral("application"));
        QCOMPARE(pApplication.extensions, QStringList { ".app" });
        QCOMPARE(pImage.name, QStringLiteral("image"));
        // extensionText is the display form, in the same order as extensions.
        QCOMPARE(pImage.extensionText, QStringLiteral(".png, .jpg, .tif, .gif, .tiff, .jpeg, .bmp, .pict"));
        QCOMPARE(pImage.extensions,
            QStringList({ ".png", ".jpg", ".tif", ".gif", ".tiff", ".jpeg", ".bmp", ".pict" }));
        QVERIFY(pImage.macType.isEmpty() && pImage.macCreator.isEmpty());
        QCOMPARE(pAll.name, QStringLiteral("all"));
        QVERIFY(pAll.extensions.isEmpty());
        // pAll has no extensions and uses the four-character wildcard for both type and creator.
        QCOMPARE(pAll.macType, QStringLiteral("????"));
        QCOMPARE(pAll.macCreator, QStringLiteral("????"));
    }

    void admits_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expected");

        QTest::newRow("picture in capitals") << "image"
                                             << "Logo.PNG" << true;
        QTest::newRow("mixed case") << "image"
                                    << "photo.Jpeg" << true;
        QTest::newRow("tif") << "image"
                             << "scan.tif" << true;
        QTest::newRow("pict") << "image"
                              << "old.pict" << true;
        QTest::newRow("text") << "image"
                              << "notes.txt" << false;
        // Only the last suffix counts, so logo.png.txt is text.
        QTest::newRow("extension not at the end") << "image"
                                                  << "logo.png.txt" << false;
        QTest::newRow("folder named like a picture") << "image"
                                                     << "folder.png" << false;
        QTest::newRow("desktop entry") << "application"
                                       << "viewer.desktop" << true;
        QTest::newRow("executable") << "application"
                                    << "tool" << true;
        QTest::newRow("plain file is no application") << "application"
                                                      << "notes.txt" << false;
        QTest::newRow("folder is no application") << "application"
                                                  << "folder.png" << false;
        // all admits folders as well as files.
        QTest::newRow("all takes a file") << "all"
                                          << "notes.txt" << true;
        QTest::newRow("all takes a folder") << "all"
                                            << "folder.png" << true;
    }

    void admits()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(bool, expected);
        QCOMPARE(FileTypes1::admits(typeNamed(type), file(name)), expected);
        // Checked on every row: all three types refuse the empty path.
        QVERIFY(!FileTypes1::admits(typeNamed(type), QString()));
    }

    // The filter's patterns, matched case-sensitively as GTK's dialog does,
    // still show pictures whose suffix is in capitals.
    void imageFilterShowsBothCases()
    {
        const QStringList filters = FileTypes1::nameFiltersFor(FileTypes1::pImage);
        QCOMPARE(filters.size(), 1);
        // Captures the text inside the final parentheses, where the space-separated glob patterns
        // sit.
        const QRegularExpressionMatch match = QRegularExpression("\\((.*)\\)$").match(filters.first());
        QVERIFY(match.hasMatch());
        const QStringList patterns = match.captured(1).split(' ');
        // Two spellings for each of the eight extensions, which fits lowercase plus uppercase
        // only; the mixed-case photo.Jpeg is accordingly missing from the list below.
        QCOMPARE(patterns.size(), 16);
        const QStringList shown
            = QDir(m_dir.path(), {}, QDir::Name, QDir::Files | QDir::CaseSensitive).entryList(patterns);
        // The folder named folder.png is excluded by QDir::Files even though its name matches a
        // pattern.
        QCOMPARE(shown, QStringList({ "Logo.PNG", "old.pict", "scan.tif" }));
    }

    void otherFilters()
    {
        // pAll gives an empty list of filters.
        QVERIFY(FileTypes1::nameFiltersFor(FileTypes1::pAll).isEmpty());
        const QStringList applications = FileTypes1::nameFiltersFor(FileTypes1::pApplication);
        QVERIFY(!applications.isEmpty());
        // On failure the message prints all application filters joined by a bar.
        QVERIFY2(applications.first().contains("*.desktop"), qPrintable(applications.join('|')));
    }

private:
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // Any name other than image or application falls back to pAll.
    static const FileType &typeNamed(const QString &name)
    {
        if (name == FileTypes1::pImage.name)
            return FileTypes1::pImage;
        if (name == FileTypes1::pApplication.name)
            return FileTypes1::pApplication;
        return FileTypes1::pAll;
    }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(FileTypesTest)
#include "tst_filetypes.moc"
