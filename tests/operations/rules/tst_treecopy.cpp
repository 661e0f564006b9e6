#include "operations/rules/TreeCopy.h"

#include "operations/rules/PartialCopies.h"

#include "TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// One line per entry of a tree, in name order: relative path, kind, mode,
// modification time and content (or link target). Two trees copied faithfully
// give the same lines.
QStringList describe(const QString &root)
{
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {
        };
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
            lines << path + " unreadable";
            continue;
        }
        QString kind;
        QString content;
        if (S_ISLNK(info.st_mode)) {
            kind = "link";
            char target[4096];
            const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
            content = QString::fromLocal8Bit(target, int(qMax<ssize_t>(length, 0)));
        } else if (S_ISDIR(info.st_mode)) {
            kind = "folder";
        } else if (S_ISFIFO(info.st_mode)) {
            kind = "fifo";
        } else if (S_ISREG(info.st_mode)) {
            kind = "file";
            content = QString::fromLatin1(
                QCryptographicHash::hash(TestFiles::read(path), QCryptographicHash::Sha1).toHex());
        } else {
            kind = "other";
        }
        const QString time = S_ISLNK(info.st_mode) ? QString() : QString::number(qint64(info.st_mtime));
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(path.mid(root.size()), kind, QString::number(info.st_mode & 07777, 8), time,
                         content);
    }
    lines.sort();
    return lines;
}

// The entries of folder named as partial copies of this process.
QStringList partialCopies(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
        if (PartialCopies::owner(name) == QCoreApplication::applicationPid())
            found << QDir(folder).filePath(name);
    return found;
}

// A chain of folders "d/d/d/..." depth levels deep inside root, made one
// level at a time through descriptors: the deepest path is far longer than
// any path the system accepts in one piece.
bool makeChain(const QString &root, int depth)
{
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; fd >= 0 && level < depth; ++level) {
        const int inner
            = ::mkdirat(fd, "d", 0700) == 0 ? ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = inner;
    }
    if (fd < 0)
        return false;
    const int file = ::openat(fd, "bottom.css", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ::close(fd);
    if (file < 0)
        return false;
    ::close(file);
    return true;
}

