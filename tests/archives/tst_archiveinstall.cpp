#include "archives/ArchiveInstall.h"

#include "CraftedArchives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using CraftedArchives::Format;
using CraftedArchives::Item;
using CraftedArchives::Kind;

Q_DECLARE_METATYPE(CraftedArchives::Format)
Q_DECLARE_METATYPE(QList<CraftedArchives::Item>)

namespace {

// A sandbox holding the destination folder (with a design already in it),
// a folder beside it that hostile archives aim at, and the archives.
struct Sandbox {
    QTemporaryDir dir;
    QString root() const { return dir.path(); }
    QString destination() const { return root() + QStringLiteral("/designs"); }
    QString archive(const QString &name) const { return root() + QStringLiteral("/archives/") + name; }

    bool make()
    {
        return dir.isValid() && QDir().mkpath(destination() + QStringLiteral("/Kept.svxDesign"))
            && QDir().mkpath(root() + QStringLiteral("/outside"))
            && QDir().mkpath(root() + QStringLiteral("/archives"));
    }
    // Everything in the sandbox but the archives.
    QStringList state() const
    {
        QStringList lines = CraftedArchives::listing(QFile::encodeName(destination()));
        lines << CraftedArchives::listing(QFile::encodeName(root() + QStringLiteral("/outside")));
        return lines;
    }
};

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

int modeOf(const QString &path)
{
    struct stat info {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

qint64 timeOf(const QString &path)
{
    struct stat info {
    };
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? qint64(info.st_mtime) : -1;
}

ArchiveEntries::Caps roomyCaps()
{
    ArchiveEntries::Caps caps;
    caps.spaceBytes = caps.ratioBytes = qint64(64) << 20;
    return caps;
}

} // namespace

class TestArchiveInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void installsEachFormat_data();
    void installsEachFormat();
    void findsDesignsWhereTheyAre_data();
    void findsDesignsWhereTheyAre();
    void givesATakenNameACopyName();
    void refusesHostileArchives_data();
    void refusesHostileArchives();
    void cancelLeavesNothing();
    void refusesWhatIsNoArchive();
    void knowsArchiveNames_data();
    void knowsArchiveNames();
};

void TestArchiveInstall::installsEachFormat_data()
{
    QTest::addColumn<Format>("format");
    QTest::newRow("zip") << Format::Zip;
    QTest::newRow("tar") << Format::Tar;
    QTest::newRow("tar.gz") << Format::TarGz;
    QTest::newRow("tgz") << Format::Tgz;
    QTest::newRow("tar.bz2") << Format::TarBz2;
    QTest::newRow("tar.xz") << Format::TarXz;
}

void TestArchiveInstall::installsEachFormat()
{
    QFETCH(Format, format);
    Sandbox box;
    QVERIFY(box.make());
    const QString archive = box.archive(QStringLiteral("Gull") + CraftedArchives::extension(format));
    QVERIFY(CraftedArchives::write(archive, format, CraftedArchives::design("Gull")));
    qint64 lastRead = -1, size = -1;
    const auto result = ArchiveInstall::install(archive, box.destination(), [&](qint64 read, qint64 total) {
        lastRead = read;
        size = total;
        return true;
    });
    QVERIFY2(result.ok, qPrintable(result.error));
    const QString design = box.destination() + QStringLiteral("/Gull.svxDesign");
    QCOMPARE(result.installed, QStringList { design });
    QCOMPARE(read(design + "/main.css"), QByteArray("body { color: #334455; }\n"));
    QCOMPARE(read(design + "/images/dot.gif"), QByteArray("GIF89a\x01\x00\x01\x00", 10));
    QCOMPARE(QFile::symLinkTarget(design + "/images/again.gif"), design + "/images/dot.gif");
    QCOMPARE(modeOf(design + "/images"), 0750);
    QCOMPARE(modeOf(design + "/images/dot.gif"), 0600);
    QCOMPARE(modeOf(design), 0755);
    QCOMPARE(timeOf(design + "/main.css"), qint64(1700000000));
    QCOMPARE(timeOf(design + "/images"), qint64(1700000000));
    QCOMPARE(timeOf(design), qint64(1700000000));
    QCOMPARE(size, QFileInfo(archive).size());
    QVERIFY(lastRead > 0 && lastRead <= size);
    // Only the new design and the one there before: no hidden folder left.
    QCOMPARE(CraftedArchives::entries(QFile::encodeName(box.destination())),
        (QList<QByteArray> { "Gull.svxDesign", "Kept.svxDesign" }));
}

void TestArchiveInstall::findsDesignsWhereTheyAre_data()
{
    QTest::addColumn<QList<Item>>("items");
    QTest::addColumn<QStringList>("installed"); // names in the destination; empty: none held

    QTest::newRow("at the top") << CraftedArchives::design("Gull") << QStringList { "Gull.svxDesign" };
    QTest::newRow("one level down") << CraftedArchives::design("Gull", "Gull-1.2/")
                                    << QStringList { "Gull.svxDesign" };
    QTest::newRow("several") << CraftedArchives::design("Gull") + CraftedArchives::design("Tern", "more/")
            + CraftedArchives::design("Auk")
                             << QStringList { "Gull.svxDesign", "Tern.svxDesign", "Auk.svxDesign" };
    QList<Item> withMetadata = CraftedArchives::design("Gull");
    withMetadata << CraftedArchives::fileItem("__MACOSX/Gull.svxDesign/._main.css", "mac")
                 << CraftedArchives::fileItem("Gull.svxDesign/._main.css", "mac")
                 << CraftedArchives::fileItem("__MACOSX/._Gull.svxDesign", "mac");
    QTest::newRow("mac metadata skipped") << withMetadata << QStringList { "Gull.svxDesign" };
    QTest::newRow("files only") << QList<Item> { CraftedArchives::fileItem("readme.txt", "hello"),
        CraftedArchives::fileItem("docs/page.html", "<p>") }
                                << QStringList();
    QTest::newRow("too deep") << CraftedArchives::design("Gull", "a/b/") << QStringList();
    QTest::newRow("only metadata") << QList<Item> { CraftedArchives::fileItem("__MACOSX/Gull.svxDesign/a",
        "x") } << QStringList();
}

void TestArchiveInstall::findsDesignsWhereTheyAre()
{
    QFETCH(QList<Item>, items);
    QFETCH(QStringList, installed);
    Sandbox box;
    QVERIFY(box.make());
    const QString archive = box.archive(QStringLiteral("pack.zip"));
    QVERIFY(CraftedArchives::write(archive, Format::Zip, items));
    const QStringList before = box.state();
    const auto result = ArchiveInstall::install(archive, box.destination(), {}, roomyCaps());
    if (installed.isEmpty()) {
        QVERIFY(!result.ok);
        QVERIFY(result.noDesign);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(box.state(), before);
        return;
    }
    QVERIFY2(result.ok, qPrintable(result.error));
    QStringList paths;
    for (const QString &name : installed)
        paths << box.destination() + QLatin1Char('/') + name;
    QCOMPARE(result.installed, paths);
    for (const QString &path : paths) {
        QVERIFY(QFileInfo(path + "/Info.plist").isFile());
        // Nothing of the Mac's metadata came along.
        QVERIFY(!QFileInfo::exists(path + "/._main.css"));
    }
    QList<QByteArray> expected { "Kept.svxDesign" };
    for (const QString &name : installed)
        expected << name.toUtf8();
    std::sort(expected.begin(), expected.end());
    QCOMPARE(CraftedArchives::entries(QFile::encodeName(box.destination())), expected);
}

void TestArchiveInstall::givesATakenNameACopyName()
{
    Sandbox box;
    QVERIFY(box.make());
    const QString archive = box.archive(QStringLiteral("kept.tar.gz"));
    QVERIFY(CraftedArchives::write(archive, Format::TarGz, CraftedArchives::design("kept")));
    QVERIFY(QFile(box.destination() + "/Kept.svxDesign/mine.css").open(QIODevice::WriteOnly));
    const QStringList keptBefore
        = CraftedArchives::listing(QFile::encodeName(box.destination() + "/Kept.svxDesign"));
    for (const QString &expected :
        { QStringLiteral("kept copy.svxDesign"), QStringLiteral("kept copy 2.svxDesign") }) {
        const auto result = ArchiveInstall::install(archive, box.destination());
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.installed, QStringList { box.destination() + QLatin1Char('/') + expected });
        QVERIFY(QFileInfo(result.installed.constFirst() + "/main.css").isFile());
    }
    // The design of the taken name is as it was: nothing merged into it.
    QCOMPARE(CraftedArchives::listing(QFile::encodeName(box.destination() + "/Kept.svxDesign")), keptBefore);
}

