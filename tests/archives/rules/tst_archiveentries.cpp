#include "archives/rules/ArchiveEntries.h"
#include "archives/rules/ExportEntries.h"

#include <QTest>

using namespace ArchiveEntries;

Q_DECLARE_METATYPE(ArchiveEntries::Refusal)
Q_DECLARE_METATYPE(ArchiveEntries::Kind)

class TestArchiveEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsNames_data();
    void splitsNames();
    void findsDesigns_data();
    void findsDesigns();
    void keepsLinksInside_data();
    void keepsLinksInside();
    void checksEntries_data();
    void checksEntries();
    void countsBytesAgainstCaps_data();
    void countsBytesAgainstCaps();
    void refusesTooManyEntries();
    void listsDesignsOnce();
    void setsCapsFromSpaceAndSize_data();
    void setsCapsFromSpaceAndSize();
    void skipsProgramFiles_data();
    void skipsProgramFiles();
    void sortsFoldersBeforeTheirItems();
    void describesEveryRefusal();
};

void TestArchiveEntries::splitsNames_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QByteArray>("joined");

    QTest::newRow("plain") << QByteArray("a/b.css") << 255 << Refusal::None << QByteArray("a/b.css");
    QTest::newRow("folder slash") << QByteArray("a/b/") << 255 << Refusal::None << QByteArray("a/b");
    QTest::newRow("dots and doubled slashes")
        << QByteArray("./a//./b") << 255 << Refusal::None << QByteArray("a/b");
    QTest::newRow("absolute") << QByteArray("/etc/passwd") << 255 << Refusal::Absolute << QByteArray();
    QTest::newRow("parent first") << QByteArray("../x") << 255 << Refusal::ParentStep << QByteArray();
    QTest::newRow("parent inside") << QByteArray("a/../../x") << 255 << Refusal::ParentStep << QByteArray();
    QTest::newRow("dots in a name") << QByteArray("a/..b/c..") << 255 << Refusal::None
                                    << QByteArray("a/..b/c..");
    QTest::newRow("empty") << QByteArray() << 255 << Refusal::NoName << QByteArray();
    QTest::newRow("only dots") << QByteArray("./") << 255 << Refusal::NoName << QByteArray();
    QTest::newRow("long component") << QByteArray("a/") + QByteArray(20, 'x') << 16 << Refusal::NameTooLong
                                    << QByteArray();
    QTest::newRow("at the limit") << QByteArray("a/") + QByteArray(16, 'x') << 16 << Refusal::None
                                  << QByteArray("a/") + QByteArray(16, 'x');
}

void TestArchiveEntries::splitsNames()
{
    QFETCH(QByteArray, path);
    QFETCH(int, maxBytes);
    QFETCH(Refusal, refusal);
    QFETCH(QByteArray, joined);
    const Name name = splitName(path, maxBytes);
    QCOMPARE(name.refusal, refusal);
    if (refusal == Refusal::None)
        QCOMPARE(name.components.join('/'), joined);
}

void TestArchiveEntries::findsDesigns_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("metadata");

    QTest::newRow("at the top") << QByteArray("A.svxDesign/main.css") << 1 << false;
    QTest::newRow("letter case") << QByteArray("A.SVXDESIGN/main.css") << 1 << false;
    QTest::newRow("one level down") << QByteArray("pack/A.svxDesign/main.css") << 2 << false;
    QTest::newRow("two levels down") << QByteArray("a/b/A.svxDesign/main.css") << 0 << false;
    QTest::newRow("no design") << QByteArray("readme.txt") << 0 << false;
    QTest::newRow("design in a design") << QByteArray("A.svxDesign/B.svxDesign/x") << 1 << false;
    QTest::newRow("mac folder") << QByteArray("__MACOSX/A.svxDesign/._main.css") << 2 << true;
    QTest::newRow("resource file") << QByteArray("A.svxDesign/._main.css") << 1 << true;
    QTest::newRow("dot underscore inside a name") << QByteArray("A.svxDesign/a._b") << 1 << false;
}

void TestArchiveEntries::findsDesigns()
{
    QFETCH(QByteArray, path);
    QFETCH(int, depth);
    QFETCH(bool, metadata);
    const QList<QByteArray> components = path.split('/');
    QCOMPARE(designDepth(components), depth);
    QCOMPARE(isMacMetadata(components), metadata);
}

void TestArchiveEntries::keepsLinksInside_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<int>("rootDepth");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("inside");

    QTest::newRow("beside") << QByteArray("D/a") << 1 << QByteArray("b") << true;
    QTest::newRow("down") << QByteArray("D/a") << 1 << QByteArray("images/b.png") << true;
    QTest::newRow("up then down") << QByteArray("D/x/a") << 1 << QByteArray("../images/b.png") << true;
    QTest::newRow("up to the root") << QByteArray("D/x/a") << 1 << QByteArray("..") << true;
    QTest::newRow("past the root") << QByteArray("D/a") << 1 << QByteArray("../E/b") << false;
    QTest::newRow("far past") << QByteArray("D/x/a") << 1 << QByteArray("../../../etc/passwd") << false;
    QTest::newRow("absolute") << QByteArray("D/a") << 1 << QByteArray("/etc/passwd") << false;
    QTest::newRow("up after a name") << QByteArray("D/a") << 1 << QByteArray("b/..") << false;
    QTest::newRow("empty") << QByteArray("D/a") << 1 << QByteArray() << false;
    QTest::newRow("top of the archive") << QByteArray("a") << 0 << QByteArray("b") << true;
    QTest::newRow("out of the archive") << QByteArray("a") << 0 << QByteArray("../b") << false;
    QTest::newRow("the root itself a link") << QByteArray("D") << 1 << QByteArray("E") << false;
}