void setTime(const QString &path, qint64 seconds)
{
    const struct timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

class TreeCopyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_root.reset(new QTemporaryDir);
        QVERIFY(m_root->isValid());
        m_source = m_root->filePath("Blue.svxDesign");
        m_outside = m_root->filePath("outside");
        QVERIFY(TestFiles::write(m_outside + "/secret.txt", "not in the design\n"));
        QVERIFY(TestFiles::write(m_source + "/Info.plist", "<plist>Blue</plist>\n"));
        QVERIFY(TestFiles::write(m_source + "/.hidden", "hidden\n"));
        QVERIFY(TestFiles::write(m_source + "/images/.thumbs/a.png", QByteArray(3000, 'a')));
        QVERIFY(TestFiles::write(m_source + "/images/deep/er/b.css", "b {}\n"));
        QVERIFY(TestFiles::write(m_source + "/big.bin", QByteArray(9 * 1024 * 1024 + 7, 'z')));
        QVERIFY(QFile::setPermissions(m_source + "/.hidden", QFile::ReadOwner));
        QVERIFY(QDir().mkpath(m_source + "/empty"));
        setTime(m_source + "/images/deep", 1000000000);
        setTime(m_source + "/big.bin", 1200000000);
    }

    void copiesTreeExactly()
    {
        ::chmod(QFile::encodeName(m_source + "/images/deep/er").constData(), 0555);
        const QString destination = m_root->filePath("Blue copy.svxDesign");
        QList<TreeCopy::Progress> reports;
        const TreeCopy::Result result
            = TreeCopy::copyItem(m_source, destination, [&](const TreeCopy::Progress &p) {
                  reports.append(p);
                  return true;
              });
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(describe(destination), describe(m_source));
        QVERIFY(!reports.isEmpty());
        QCOMPARE(reports.first().done.files, 0);
        QCOMPARE(reports.last().total.files, 5);
        QCOMPARE(reports.last().done.files, reports.last().total.files);
        QCOMPARE(reports.last().done.bytes, reports.last().total.bytes);
        QCOMPARE(reports.last().total.bytes, qint64(9 * 1024 * 1024 + 7 + 3000 + 5 + 7 + 20));
        QVERIFY2(reports.size() > 3, "a big file reports progress while it is copied");
    }

    void linksAndSpecialFiles()
    {
        // Links out of the design, a loop, a link to the design itself and a
        // dangling one: all copied as links, nothing read through them.
        QVERIFY(QFile::link(m_outside, m_source + "/home"));
        QVERIFY(QFile::link("loop", m_source + "/loop"));
        QVERIFY(QFile::link("..", m_source + "/images/up"));
        QVERIFY(QFile::link("/nonexistent/target", m_source + "/dangling"));
        QVERIFY(::mkfifo(QFile::encodeName(m_source + "/pipe").constData(), 0640) == 0);
        const QString socketPath = m_source + "/socket";
        const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray encoded = QFile::encodeName(socketPath);
        if (size_t(encoded.size()) < sizeof address.sun_path) {
            qstrcpy(address.sun_path, encoded.constData());
            QVERIFY(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        }

        const QString destination = m_root->filePath("copy");
        const TreeCopy::Result result = TreeCopy::copyItem(m_source, destination);
        ::close(sock);
        QVERIFY2(result.ok, qPrintable(result.error));
        QStringList expected = describe(m_source);
        expected.removeIf([](const QString &line) { return line.startsWith("/socket "); });
        QCOMPARE(describe(destination), expected);
        QCOMPARE(result.skipped, QStringList { "Blue.svxDesign/socket" });
        QVERIFY(!QFileInfo::exists(destination + "/home/secret.txt")
            || QFileInfo(destination + "/home").isSymLink());
        QVERIFY(QFileInfo(destination + "/images/up").isSymLink());
        QCOMPARE(describe(m_outside).size(), 1);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("message");
        QTest::newRow("into itself") << "Blue.svxDesign/images/copy"
                                     << "into itself";
        QTest::newRow("onto itself") << "Blue.svxDesign"
                                     << "already exists";
        QTest::newRow("existing folder") << "outside"
                                         << "already exists";
        QTest::newRow("existing file") << "outside/secret.txt"
                                       << "already exists";
        QTest::newRow("missing folder") << "nowhere/copy"
                                        << "does not exist";
    }

    void refusals()
    {
        QFETCH(QString, destination);
        QFETCH(QString, message);
        const QStringList before = describe(m_root->path());
        const TreeCopy::Result result = TreeCopy::copyItem(m_source, m_root->filePath(destination));
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(message), qPrintable(result.error));
        QCOMPARE(describe(m_root->path()), before);
    }

    void cancelLeavesNothing_data()
    {
        QTest::addColumn<int>("cancelAt");
        QTest::newRow("before it starts") << 0;
        QTest::newRow("after one file") << 2;
        QTest::newRow("inside the big file") << 4;
    }

    void cancelLeavesNothing()
    {
        QFETCH(int, cancelAt);
        ::chmod(QFile::encodeName(m_source + "/images/deep/er").constData(), 0555);
        const QStringList before = describe(m_root->path());
        int calls = 0;
        const QString destination = m_root->filePath("copy");
        const TreeCopy::Result result = TreeCopy::copyItem(
            m_source, destination, [&](const TreeCopy::Progress &) { return calls++ < cancelAt; });
        QVERIFY(!result.ok);
        QVERIFY(result.cancelled);
        QVERIFY(result.error.isEmpty());
        QVERIFY(!QFileInfo::exists(destination));
        QCOMPARE(describe(m_root->path()), before);
    }

    // A failure half-way (here a name taken by someone else during the copy)
    // removes what was copied and nothing else.
    void failureHalfWayLeavesNothing()
    {
        const QString destination = m_root->filePath("copy");
        bool injected = false;
        const TreeCopy::Result result
            = TreeCopy::copyItem(m_source, destination, [&](const TreeCopy::Progress &p) {
                  if (!injected && p.done.files >= 1) {
                      injected = true;
                      // The copy grows under its hidden name.
                      const QString partial = partialCopies(m_root->path()).value(0);
                      for (const QString &name :
                          QDir(m_source).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
                          if (!partial.isEmpty() && !QFileInfo(partial + "/" + name).exists())
                              TestFiles::write(partial + "/" + name, "someone else's");
                  }
                  return true;
              });
        QVERIFY(injected);
        QVERIFY(!result.ok);
        QVERIFY(!result.cancelled);
        QVERIFY2(result.error.contains("could not be made"), qPrintable(result.error));
        QVERIFY(!QFileInfo::exists(destination));
        QCOMPARE(partialCopies(m_root->path()), QStringList());
    }

    // The copy grows under a hidden name of this process beside the
    // destination, is complete when it is handed over before the rename, and
    // only then takes its name.
    void copiesUnderHiddenNameThenRenames()
    {
        const QString destination = m_root->filePath("Blue copy.svxDesign");
        QStringList seenDuringCopy;
        bool destinationSeenEarly = false;
        QString handedOver;
        QStringList handedOverTree;
        const TreeCopy::Result result = TreeCopy::copyItem(
            m_source, destination,
            [&](const TreeCopy::Progress &p) {
                if (p.done.files == 2)
                    seenDuringCopy = partialCopies(m_root->path());
                destinationSeenEarly = destinationSeenEarly || QFileInfo::exists(destination);
                return true;
            },
            [&](const QString &partial) {
                handedOver = partial;
                handedOverTree = describe(partial);
                destinationSeenEarly = destinationSeenEarly || QFileInfo::exists(destination);
            });
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(!destinationSeenEarly);
        QCOMPARE(seenDuringCopy.size(), 1);
        QCOMPARE(handedOver, seenDuringCopy.first());
        QVERIFY(QFileInfo(handedOver).fileName().startsWith(".Blue copy.svxDesign.kestrelbox-partial-"));
        QCOMPARE(handedOverTree, describe(m_source));
        QCOMPARE(describe(destination), describe(m_source));
        QCOMPARE(partialCopies(m_root->path()), QStringList());
    }

    // Someone else takes the name while the copy is made: their item stays
    // as it is, and the copy is removed.
    void nameTakenMeanwhileReplacesNothing()
    {
        const QString destination = m_root->filePath("Blue copy.svxDesign");
        const TreeCopy::Result result
            = TreeCopy::copyItem(m_source, destination, [&](const TreeCopy::Progress &p) {
                  if (p.done.files == 1)
                      TestFiles::write(destination + "/theirs.txt", "someone else's");
                  return true;
              });
        QVERIFY(!result.ok);
        QVERIFY(!result.cancelled);
        QVERIFY2(result.error.contains("already exists"), qPrintable(result.error));
        QCOMPARE(QDir(destination).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { "theirs.txt" });
        QCOMPARE(partialCopies(m_root->path()), QStringList());
    }

    void depthLimit_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("copied");
        QTest::newRow("at the limit") << TreeCopy::maximumDepth << true;
        QTest::newRow("one past the limit") << TreeCopy::maximumDepth + 1 << false;
        // Far past the limit, and past the longest path the system takes in
        // one piece.
        QTest::newRow("three thousand levels") << 3000 << false;
    }

    // A tree nested too deep is refused before anything is made; nothing
    // recurses on the call stack, so even a very deep one ends in a message.
    void depthLimit()
    {
        QFETCH(int, depth);
        QFETCH(bool, copied);
        const QString deep = m_root->filePath("Deep.svxDesign");
        QVERIFY(QDir().mkpath(deep));
        QVERIFY(makeChain(deep, depth));
        const QString destination = m_root->filePath("Deep copy.svxDesign");
        const QStringList before = QDir(m_root->path()).entryList(QDir::AllEntries | QDir::Hidden);
        const TreeCopy::Result result = TreeCopy::copyItem(deep, destination);
        QCOMPARE(result.ok, copied);
        if (copied) {
            QString bottom = destination;
            for (int level = 0; level < depth; ++level)
                bottom += "/d";
            QVERIFY(QFileInfo::exists(bottom + "/bottom.css"));
            QVERIFY(TreeCopy::removeTree(destination));
        } else {
            QVERIFY2(result.error.contains("too deep"), qPrintable(result.error));
            QVERIFY2(
                result.error.contains(QString::number(TreeCopy::maximumDepth)), qPrintable(result.error));
        }
        QCOMPARE(QDir(m_root->path()).entryList(QDir::AllEntries | QDir::Hidden), before);
        // Removal climbs back through the tree too, whatever its depth.
        QVERIFY(TreeCopy::removeTree(deep));
        QVERIFY(!QFileInfo::exists(deep));
    }

    // A tree that grows past the limit while it is copied is refused when
    // the copy meets the extra level, and the copy is removed.
    void depthLimitMetDuringCopy()
    {
        const QString deep = m_root->filePath("Deep.svxDesign");
        QVERIFY(TestFiles::write(deep + "/a.css", "a {}\n"));
        QVERIFY(makeChain(deep, TreeCopy::maximumDepth));
        QString bottom = deep;
        for (int level = 0; level < TreeCopy::maximumDepth; ++level)
            bottom += "/d";
        const QString destination = m_root->filePath("Deep copy.svxDesign");
        bool grown = false;
        const TreeCopy::Result result
            = TreeCopy::copyItem(deep, destination, [&](const TreeCopy::Progress &) {
                  if (!grown)
                      grown = QDir().mkpath(bottom + "/deeper");
                  return true;
              });
        QVERIFY(grown);
        QVERIFY(!result.ok);
        QVERIFY(!result.cancelled);
        QVERIFY2(result.error.contains("too deep"), qPrintable(result.error));
        QVERIFY2(result.error.contains("Deep.svxDesign/d/d/"), qPrintable(result.error));
        QVERIFY(!QFileInfo::exists(destination));
        QCOMPARE(partialCopies(m_root->path()), QStringList());
    }

    void unreadableFileFails()
    {
        if (::geteuid() == 0)
            QSKIP("the superuser reads every file");
        QVERIFY(QFile::setPermissions(m_source + "/images/deep/er/b.css", {}));
        const QString destination = m_root->filePath("copy");
        const TreeCopy::Result result = TreeCopy::copyItem(m_source, destination);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains("b.css"), qPrintable(result.error));
        QVERIFY(!QFileInfo::exists(destination));
    }

    void copiesIntoFolderUnderOwnName()
    {
        const TreeCopy::Result result = TreeCopy::copyFileOrFolder(m_source + "/Info.plist", m_outside);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(TestFiles::read(m_outside + "/Info.plist"), QByteArray("<plist>Blue</plist>\n"));
        const TreeCopy::Result again = TreeCopy::copyFileOrFolder(m_source + "/.hidden", m_outside);
        QVERIFY(again.ok);
        QVERIFY(!TreeCopy::copyFileOrFolder(m_source + "/Info.plist", m_outside).ok);
    }

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_source;
    QString m_outside;
};

QTEST_GUILESS_MAIN(TreeCopyTest)
#include "tst_treecopy.moc"