void TestArchiveInstall::refusesHostileArchives_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QList<Item>>("items");
    QTest::addColumn<qint64>("maxEntries");
    QTest::addColumn<qint64>("spaceBytes");
    QTest::addColumn<qint64>("ratioBytes");
    QTest::addColumn<QString>("refusal"); // a part of the message

    const qint64 roomy = qint64(64) << 20;
    const QList<Item> good = CraftedArchives::design("Gull");
    // The sandbox's own path, for entries that name it absolutely.
    const QByteArray outside = QDir::tempPath().toUtf8() + "/kestrelbox-outside-absolute";

    const auto add = [&](const char *name, Format format, QList<Item> items, const char *refusal,
                         qint64 maxEntries = 100000, qint64 space = qint64(64) << 20,
                         qint64 ratio = qint64(64) << 20) {
        QTest::newRow(name) << format << items << maxEntries << space << ratio << QString::fromUtf8(refusal);
    };
    add("absolute path", Format::Tar, good + QList<Item> { CraftedArchives::fileItem(outside, "x") },
        "absolute");
    add("parent steps", Format::Zip,
        good + QList<Item> { CraftedArchives::fileItem("Gull.svxDesign/../../outside/x", "x") }, "“..”");
    add("link out of the design", Format::Zip,
        good + QList<Item> { CraftedArchives::linkItem("Gull.svxDesign/out", "../../outside") },
        "leads outside");
    add("absolute link", Format::Tar,
        good + QList<Item> { CraftedArchives::linkItem("Gull.svxDesign/out", "/etc") }, "leads outside");
    add("link at the top", Format::TarGz,
        good + QList<Item> { CraftedArchives::linkItem("out", "../outside") }, "leads outside");
    add("write through a link", Format::Zip,
        good
            + QList<Item> { CraftedArchives::linkItem("Gull.svxDesign/through", "images"),
                CraftedArchives::fileItem("Gull.svxDesign/through/x.css", "x") },
        "cannot be made");
    Item hard = CraftedArchives::fileItem("Gull.svxDesign/hard.css", {});
    hard.kind = Kind::HardLink;
    hard.target = "Gull.svxDesign/main.css";
    add("hard link", Format::Tar, good + QList<Item> { hard }, "hard link");
    for (const auto &[name, kind, refusal] : { std::tuple { "character device", Kind::CharDevice, "device" },
             std::tuple { "block device", Kind::BlockDevice, "device" },
             std::tuple { "fifo", Kind::Fifo, "named pipe" },
             std::tuple { "socket", Kind::Socket, "socket" } }) {
        Item special = CraftedArchives::fileItem("Gull.svxDesign/special", {});
        special.kind = kind;
        add(name, kind == Kind::Socket ? Format::Zip : Format::Tar, good + QList<Item> { special }, refusal);
    }
    add("name too long", Format::Tar,
        good + QList<Item> { CraftedArchives::fileItem("Gull.svxDesign/" + QByteArray(300, 'n'), "x") },
        "too long");
    add("duplicate entry", Format::Zip,
        good + QList<Item> { CraftedArchives::fileItem("Gull.svxDesign/main.css", "again") },
        "more than once");
    add("too many entries", Format::Tar, good, "100,000", 4);
    Item big = CraftedArchives::fileItem("Gull.svxDesign/big.bin", {});
    big.zeros = qint64(3) << 20;
    add("entry over the space", Format::Zip, good + QList<Item> { big }, "larger than the free space", 100000,
        qint64(2) << 20, roomy);
    Item half = big;
    half.path = "Gull.svxDesign/other.bin";
    big.zeros = half.zeros = qint64(3) << 19;
    add("total over the space", Format::TarXz, good + QList<Item> { big, half }, "more than the free space",
        100000, qint64(2) << 20, roomy);
    big.zeros = qint64(4) << 20;
    add("bomb", Format::TarBz2, good + QList<Item> { big }, "compression bomb", 100000, roomy,
        qint64(1) << 20);
    // Entries that declare more than they hold, within the caps or past them:
    // nothing is made longer than the bytes read.
    QList<Item> plain;
    for (const Item &item : good) {
        if (item.kind == Kind::File)
            plain << item;
    }
    for (const auto &[name, declared, deflated, refusal] :
        { std::tuple { "stored size lie", qint64(1) << 30, false, "compression bomb" },
            std::tuple { "deflated size lie", qint64(1) << 30, true, "compression bomb" },
            std::tuple { "small stored size lie", qint64(100) << 10, false, "does not hold the size" },
            std::tuple { "small deflated size lie", qint64(100) << 10, true, "does not hold the size" } }) {
        Item lie = CraftedArchives::fileItem("Gull.svxDesign/lie.png", "ten bytes!");
        lie.declaredSize = declared;
        lie.deflated = deflated;
        add(name, Format::Zip, plain + QList<Item> { lie }, refusal, 100000, qint64(2) << 30,
            qint64(64) << 20);
    }
    Item sparse = CraftedArchives::fileItem("Gull.svxDesign/sparse.bin", "ten bytes!");
    sparse.declaredSize = qint64(1) << 20;
    add("GNU sparse", Format::Tar, good + QList<Item> { sparse }, "sparse file");
}