void TestArchiveEntries::keepsLinksInside()
{
    QFETCH(QByteArray, link);
    QFETCH(int, rootDepth);
    QFETCH(QByteArray, target);
    QFETCH(bool, inside);
    QCOMPARE(linkStaysInside(link.split('/'), rootDepth, target), inside);
}

void TestArchiveEntries::checksEntries_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("hardLink");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<qint64>("declaredSize");
    QTest::addColumn<Refusal>("refusal");

    QTest::newRow("file") << Kind::File << false << QByteArray() << qint64(10) << Refusal::None;
    QTest::newRow("folder") << Kind::Folder << false << QByteArray() << qint64(-1) << Refusal::None;
    QTest::newRow("link inside") << Kind::Link << false << QByteArray("b") << qint64(-1) << Refusal::None;
    QTest::newRow("link out") << Kind::Link << false << QByteArray("../../x") << qint64(-1)
                              << Refusal::LinkLeadsOut;
    QTest::newRow("hard link") << Kind::File << true << QByteArray("D.svxDesign/b") << qint64(0)
                               << Refusal::HardLink;
    QTest::newRow("char device") << Kind::CharDevice << false << QByteArray() << qint64(0) << Refusal::Device;
    QTest::newRow("block device") << Kind::BlockDevice << false << QByteArray() << qint64(0)
                                  << Refusal::Device;
    QTest::newRow("fifo") << Kind::Fifo << false << QByteArray() << qint64(0) << Refusal::Fifo;
    QTest::newRow("socket") << Kind::Socket << false << QByteArray() << qint64(0) << Refusal::Socket;
    QTest::newRow("unknown") << Kind::Unknown << false << QByteArray() << qint64(0) << Refusal::UnknownKind;
    QTest::newRow("declared too big")
        << Kind::File << false << QByteArray() << qint64(1001) << Refusal::EntryTooBig;
}

void TestArchiveEntries::checksEntries()
{
    QFETCH(Kind, kind);
    QFETCH(bool, hardLink);
    QFETCH(QByteArray, target);
    QFETCH(qint64, declaredSize);
    QFETCH(Refusal, refusal);
    Caps caps;
    caps.spaceBytes = 1000;
    caps.ratioBytes = 1000;
    EntryChecker checker(caps);
    const auto verdict = checker.admit({ "D.svxDesign/a", kind, target, hardLink, declaredSize });
    QCOMPARE(verdict.refusal, refusal);
    // The same name again is refused, whatever the first one was.
    QCOMPARE(checker.admit({ "./D.svxDesign//a", Kind::File, {}, false, 1 }).refusal, Refusal::Duplicate);
}

void TestArchiveEntries::countsBytesAgainstCaps_data()
{
    QTest::addColumn<bool>("declared");
    QTest::addColumn<qint64>("space");
    QTest::addColumn<qint64>("ratio");
    QTest::addColumn<QList<qint64>>("entries"); // bytes of each entry, one piece each
    QTest::addColumn<Refusal>("refusal");

    // Each case twice: the sizes found as the bytes come, and declared by
    // the entries first (refused then before any byte is written).
    for (const bool declared : { false, true }) {
        const auto row = [declared](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QString::fromUtf8(name) + (declared ? " (declared)" : "")));
        };
        row("within") << declared << qint64(100) << qint64(100) << QList<qint64> { 40, 60 } << Refusal::None;
        row("one entry over the space")
            << declared << qint64(100) << qint64(1000) << QList<qint64> { 101 } << Refusal::EntryTooBig;
        row("total over the space") << declared << qint64(100) << qint64(1000) << QList<qint64> { 60, 60 }
                                    << Refusal::TotalTooBig;
        row("total over the ratio") << declared << qint64(1000) << qint64(100) << QList<qint64> { 60, 60 }
                                    << Refusal::RatioTooBig;
    }
}

void TestArchiveEntries::countsBytesAgainstCaps()
{
    QFETCH(bool, declared);
    QFETCH(qint64, space);
    QFETCH(qint64, ratio);
    QFETCH(QList<qint64>, entries);
    QFETCH(Refusal, refusal);
    Caps caps;
    caps.spaceBytes = space;
    caps.ratioBytes = ratio;
    EntryChecker checker(caps);
    Refusal last = Refusal::None;
    for (qsizetype i = 0; i < entries.size() && last == Refusal::None; ++i) {
        last = checker
                   .admit(
                       { "f" + QByteArray::number(i), Kind::File, {}, false, declared ? entries.at(i) : -1 })
                   .refusal;
        if (last != Refusal::None)
            break;
        // Counted in two pieces, as a file comes in blocks.
        last = checker.addBytes(entries.at(i) / 2);
        if (last == Refusal::None)
            last = checker.addBytes(entries.at(i) - entries.at(i) / 2);
    }
    QCOMPARE(last, refusal);
}

