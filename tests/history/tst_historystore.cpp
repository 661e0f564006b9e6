#include "HistoryFixtures.h"
#include "TestFiles.h"
#include "history/CopyIndex.h"
#include "history/HistoryStore.h"
#include "history/PinnedFile.h"
#include "history/SnapshotIndex.h"
#include "operations/rules/TreeCopy.h"
#include "platform/rules/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <git2.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Store = HistoryStore;

namespace {

QByteArray readLink(const QByteArray &path)
{
    QByteArray target(4096, '\0');
    const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
    return length < 0 ? QByteArray() : target.left(length);
}

// What is at path: a link's target after "link:", a file's bytes otherwise.
QByteArray itemAt(const QByteArray &path)
{
    const QByteArray link = readLink(path);
    if (!link.isEmpty())
        return "link:" + link;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "(missing)";
    QByteArray bytes;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

// Puts bytes at path as the item itemAt() reads back.
bool putItem(const QByteArray &path, const QByteArray &item)
{
    ::unlink(path.constData());
    if (item.startsWith("link:"))
        return ::symlink(item.mid(5).constData(), path.constData()) == 0;
    return TestFiles::writeNative(path, item);
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

std::shared_ptr<const PinnedFile> pinned(const QString &design, const QByteArray &file)
{
    return PinnedFile::pin(native(design) + '/' + file, file, SnapshotIndex::largestFile);
}

} // namespace

// The store of the designs' history over real folders: what a version
// keeps, that restoring brings back the very bytes, that the history follows
// a renamed design and starts anew for a duplicate, that it never lands in a
// design, and that its size stays within its limit.
class HistoryStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QDir(HistoryFixtures::storeFolder()).removeRecursively();
        m_designs = QDir::homePath() + QStringLiteral("/designs");
        TestFiles::removeNativeTree(native(m_designs));
        m_design = TestFiles::makeDesign(m_designs, QStringLiteral("Blue.svxDesign"));
    }

    // A program killed as it took the store's lock leaves the lock file
    // empty: once that file is old, the next recording takes the lock over
    // instead of waiting for a holder that is gone. A fresh empty file, one
    // being written just now, is waited for.
    void aLockLeftEmptyByAKilledProgramIsTakenOver()
    {
        const QString lock = HistoryFixtures::storeFolder() + QStringLiteral("/.lock");
        QVERIFY(TestFiles::write(lock, QByteArray()));
        QFile file(lock);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        file.close();
        const HistoryStore store(HistoryFixtures::storeFolder());
        const HistoryStore::Result result = store.record(m_design, QStringLiteral("First"));
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(result.recorded);
        // The lock is let go once recorded.
        QVERIFY(!QFileInfo::exists(lock));
    }