void TestArchiveInstall::refusesHostileArchives()
{
    QFETCH(Format, format);
    QFETCH(QList<Item>, items);
    QFETCH(qint64, maxEntries);
    QFETCH(qint64, spaceBytes);
    QFETCH(qint64, ratioBytes);
    QFETCH(QString, refusal);
    Sandbox box;
    QVERIFY(box.make());
    const QString archive = box.archive(QStringLiteral("hostile") + CraftedArchives::extension(format));
    QVERIFY(CraftedArchives::write(archive, format, items));
    const QByteArray absolute = QDir::tempPath().toUtf8() + "/kestrelbox-outside-absolute";
    QVERIFY(!QFileInfo::exists(QFile::decodeName(absolute)));
    const QStringList before = box.state();
    ArchiveEntries::Caps caps;
    caps.maxEntries = maxEntries;
    caps.spaceBytes = spaceBytes;
    caps.ratioBytes = ratioBytes;
    const auto result = ArchiveInstall::install(archive, box.destination(), {}, caps);
    QVERIFY(!result.ok);
    QVERIFY(!result.cancelled);
    QVERIFY(result.installed.isEmpty());
    QVERIFY2(result.error.contains(refusal), qPrintable(result.error));
    // Nothing was written outside the hidden folder, and it is gone.
    QCOMPARE(box.state(), before);
    QVERIFY(!QFileInfo::exists(QFile::decodeName(absolute)));
}

