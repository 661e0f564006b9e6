#include "archives/ArchiveExport.h"
#include "archives/ArchiveInstall.h"

#include "CraftedArchives.h"
#include "SpecialFiles.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A tree of the kinds a design may hold that an export must carry exactly:
// odd names, names that are no UTF-8, links inside, empty files and folders,
// unusual permissions, deep folders and a file of some size.
bool makeOddDesign(const QByteArray &design)
{
    const QList<QByteArray> files = { "main.css", "caf\xc3\xa9 \xe2\x98\x95.css", "caf\xe9-latin1.css",
        " leading space", "-dash", "new\nline", "back\\slash:colon", "a.b.c.d", ".htaccess", "empty" };
    for (const QByteArray &name : files) {
        if (!TestFiles::writeNative(
                design + '/' + name, name == "empty" ? QByteArray() : "/* " + name + " */\n"))
            return false;
    }
    QByteArray deep = design + "/deep";
    for (int level = 0; level < 40; ++level)
        deep += "/" + QByteArray::number(level);
    QByteArray big(3 << 20, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) % 251);
    if (!TestFiles::writeNative(deep + "/bottom.txt", "deep\n")
        || !TestFiles::writeNative(design + "/images/big.bin", big)
        || !TestFiles::makeNativeFolder(design + "/empty folder")
        || !TestFiles::makeNativeFolder(design + "/\xff\xfe folder"))
        return false;
    return ::symlink("../main.css", (design + "/images/main link.css").constData()) == 0
        && ::symlink("images", (design + "/images link").constData()) == 0
        && ::symlink("caf\xe9-latin1.css", (design + "/latin link").constData()) == 0
        && ::symlink("missing.css", (design + "/dangling.css").constData()) == 0
        && ::chmod((design + "/main.css").constData(), 0600) == 0
        && ::chmod((design + "/-dash").constData(), 0755) == 0
        && ::chmod((design + "/empty folder").constData(), 0700) == 0;
}

struct RoundTrip {
    CraftedArchives::ScratchFolder dir;
    QString zip() const { return dir.path() + QStringLiteral("/out/design.zip"); }
    QString installed() const { return dir.path() + QStringLiteral("/installed"); }
};

} // namespace

class TestArchiveExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripIsByteIdentical_data();
    void roundTripIsByteIdentical();
    void exportIsStable();
    void flagsUtf8Names();
    void refusesWhatCannotBeShared_data();
    void refusesWhatCannotBeShared();
    void leavesProgramFilesOut();
    void cancelLeavesNoFile();
};

void TestArchiveExport::roundTripIsByteIdentical_data()
{
    QTest::addColumn<QString>("design"); // empty: the odd tree
    const QString samples = TestFiles::samplesFolder();
    QDirIterator it(samples, { QStringLiteral("*.svxDesign") }, QDir::Dirs, QDirIterator::Subdirectories);
    int found = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        // The sources the samples are made from are no designs of their own.
        if (path.contains(QLatin1String("/sources/")))
            continue;
        QTest::newRow(qPrintable(path.mid(samples.size() + 1))) << path;
        ++found;
    }
    QVERIFY(found >= 4);
    QTest::newRow("odd names, links, permissions") << QString();
}

void TestArchiveExport::roundTripIsByteIdentical()
{
    QFETCH(QString, design);
    RoundTrip trip;
    QVERIFY(trip.dir.isValid());
    if (design.isEmpty()) {
        design = trip.dir.path() + QStringLiteral("/source/Odd \xc3\xa9.svxDesign");
        QVERIFY(makeOddDesign(QFile::encodeName(design)));
    }
    QVERIFY(QDir().mkpath(trip.installed()) && QDir().mkpath(QFileInfo(trip.zip()).path()));
    const auto exported = ArchiveExport::exportDesign(design, trip.zip());
    QVERIFY2(exported.ok, qPrintable(exported.error));
    const auto installed = ArchiveInstall::install(trip.zip(), trip.installed());
    QVERIFY2(installed.ok, qPrintable(installed.error));
    const QString name = QFileInfo(design).fileName();
    QCOMPARE(installed.installed, QStringList { trip.installed() + QLatin1Char('/') + name });
    const QStringList original = CraftedArchives::listing(QFile::encodeName(design));
    QVERIFY(original.size() > 3);
    QCOMPARE(CraftedArchives::listing(QFile::encodeName(installed.installed.constFirst())), original);
    // The zip alone in its folder: no hidden file left.
    QCOMPARE(CraftedArchives::entries(QFile::encodeName(QFileInfo(trip.zip()).path())),
        QList<QByteArray> { "design.zip" });
}

void TestArchiveExport::exportIsStable()
{
    CraftedArchives::ScratchFolder dir;
    const QByteArray design = QFile::encodeName(dir.path()) + "/Odd.svxDesign";
    QVERIFY(makeOddDesign(design));
    const QString first = dir.path() + "/first.zip", second = dir.path() + "/second.zip";
    QVERIFY(ArchiveExport::exportDesign(QFile::decodeName(design), first).ok);
    // Written again over the first one: replaced whole.
    QVERIFY(ArchiveExport::exportDesign(QFile::decodeName(design), first).ok);
    QVERIFY(ArchiveExport::exportDesign(QFile::decodeName(design), second).ok);
    const QByteArray bytes = TestFiles::read(first);
    QVERIFY(bytes.size() > 1000);
    QCOMPARE(TestFiles::read(second), bytes);
    // The design's folder first, each folder before what it holds.
    const qsizetype css = bytes.indexOf("Odd.svxDesign/main.css");
    const qsizetype images = bytes.indexOf("Odd.svxDesign/images/");
    const qsizetype big = bytes.indexOf("Odd.svxDesign/images/big.bin");
    QVERIFY(bytes.indexOf("Odd.svxDesign/") < css);
    QVERIFY(images >= 0 && images < big);
}