void TestArchiveEntries::refusesTooManyEntries()
{
    Caps caps;
    caps.maxEntries = 3;
    caps.spaceBytes = caps.ratioBytes = 1 << 20;
    EntryChecker checker(caps);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(
            checker.admit({ "f" + QByteArray::number(i), Kind::File, {}, false, 0 }).refusal, Refusal::None);
    QCOMPARE(checker.admit({ "f3", Kind::File, {}, false, 0 }).refusal, Refusal::TooManyEntries);
}

void TestArchiveEntries::listsDesignsOnce()
{
    Caps caps;
    caps.spaceBytes = caps.ratioBytes = 1 << 20;
    EntryChecker checker(caps);
    const QList<Entry> entries = {
        { "B.svxDesign/", Kind::Folder, {}, false, -1 },
        { "B.svxDesign/a", Kind::File, {}, false, 1 },
        { "pack/A.svxDesign/x/y", Kind::File, {}, false, 1 },
        { "C.svxDesign", Kind::File, {}, false, 1 }, // a file, no design
        { "__MACOSX/M.svxDesign/._a", Kind::File, {}, false, 1 },
        { "pack/readme", Kind::File, {}, false, 1 },
        { "B.svxDesign/b", Kind::File, {}, false, 1 },
    };
    for (const Entry &entry : entries)
        QCOMPARE(checker.admit(entry).refusal, Refusal::None);
    QCOMPARE(checker.designs(), (QList<QByteArray> { "B.svxDesign", "pack/A.svxDesign" }));
}

void TestArchiveEntries::setsCapsFromSpaceAndSize_data()
{
    QTest::addColumn<qint64>("freeBytes");
    QTest::addColumn<qint64>("archiveBytes");
    QTest::addColumn<qint64>("space");
    QTest::addColumn<qint64>("ratio");

    QTest::newRow("large archive") << qint64(2000000000) << qint64(10000000) << qint64(1900000000)
                                   << qint64(10000000) * maximumRatio;
    QTest::newRow("small archive") << qint64(2000000000) << qint64(1000) << qint64(1900000000)
                                   << ratioFloorBytes;
    QTest::newRow("no space") << qint64(0) << qint64(1000) << qint64(0) << ratioFloorBytes;
    QTest::newRow("huge archive") << qint64(1000) << std::numeric_limits<qint64>::max() / 2 << qint64(950)
                                  << std::numeric_limits<qint64>::max();
}

void TestArchiveEntries::setsCapsFromSpaceAndSize()
{
    QFETCH(qint64, freeBytes);
    QFETCH(qint64, archiveBytes);
    QFETCH(qint64, space);
    QFETCH(qint64, ratio);
    const Caps caps = capsFor(freeBytes, archiveBytes);
    QCOMPARE(caps.spaceBytes, space);
    QCOMPARE(caps.ratioBytes, ratio);
    QCOMPARE(caps.maxEntries, qint64(100000));
}

void TestArchiveEntries::skipsProgramFiles_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("program");

    QTest::newRow("design file") << QByteArray("main.css") << false;
    QTest::newRow("hidden file of the design") << QByteArray(".htaccess") << false;
    QTest::newRow("partial copy") << QByteArray(".main.css.kestrelbox-partial-123-abcdef") << true;
    QTest::newRow("program's own") << QByteArray(".kestrelbox-store") << true;
}

void TestArchiveEntries::skipsProgramFiles()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, program);
    QCOMPARE(ExportEntries::isProgramFile(name), program);
}

void TestArchiveEntries::sortsFoldersBeforeTheirItems()
{
    QList<QByteArray> paths = { "b", "a-b", "a/z", "a", "A", "a/b/c", "a/b", "\xe9t\xe9", "a.b" };
    ExportEntries::sortForArchive(paths);
    const QList<QByteArray> expected = { "A", "a", "a/b", "a/b/c", "a/z", "a-b", "a.b", "b", "\xe9t\xe9" };
    QCOMPARE(paths, expected);
}

void TestArchiveEntries::describesEveryRefusal()
{
    for (int value = int(Refusal::NoName); value <= int(Refusal::SizeMismatch); ++value) {
        const QString text = describe(Refusal(value), QStringLiteral("x/entry"));
        QVERIFY2(!text.isEmpty(), qPrintable(QString::number(value)));
        QVERIFY(text.endsWith(QLatin1Char('.')));
    }
    QVERIFY(describe(Refusal::None, QStringLiteral("x")).isEmpty());
}

QTEST_GUILESS_MAIN(TestArchiveEntries)
#include "tst_archiveentries.moc"