void TestArchiveInstall::cancelLeavesNothing()
{
    Sandbox box;
    QVERIFY(box.make());
    QList<Item> items = CraftedArchives::design("Gull");
    for (int i = 0; i < 40; ++i)
        items << CraftedArchives::fileItem(
            "Gull.svxDesign/page" + QByteArray::number(i) + ".html", QByteArray(70000, char('a' + i % 26)));
    const QString archive = box.archive(QStringLiteral("Gull.tar"));
    QVERIFY(CraftedArchives::write(archive, Format::Tar, items));
    const QStringList before = box.state();
    int reports = 0;
    const auto result = ArchiveInstall::install(archive, box.destination(), [&](qint64, qint64) {
        // Half way through the files, the user cancels.
        return ++reports < 20;
    });
    QVERIFY(result.cancelled);
    QVERIFY(!result.ok);
    QCOMPARE(reports, 20);
    QCOMPARE(box.state(), before);
}

void TestArchiveInstall::refusesWhatIsNoArchive()
{
    Sandbox box;
    QVERIFY(box.make());
    const QString notArchive = box.archive(QStringLiteral("notes.zip"));
    QFile file(notArchive);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("these are notes, not an archive\n");
    file.close();
    const QStringList before = box.state();
    for (const QString &path : { notArchive, box.archive(QStringLiteral("missing.zip")), box.root() }) {
        const auto result = ArchiveInstall::install(path, box.destination());
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(box.state(), before);
    }
}

void TestArchiveInstall::knowsArchiveNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("archive");
    for (const char *name : { "a.zip", "a.ZIP", "a.tar", "a.tar.gz", "a.tgz", "a.tar.bz2", "a.tar.xz" })
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    for (const char *name : { "a.gz", "a.rar", "a.7z", "a.svxDesign", "zip" })
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void TestArchiveInstall::knowsArchiveNames()
{
    QFETCH(QString, name);
    QFETCH(bool, archive);
    QCOMPARE(ArchiveInstall::isArchiveName(name), archive);
}

QTEST_GUILESS_MAIN(TestArchiveInstall)
#include "tst_archiveinstall.moc"