void TestArchiveExport::flagsUtf8Names()
{
    CraftedArchives::ScratchFolder dir;
    const QByteArray design = QFile::encodeName(dir.path()) + "/Flag.svxDesign";
    const QByteArray utf8 = "caf\xc3\xa9.css", latin1 = "caf\xe9.css", ascii = "plain.css";
    for (const QByteArray &name : { utf8, latin1, ascii })
        QVERIFY(TestFiles::writeNative(design + '/' + name, "x"));
    const QString zip = dir.path() + "/flag.zip";
    QVERIFY(ArchiveExport::exportDesign(QFile::decodeName(design), zip).ok);
    const QByteArray bytes = TestFiles::read(zip);
    // Each name's local header: bit 11 of its flags says UTF-8.
    const auto flagOf = [&](const QByteArray &name) {
        const QByteArray full = "Flag.svxDesign/" + name;
        for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 4)) {
            const int length = int(uchar(bytes.at(at + 26))) | int(uchar(bytes.at(at + 27))) << 8;
            if (bytes.mid(at + 30, length) == full)
                return (int(uchar(bytes.at(at + 7))) << 8 | int(uchar(bytes.at(at + 6)))) & 0x800;
        }
        return -1;
    };
    QCOMPARE(flagOf(utf8), 0x800);
    QCOMPARE(flagOf(latin1), 0);
}

void TestArchiveExport::refusesWhatCannotBeShared_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("link out of the design") << "link out"
                                            << "leads outside";
    QTest::newRow("absolute link") << "absolute link"
                                   << "leads outside";
    QTest::newRow("link up after a name") << "link up"
                                          << "leads outside";
    QTest::newRow("fifo") << "fifo"
                          << "pipe";
    QTest::newRow("socket") << "socket"
                            << "socket";
}

void TestArchiveExport::refusesWhatCannotBeShared()
{
    QFETCH(QString, kind);
    QFETCH(QString, refusal);
    CraftedArchives::ScratchFolder dir;
    const QString design = dir.path() + "/Bad.svxDesign";
    QVERIFY(TestFiles::write(design + "/main.css", "x"));
    QVERIFY(QDir().mkpath(design + "/images"));
    const QByteArray item = QFile::encodeName(design) + "/images/item";
    bool made = false;
    if (kind == "link out")
        made = ::symlink("../../elsewhere", item.constData()) == 0;
    else if (kind == "absolute link")
        made = ::symlink("/etc/hostname", item.constData()) == 0;
    else if (kind == "link up")
        made = ::symlink("sub/../../main.css", item.constData()) == 0;
    else if (kind == "fifo")
        made = SpecialFiles::makeFifo(QFile::decodeName(item));
    else
        made = SpecialFiles::makeSocket(QFile::decodeName(item));
    QVERIFY(made);
    QVERIFY(QDir().mkpath(dir.path() + "/out"));
    const auto result = ArchiveExport::exportDesign(design, dir.path() + "/out/bad.zip");
    QVERIFY(!result.ok);
    QVERIFY2(
        result.error.contains(refusal) && result.error.contains("images/item"), qPrintable(result.error));
    QVERIFY(CraftedArchives::entries(QFile::encodeName(dir.path() + "/out")).isEmpty());
}

void TestArchiveExport::leavesProgramFilesOut()
{
    CraftedArchives::ScratchFolder dir;
    const QString design = dir.path() + "/Own.svxDesign";
    QVERIFY(TestFiles::write(design + "/main.css", "x"));
    QVERIFY(TestFiles::write(design + "/.kestrelbox-history", "versions"));
    QVERIFY(TestFiles::write(design + "/.main.css.kestrelbox-partial-4242-abcdef", "half"));
    const QString zip = dir.path() + "/own.zip";
    QVERIFY(ArchiveExport::exportDesign(design, zip).ok);
    const QByteArray bytes = TestFiles::read(zip);
    QVERIFY(bytes.contains("Own.svxDesign/main.css"));
    QVERIFY(!bytes.contains("kestrelbox"));
}

void TestArchiveExport::cancelLeavesNoFile()
{
    CraftedArchives::ScratchFolder dir;
    const QByteArray design = QFile::encodeName(dir.path()) + "/Odd.svxDesign";
    QVERIFY(makeOddDesign(design));
    QVERIFY(QDir().mkpath(dir.path() + "/out"));
    int reports = 0;
    const auto result = ArchiveExport::exportDesign(
        QFile::decodeName(design), dir.path() + "/out/odd.zip", [&](qint64 done, qint64 total) {
            [&] {
                QVERIFY(done > 0 && done <= total);
            }();
            return ++reports < 3;
        });
    QVERIFY(result.cancelled);
    QVERIFY(!result.ok);
    QCOMPARE(reports, 3);
    QVERIFY(CraftedArchives::entries(QFile::encodeName(dir.path() + "/out")).isEmpty());
}

QTEST_GUILESS_MAIN(TestArchiveExport)
#include "tst_archiveexport.moc"