    void restoreBringsBackTheBytes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::newRow("text with CRLF line ends")
            << QByteArray("main.css") << QByteArray("body {\r\n  color: red;\r\n}\r\n")
            << QByteArray("body {\r\n  color: blue;\r\n}\r\n");
        QTest::newRow("UTF-16 with a byte-order mark")
            << QByteArray("notes.txt") << QByteArray("\xff\xfeh\0i\0\n\0", 8)
            << QByteArray("\xff\xfeo\0k\0\n\0", 8);
        QTest::newRow("a picture of 9 MB")
            << QByteArray("images/large.png") << HistoryFixtures::noise(9 << 20, 1)
            << HistoryFixtures::noise(9 << 20, 2);
        QTest::newRow("a name that is not valid text")
            << QByteArray("caf\xe9.css") << QByteArray("a { }\n") << QByteArray("b { }\n");
        QTest::newRow("a link inside the design")
            << QByteArray("current.css") << QByteArray("link:main.css") << QByteArray("link:Info.plist");
        QTest::newRow("an empty file") << QByteArray("empty.js") << QByteArray() << QByteArray("x");
    }

    void restoreBringsBackTheBytes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        const Store store(HistoryFixtures::storeFolder());
        const QByteArray path = native(m_design) + '/' + file;
        QVERIFY(TestFiles::makeNativeFolder(path.left(path.lastIndexOf('/'))));
        QVERIFY(putItem(path, first));
        QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        QVERIFY(putItem(path, second));
        QVERIFY(store.record(m_design, QStringLiteral("Text Edit")).recorded);

        const QList<Store::Version> versions = store.versions(m_design, file);
        QCOMPARE(versions.size(), 2);
        QCOMPARE(versions[0].who, QStringLiteral("Text Edit"));
        QCOMPARE(versions[1].who, QStringLiteral("First"));
        const Store::Result restored = store.restoreFile(m_design, versions[1].id, file);
        QVERIFY2(restored.ok, qPrintable(restored.error));
        QCOMPARE(itemAt(path), first);
        // The restore is a version of its own, so it can be taken back too.
        QVERIFY(store.record(m_design, QStringLiteral("Restore")).recorded);
        QVERIFY(store.restoreFile(m_design, versions[0].id, file).ok);
        QCOMPARE(itemAt(path), second);
    }

    void anUnchangedDesignMakesNoVersion()
    {
        const Store store(HistoryFixtures::storeFolder());
        QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        QVERIFY(!store.record(m_design, QStringLiteral("Again")).recorded);
        // A touch alone is no change either.
        QFile touched(m_design + "/main.css");
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(
            touched.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
        touched.close();
        QVERIFY(!store.record(m_design, QStringLiteral("Touched")).recorded);
        QCOMPARE(store.versions(m_design).size(), 1);
    }

    void aChangeOfTheSameSizeIsSeen()
    {
        // Written in place, within the same tick of the clock as the last
        // recording, with the same size: still a change.
        const Store store(HistoryFixtures::storeFolder());
        QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        QFile file(m_design + "/main.css");
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray old = file.readAll();
        QVERIFY(file.seek(0));
        QByteArray changed = old;
        changed[0] = 'B';
        file.write(changed);
        file.close();
        QVERIFY(store.record(m_design, QStringLiteral("Text Edit")).recorded);
        QCOMPARE(store.content(m_design, store.versions(m_design)[0].id, "main.css")->bytes, changed);
    }

    void versionsSayWhatChanged()
    {
        const Store store(HistoryFixtures::storeFolder());
        QVERIFY(TestFiles::write(
            m_design + "/old.js", "var kept = 'a long enough text to be seen as renamed';\n"));
        QVERIFY(TestFiles::write(m_design + "/gone.txt", "gone\n"));
        QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        QVERIFY(QFile::rename(m_design + "/old.js", m_design + "/new.js"));
        QVERIFY(QFile::remove(m_design + "/gone.txt"));
        QVERIFY(TestFiles::write(m_design + "/added.txt", "new\n"));
        QVERIFY(TestFiles::write(m_design + "/main.css", "p { }\n"));
        QVERIFY(store.record(m_design, QStringLiteral("Rename")).recorded);
        const QList<Store::Version> versions = store.versions(m_design);
        QCOMPARE(versions.size(), 2);
        QStringList changes;
        for (const Store::FileChange &change : versions[0].changes)
            changes << QStringLiteral("%1 %2 %3").arg(int(change.kind)).arg(change.path, change.oldPath);
        changes.sort();
        QCOMPARE(changes,
            (QStringList { QStringLiteral("%1 added.txt ").arg(int(Store::ChangeKind::Added)),
                QStringLiteral("%1 main.css ").arg(int(Store::ChangeKind::Changed)),
                QStringLiteral("%1 gone.txt ").arg(int(Store::ChangeKind::Removed)),
                QStringLiteral("%1 new.js old.js").arg(int(Store::ChangeKind::Renamed)) }));
        QVERIFY(versions[0].when.isValid());
        QVERIFY(versions[0].when >= versions[1].when);
    }

    void aFilesVersionsAreThoseThatTouchedIt()
    {
        const Store store(HistoryFixtures::storeFolder());
        QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        QVERIFY(TestFiles::write(m_design + "/other.txt", "other\n"));
        QVERIFY(store.record(m_design, QStringLiteral("Other")).recorded);
        QVERIFY(TestFiles::write(m_design + "/main.css", "p { }\n"));
        QVERIFY(store.record(m_design, QStringLiteral("Text Edit")).recorded);
        QVERIFY(QFile::remove(m_design + "/main.css"));
        QVERIFY(store.record(m_design, QStringLiteral("Delete")).recorded);
        QStringList seen;
        for (const Store::Version &version : store.versions(m_design, "main.css")) {
            QCOMPARE(version.changes.size(), 1);
            seen << QStringLiteral("%1 %2").arg(version.who).arg(int(version.changes[0].kind));
        }
        QCOMPARE(seen,
            (QStringList { QStringLiteral("Delete %1").arg(int(Store::ChangeKind::Removed)),
                QStringLiteral("Text Edit %1").arg(int(Store::ChangeKind::Changed)),
                QStringLiteral("First %1").arg(int(Store::ChangeKind::Added)) }));
    }

    void aReplacedFileIsRecordedAsItWas_data()
    {
        QTest::addColumn<bool>("recordedFirst");
        QTest::addColumn<QByteArray>("outside"); // what another program wrote before the command, if anything
        QTest::addColumn<QStringList>("who"); // the versions, newest first
        QTest::newRow("unchanged since the last version")
            << true << QByteArray() << QStringList { "Text Edit", "First" };
        QTest::newRow("changed by another program since")
            << true << QByteArray("outside\n") << QStringList { "Text Edit", "another program", "First" };
        QTest::newRow("no version yet")
            << false << QByteArray() << QStringList { "Text Edit", "another program" };
    }

    void aReplacedFileIsRecordedAsItWas()
    {
        QFETCH(bool, recordedFirst);
        QFETCH(QByteArray, outside);
        QFETCH(QStringList, who);
        const Store store(HistoryFixtures::storeFolder());
        const QString css = m_design + "/main.css";
        if (recordedFirst)
            QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        if (!outside.isEmpty())
            QVERIFY(TestFiles::write(css, outside));
        const QByteArray replaced = TestFiles::read(css);
        const auto kept = pinned(m_design, "main.css");
        QVERIFY(kept);
        // The program's writes put a new file in the old one's place.
        QVERIFY(writeFileAtomically(css, "mine\n"));
        QByteArray before;
        QVERIFY(store
                    .recordChange(m_design, { kept }, QStringLiteral("another program"),
                        QStringLiteral("Text Edit"), {}, {}, &before)
                    .recorded);
        const QList<Store::Version> versions = store.versions(m_design);
        QStringList found;
        for (const Store::Version &version : versions)
            found << version.who;
        QCOMPARE(found, who);
        QCOMPARE(before, versions[1].id);
        QCOMPARE(store.content(m_design, versions[1].id, "main.css")->bytes, replaced);
        QCOMPARE(store.content(m_design, versions[0].id, "main.css")->bytes, QByteArray("mine\n"));
    }

    void aRenamedFileIsNotInTheStateBefore_data()
    {
        QTest::addColumn<bool>("recordedFirst");
        QTest::newRow("no version yet") << false;
        QTest::newRow("after a version") << true;
    }

    void aRenamedFileIsNotInTheStateBefore()
    {
        QFETCH(bool, recordedFirst);
        const Store store(HistoryFixtures::storeFolder());
        if (recordedFirst)
            QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        const QByteArray css = TestFiles::read(m_design + "/main.css");
        const auto kept = pinned(m_design, "main.css");
        QVERIFY(kept);
        QVERIFY(QFile::rename(m_design + "/main.css", m_design + "/moved.css"));
        QVERIFY(store
                    .recordChange(m_design, { kept }, QStringLiteral("another program"),
                        QStringLiteral("Rename"), "moved.css", {})
                    .recorded);
        const QList<Store::Version> versions = store.versions(m_design);
        QCOMPARE(versions.size(), 2);
        QCOMPARE(versions[0].who, QStringLiteral("Rename"));
        QCOMPARE(store.content(m_design, versions[1].id, "main.css")->bytes, css);
        QVERIFY(!store.content(m_design, versions[1].id, "moved.css"));
        QCOMPARE(store.content(m_design, versions[0].id, "moved.css")->bytes, css);
        QVERIFY(!store.content(m_design, versions[0].id, "main.css"));
    }

    void aFolderEmptiedByADeleteIsKept()
    {
        const Store store(HistoryFixtures::storeFolder());
        QVERIFY(TestFiles::write(m_design + "/images/only.png", "picture"));
        QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        const auto kept = pinned(m_design, "images/only.png");
        QVERIFY(kept);
        QVERIFY(QFile::remove(m_design + "/images/only.png"));
        QVERIFY(store
                    .recordChange(m_design, { kept }, QStringLiteral("another program"),
                        QStringLiteral("Delete"), {}, {})
                    .recorded);
        const QByteArray newest = store.newestVersion(m_design);
        QVERIFY(!store.content(m_design, newest, "images/only.png"));
        QCOMPARE(store.emptyFolders(m_design, newest), QList<QByteArray> { "images" });
    }

    void aCopySharesWhatItsSourceKeeps()
    {
        const Store store(HistoryFixtures::storeFolder());
        QVERIFY(TestFiles::write(m_design + "/images/a.png", HistoryFixtures::noise(4096, 1)));
        QVERIFY(TestFiles::write(m_design + "/images/b.png", HistoryFixtures::noise(4096, 2)));
        // Files changed a moment ago are always read again; these are older.
        QDirIterator files(m_design, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const timespec hourAgo { HistoryStore::now().tv_sec - 3600, 0 };
            const timespec times[2] = { hourAgo, hourAgo };
            QVERIFY(::utimensat(AT_FDCWD, native(files.next()).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
        }
        QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        const QString copy = m_designs + "/Blue copy.svxDesign";
        QVERIFY(TreeCopy::copyItem(m_design, copy).ok);
        // The copy is finished, and settled, by the time given.
        QThread::msleep(CopyIndex::settleMs + 10);
        const timespec copiedBy = HistoryStore::now();
        // Changed after the copy was made, keeping its size and time: it
        // must be read, not taken from the source's history.
        struct stat status {
        };
        QVERIFY(::stat(native(copy + "/images/b.png").constData(), &status) == 0);
        const QByteArray changed = HistoryFixtures::noise(4096, 3);
        QVERIFY(TestFiles::writeNative(native(copy + "/images/b.png"), changed));
        const timespec times[2] = { status.st_atim, status.st_mtim };
        QVERIFY(::utimensat(AT_FDCWD, native(copy + "/images/b.png").constData(), times, 0) == 0);

        QVERIFY(store.recordCopy(m_design, copy, QStringLiteral("Duplicate"), copiedBy).recorded);
        const QByteArray version = store.newestVersion(copy);
        const QList<QByteArray> kept = store.files(copy, version);
        const QStringList onDisk = TestFiles::snapshot(copy);
        QCOMPARE(kept.size(), onDisk.size() - onDisk.filter(QRegularExpression("/$")).size());
        for (const QByteArray &file : kept)
            QCOMPARE(store.content(copy, version, file)->bytes,
                TestFiles::read(copy + '/' + QFile::decodeName(file)));
        QCOMPARE(store.content(copy, version, "images/b.png")->bytes, changed);
        // The unchanged picture's content is the very object the source's store holds.
        const QString object = [&] {
            git_libgit2_init();
            git_oid id;
            git_odb_hash(&id, TestFiles::read(copy + "/images/a.png").constData(), 4096, GIT_OBJECT_BLOB);
            char text[GIT_OID_HEXSZ + 1] = {};
            git_oid_tostr(text, sizeof text, &id);
            return QStringLiteral("/objects/%1/%2").arg(QLatin1String(text, 2), QLatin1String(text + 2));
        }();
        QVERIFY(::stat(QFile::encodeName(store.repositoryOf(copy) + object).constData(), &status) == 0);
        QCOMPARE(int(status.st_nlink), 2);
    }

    void renamedDesignKeepsItsHistory()
    {
        const Store store(HistoryFixtures::storeFolder());
        QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        const QString renamed = m_designs + "/Navy.svxDesign";
        QVERIFY(QDir().rename(m_design, renamed));
        QVERIFY(store.moved(m_design, renamed).ok);
        QVERIFY(TestFiles::write(renamed + "/main.css", "navy\n"));
        QVERIFY(store.record(renamed, QStringLiteral("Rename")).recorded);
        QCOMPARE(store.versions(renamed).size(), 2);
        QVERIFY(store.versions(m_design).isEmpty());
    }

    // The list that ties designs to their histories, damaged (garbage
    // written over it): the next change rebuilds it from the histories'
    // own notes, so each design goes on with its history (a renamed one and
    // a duplicate's origin included), and the damaged list is kept.
    void aDamagedListIsRebuiltFromTheHistories()
    {
        const Store store(HistoryFixtures::storeFolder());
        QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        const QString renamed = m_designs + "/Navy.svxDesign";
        QVERIFY(QDir().rename(m_design, renamed));
        QVERIFY(store.moved(m_design, renamed).ok);
        const QString copy = m_designs + "/Navy copy.svxDesign";
        QVERIFY(QDir().mkpath(copy));
        QVERIFY(TestFiles::write(copy + "/main.css", "copy\n"));
        QVERIFY(store.recordCopy(renamed, copy, QStringLiteral("Duplicate")).recorded);
        const QString list = HistoryFixtures::storeFolder() + "/designs";
        const QByteArray garbage("\x01\x02 not a list\n\xff\xfe\tgarbage\n");
        QVERIFY(TestFiles::write(list, garbage));

        QVERIFY(TestFiles::write(renamed + "/main.css", "navy\n"));
        const HistoryStore::Result result = store.record(renamed, QStringLiteral("After"));
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(result.mapRebuilt);
        QCOMPARE(store.versions(renamed).size(), 2);
        QCOMPARE(store.origin(copy), renamed);
        QCOMPARE(TestFiles::read(HistoryFixtures::storeFolder() + "/designs.damaged"), garbage);
        // Rebuilt once: the next change finds the list whole.
        QVERIFY(TestFiles::write(renamed + "/main.css", "navy again\n"));
        QVERIFY(!store.record(renamed, QStringLiteral("Later")).mapRebuilt);
        QCOMPARE(store.versions(renamed).size(), 3);
    }

    void deletedFileComesBack()
    {
        const Store store(HistoryFixtures::storeFolder());
        const QByteArray css = TestFiles::read(m_design + "/main.css");
        QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        QVERIFY(QFile::remove(m_design + "/main.css"));
        QVERIFY(store.record(m_design, QStringLiteral("Delete")).recorded);
        const QList<Store::Version> versions = store.versions(m_design, "main.css");
        QCOMPARE(versions.size(), 2);
        QCOMPARE(versions[0].changes.value(0).kind, Store::ChangeKind::Removed);
        QVERIFY(store.restoreFile(m_design, versions[1].id, "main.css").ok);
        QCOMPARE(TestFiles::read(m_design + "/main.css"), css);
    }

    void deletedDesignComesBack()
    {
        const Store store(HistoryFixtures::storeFolder());
        const QStringList before = TestFiles::snapshot(m_design);
        QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        QVERIFY(QDir(m_design).removeRecursively());
        const QList<Store::Version> versions = store.versions(m_design);
        QCOMPARE(versions.size(), 1);
        for (const QByteArray &file : store.files(m_design, versions[0].id))
            QVERIFY(store.restoreFile(m_design, versions[0].id, file).ok);
        QCOMPARE(TestFiles::snapshot(m_design), before);
    }

    void restoreDesignPutsEveryFileBack()
    {
        const Store store(HistoryFixtures::storeFolder());
        QVERIFY(TestFiles::write(m_design + "/sub/b.txt", "b\n"));
        // An empty folder comes back too, though a tree cannot hold it.
        QVERIFY(QDir().mkpath(m_design + "/fonts"));
        const QStringList before = TestFiles::snapshot(m_design);
        QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        const QByteArray first = store.versions(m_design)[0].id;
        QVERIFY(TestFiles::write(m_design + "/main.css", "changed\n"));
        QVERIFY(QFile::remove(m_design + "/sub/b.txt"));
        QVERIFY(TestFiles::write(m_design + "/c.txt", "c\n"));
        QVERIFY(QDir(m_design + "/fonts").removeRecursively());
        QVERIFY(store.record(m_design, QStringLiteral("Replace All")).recorded);
        QCOMPARE(store.emptyFolders(m_design, first), QList<QByteArray> { "fonts" });
        QList<QByteArray> added;
        QVERIFY(store.restoreDesign(m_design, first, &added).ok);
        QCOMPARE(added, QList<QByteArray> { "c.txt" });
        QVERIFY(QFile::remove(m_design + "/c.txt"));
        QCOMPARE(TestFiles::snapshot(m_design), before);
    }

    void storeIsNeverInsideADesign()
    {
        const Store store(HistoryFixtures::storeFolder());
        const QStringList before = TestFiles::snapshot(m_design);
        QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        QCOMPARE(TestFiles::snapshot(m_design), before);
        const QString repository = store.repositoryOf(m_design);
        QVERIFY(QFileInfo(repository).isDir());
        QVERIFY(!repository.startsWith(m_designs));

        // A copy (a duplicate, a saved copy) carries no history; a duplicate
        // starts its own and knows where it came from.
        const QString copy = m_designs + "/Blue copy.svxDesign";
        QVERIFY(TreeCopy::copyItem(m_design, copy).ok);
        QCOMPARE(TestFiles::snapshot(copy), before);
        QVERIFY(store.versions(copy).isEmpty());
        QVERIFY(store.recordCopy(m_design, copy, QStringLiteral("Duplicate")).recorded);
        QCOMPARE(TestFiles::snapshot(copy), before);
        QCOMPARE(store.origin(copy), m_design);
        QCOMPARE(store.versions(copy).size(), 1);
        QVERIFY(store.repositoryOf(copy) != repository);
        QVERIFY(store.origin(m_design).isEmpty());
    }

    void sizeLimitDropsTheOldestFirst()
    {
        Store store(HistoryFixtures::storeFolder());
        const qint64 picture = 256 << 10;
        store.setSizeLimit(picture * 3 + (64 << 10));
        const QString path = m_design + "/images/photo.png";
        for (quint32 round = 0; round < 6; ++round) {
            QVERIFY(TestFiles::write(path, HistoryFixtures::noise(picture, round)));
            QVERIFY(store.record(m_design, QStringLiteral("Replace %1").arg(round)).recorded);
        }
        QVERIFY(store.size() <= picture * 3 + (64 << 10));
        const QList<Store::Version> versions = store.versions(m_design);
        QVERIFY(versions.size() >= 2);
        QVERIFY(versions.size() < 6);
        // The newest versions stay, in order, each whole.
        for (int at = 0; at < versions.size(); ++at) {
            QCOMPARE(versions[at].who, QStringLiteral("Replace %1").arg(5 - at));
            QCOMPARE(store.content(m_design, versions[at].id, "images/photo.png")->bytes,
                HistoryFixtures::noise(picture, quint32(5 - at)));
        }
        // And recording goes on after a drop.
        QVERIFY(TestFiles::write(path, "small"));
        QVERIFY(store.record(m_design, QStringLiteral("Replace 6")).recorded);
        QCOMPARE(store.versions(m_design).first().who, QStringLiteral("Replace 6"));
    }

    void specialFilesAreNeverOpened()
    {
        const Store store(HistoryFixtures::storeFolder());
        QVERIFY(::mkfifo(QFile::encodeName(m_design + "/pipe").constData(), 0600) == 0);
        // Opening the FIFO would wait for a writer for ever.
        QVERIFY(store.record(m_design, QStringLiteral("First")).recorded);
        QVERIFY(!store.files(m_design, store.versions(m_design)[0].id).contains("pipe"));
        QVERIFY(store.files(m_design, store.versions(m_design)[0].id).contains("main.css"));
    }

private:
    QString m_designs;
    QString m_design;
};

QTEST_GUILESS_MAIN(HistoryStoreTest)
#include "tst_historystore.moc"
