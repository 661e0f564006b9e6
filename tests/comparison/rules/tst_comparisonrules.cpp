/*
 * Tests DesignDifferences::list and defaultOther and BlockCopy::copyBlock against fixtures on disk
 * under one temporary folder. init recreates empty Mine and Theirs designs before each test. Data
 * rows describe files in a short text form that make turns into files, folders and links, and
 * written turns the differences found back into that form, so each row compares as a list of
 * strings. Each FIFO that must not be read gets a FifoWatchdog, so a read ends at the deadline and
 * shows as fired() instead of hanging.
 */
#include "SpecialFiles.h"
#include "TestFiles.h"
#include "comparison/rules/BlockCopy.h"
#include "comparison/rules/DesignDifferences.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using DesignDifferences::Difference;
using DesignDifferences::Kind;

// The files two designs differ in: added, removed and changed files, links
// compared as links, an Info.plist that differs only by the design's name
// marked as expected, and nothing outside the designs or inside a FIFO read.
// One changed block copied across keeps the rest of the file's bytes.
class ComparisonRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row. removeRecursively also succeeds on a
    // missing folder, so the first run passes.
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_mine = m_folder.filePath(QStringLiteral("Mine.svxDesign"));
        m_theirs = m_folder.filePath(QStringLiteral("Theirs.svxDesign"));
        QVERIFY(QDir(m_mine).removeRecursively() && QDir(m_theirs).removeRecursively());
        QVERIFY(QDir().mkpath(m_mine) && QDir().mkpath(m_theirs));
    }

    void differences_data()
    {
        // Each file is "path=bytes", or "path->target" for a link. Each
        // difference is "+path" (only mine), "-path" (only theirs), "~path"
        // (changed) or "~path!" (changed, as expected).
        QTest::addColumn<QStringList>("mine");
        QTest::addColumn<QStringList>("theirs");
        // Differences are compared in order, and each row lists them by path, not by kind.
        QTest::addColumn<QStringList>("differences");
        QTest::newRow("the same files") << QStringList { "a.css=x", "images/b.png=y" }
                                        << QStringList { "a.css=x", "images/b.png=y" } << QStringList {};
        QTest::newRow("added, removed, changed, by path")
            << QStringList { "a.css=x", "new/c.html=n", "z.txt=1" }
            << QStringList { "a.css=x", "gone.txt=g", "z.txt=2" }
            << QStringList { "-gone.txt", "+new/c.html", "~z.txt" };
        // Equal sizes must not hide a change of bytes.
        QTest::newRow("same size, other bytes")
            << QStringList { "a=abc" } << QStringList { "a=abd" } << QStringList { "~a" };
        // CRLF against LF is expected to count as a change.
        QTest::newRow("line ends count")
            << QStringList { "a=one\r\ntwo" } << QStringList { "a=one\ntwo" } << QStringList { "~a" };
        // Targets are compared, not what they point at (x, y and z do not exist). A link in mine
        // against a file in theirs is a change.
        QTest::newRow("links by their targets")
            << QStringList { "same->x", "other->y", "kind->x" }
            << QStringList { "same->x", "other->z", "kind=x" } << QStringList { "~kind", "~other" };
        QTest::newRow("an empty folder is no difference")
            << QStringList { "a=1", "empty/" } << QStringList { "a=1" } << QStringList {};
        // Only the name inside differs, so the change is flagged as expected.
        QTest::newRow("Info.plist renamed by base name")
            << QStringList { "Info.plist=<dict><string>Mine</string></dict>" }
            << QStringList { "Info.plist=<dict><string>Theirs</string></dict>" }
            << QStringList { "~Info.plist!" };
        // The name may also be the design folder's full name, with its suffix.
        QTest::newRow("Info.plist renamed by folder name")
            << QStringList { "Info.plist=<dict><string>Mine.svxDesign</string></dict>" }
            << QStringList { "Info.plist=<dict><string>Theirs</string></dict>" }
            << QStringList { "~Info.plist!" };
        QTest::newRow("Info.plist with more than the name changed")
            << QStringList { "Info.plist=<dict><string>Mine</string><key>k</key></dict>" }
            << QStringList { "Info.plist=<dict><string>Theirs</string></dict>" }
            << QStringList { "~Info.plist" };
        // Only the design's top-level Info.plist gets the name rule.
        QTest::newRow("an Info.plist deeper in is only a file")
            << QStringList { "sub/Info.plist=<string>Mine</string>" }
            << QStringList { "sub/Info.plist=<string>Theirs</string>" } << QStringList { "~sub/Info.plist" };
    }

    void differences()
    {
        QFETCH(QStringList, mine);
        QFETCH(QStringList, theirs);
        QFETCH(QStringList, differences);
        QVERIFY(make(m_mine, mine));
        QVERIFY(make(m_theirs, theirs));
        QCOMPARE(written(DesignDifferences::list(m_mine, m_theirs)), differences);
    }

    void specialFilesAreNeverOpened()
    {
        // The designs hold pipes in both, a FIFO against a text file under one name, and a socket
        // only in mine. The expected list has a change for the mismatched kinds and an addition
        // for the socket, and nothing for the pipes.
        QVERIFY(SpecialFiles::makeFifo(m_mine + QStringLiteral("/pipe")));
        QVERIFY(SpecialFiles::makeFifo(m_theirs + QStringLiteral("/pipe")));
        QVERIFY(SpecialFiles::makeFifo(m_mine + QStringLiteral("/kind")));
        QVERIFY(TestFiles::write(m_theirs + QStringLiteral("/kind"), "text"));
        QVERIFY(SpecialFiles::makeSocket(m_mine + QStringLiteral("/socket")));
        // Each watchdog opens its FIFO for writing only after 20 seconds; if the listing had
        // opened one, fired() would then be true. They are destroyed, and their threads joined,
        // when the function returns.
        const SpecialFiles::FifoWatchdog mineWatch(m_mine + QStringLiteral("/pipe"), 20);
        const SpecialFiles::FifoWatchdog theirWatch(m_theirs + QStringLiteral("/pipe"), 20);
        const SpecialFiles::FifoWatchdog kindWatch(m_mine + QStringLiteral("/kind"), 20);
        QCOMPARE(written(DesignDifferences::list(m_mine, m_theirs)), (QStringList { "~kind", "+socket" }));
        QVERIFY(!mineWatch.fired() && !theirWatch.fired() && !kindWatch.fired());
    }

    void linksOutAreNeverFollowed()
    {
        // Outside both designs: a folder of files and a FIFO that would hold
        // up a reader.
        const QString outside = m_folder.filePath(QStringLiteral("outside"));
        QVERIFY(TestFiles::write(outside + QStringLiteral("/secret.txt"), "secret"));
        QVERIFY(SpecialFiles::makeFifo(outside + QStringLiteral("/pipe")));
        const SpecialFiles::FifoWatchdog watch(outside + QStringLiteral("/pipe"), 20);
        // Both pipes are links with the same target, so they do not differ, and the FIFO behind
        // them must never be opened.
        for (const QString &design : { m_mine, m_theirs })
            QVERIFY(QFile::link(outside + QStringLiteral("/pipe"), design + QStringLiteral("/pipe")));
        // Followed, the link would bring in the folder's files.
        QVERIFY(QFile::link(outside, m_mine + QStringLiteral("/folder")));
        // A link in mine against a file with the same bytes in theirs still differs, because the
        // link is compared as a link.
        QVERIFY(QFile::link(outside + QStringLiteral("/secret.txt"), m_mine + QStringLiteral("/file")));
        QVERIFY(TestFiles::write(m_theirs + QStringLiteral("/file"), "secret"));
        QCOMPARE(written(DesignDifferences::list(m_mine, m_theirs)), (QStringList { "~file", "+folder" }));
        QVERIFY(!watch.fired());
    }

    void stopsWhenAsked()
    {
        QVERIFY(make(m_mine, { "a=1", "b=1", "c=1" }));
        int asked = 0;
        // The callback answers true on its first call and false from then on. With theirs empty,
        // the test expects only "+a" to be found by then.
        const QList<Difference> found
            = DesignDifferences::list(m_mine, m_theirs, [&asked] { return ++asked < 2; });
        QCOMPARE(written(found), (QStringList { "+a" }));
    }

    void defaultOther()
    {
        // defaultOther takes the design, its recorded origin and the folder of installed designs.
        const QString installed = m_folder.filePath(QStringLiteral("installed"));
        const QString copy = m_folder.filePath(QStringLiteral("Mine copy.svxDesign"));
        QVERIFY(QDir().mkpath(installed + QStringLiteral("/Mine.svxDesign")));
        QVERIFY(QDir().mkpath(copy));
        const QString installedMine = installed + QStringLiteral("/Mine.svxDesign");
        // The recorded origin first; then the installed design of that name.
        QCOMPARE(DesignDifferences::defaultOther(copy, m_mine, installed), m_mine);
        // With no origin, or one that no longer exists ("gone"), the installed design of the same
        // folder name is chosen.
        QCOMPARE(DesignDifferences::defaultOther(m_mine, QString(), installed), installedMine);
        QCOMPARE(
            DesignDifferences::defaultOther(m_mine, m_folder.filePath(QStringLiteral("gone")), installed),
            installedMine);
        // A copy under another name has no installed match, and without an installed folder
        // nothing is offered.
        QCOMPARE(DesignDifferences::defaultOther(copy, QString(), installed), QString());
        QCOMPARE(DesignDifferences::defaultOther(m_mine, QString(), QString()), QString());
        // An installed design is never compared with itself.
        QCOMPARE(DesignDifferences::defaultOther(installedMine, QString(), installed), QString());
    }

    void copyBlock_data()
    {
        // The block is the index-th of those theirs and mine differ in.
        QTest::addColumn<QByteArray>("theirs");
        QTest::addColumn<QByteArray>("mine");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("copied");
        // Each row expects the block's lines from theirs to replace those in mine, with the rest
        // of mine kept.
        QTest::newRow("a changed line")
            << QByteArray("a\nb\nc\n") << QByteArray("a\nB\nc\n") << 0 << QByteArray("a\nb\nc\n");
        // Index 1 is the second differing block, 5 against Y; the first, 2 against X, stays as
        // mine.
        QTest::newRow("only the block chosen")
            << QByteArray("1\n2\n3\n4\n5\n") << QByteArray("1\nX\n3\n4\nY\n") << 1
            << QByteArray("1\nX\n3\n4\n5\n");
        // Copied lines take mine's CRLF endings.
        QTest::newRow("the file's own line ends")
            << QByteArray("a\nb\nc\n") << QByteArray("a\r\nB\r\nc\r\n") << 0 << QByteArray("a\r\nb\r\nc\r\n");
        QTest::newRow("removed lines come back")
            << QByteArray("a\nb\nc\n") << QByteArray("a\nc\n") << 0 << QByteArray("a\nb\nc\n");
        QTest::newRow("added lines go")
            << QByteArray("a\nc") << QByteArray("a\nb\nc") << 0 << QByteArray("a\nc");
        // Mine's missing final line end stays missing.
        QTest::newRow("a last line without its end")
            << QByteArray("a\nb\n") << QByteArray("a\nB") << 0 << QByteArray("a\nb");
        // A Latin-1 byte outside the block comes through unchanged.
        QTest::newRow("bytes outside the block kept")
            << QByteArray("caf\xe9\nb\n") << QByteArray("caf\xe9\nB\n") << 0 << QByteArray("caf\xe9\nb\n");
        QTest::newRow("UTF-8 byte-order mark kept") << QByteArray("a\nb\n")
                                                    << QByteArray("\xef\xbb\xbf"
                                                                  "a\nB\n")
                                                    << 0
                                                    << QByteArray("\xef\xbb\xbf"
                                                                  "a\nb\n");
        // Mine in UTF-16 with a byte-order mark keeps that encoding and its CRLF ends.
        QTest::newRow("UTF-16 stays UTF-16") << QByteArray("a\nb\n") << utf16(QStringLiteral("a\r\nB\r\n"))
                                             << 0 << utf16(QStringLiteral("a\r\nb\r\n"));
        // Theirs is in UTF-16 and mine in UTF-8, so the copied é is written in UTF-8.
        QTest::newRow("from UTF-16 into UTF-8") << utf16(QStringLiteral("a\n\u00e9\n"))
                                                << QByteArray("a\nB\n") << 0 << QByteArray("a\n\xc3\xa9\n");
    }

    void copyBlock()
    {
        QFETCH(QByteArray, theirs);
        QFETCH(QByteArray, mine);
        QFETCH(int, index);
        QFETCH(QByteArray, copied);
        const std::vector<LineDiff::Block> blocks
            = LineDiff::compare(BlockCopy::lines(theirs), BlockCopy::lines(mine));
        // The index is checked first, so blocks[index] stays in range.
        QVERIFY(index < int(blocks.size()));
        QCOMPARE(BlockCopy::copyBlock(theirs, mine, blocks[size_t(index)]), copied);
    }

private:
    static QByteArray utf16(const QString &text)
    {
        // Little-endian UTF-16 with a byte-order mark, for the rows that need a file in UTF-16.
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        return encoder.encode(text);
    }

    static bool make(const QString &design, const QStringList &files)
    {
        // A trailing slash makes a folder, and "->" after at least one character makes a link
        // whose target is stored as written. Anything else splits at its first '=' into name and
        // bytes. "->" is looked for before '=', and the loop stops at the first failure.
        for (const QString &file : files) {
            if (file.endsWith(QLatin1Char('/'))) {
                if (!QDir().mkpath(design + QLatin1Char('/') + file))
                    return false;
            } else if (const qsizetype arrow = file.indexOf(QStringLiteral("->")); arrow > 0) {
                if (!QFile::link(file.mid(arrow + 2), design + QLatin1Char('/') + file.left(arrow)))
                    return false;
            } else {
                const qsizetype equals = file.indexOf(QLatin1Char('='));
                if (!TestFiles::write(
                        design + QLatin1Char('/') + file.left(equals), file.mid(equals + 1).toUtf8()))
                    return false;
            }
        }
        return true;
    }

    static QStringList written(const QList<Difference> &differences)
    {
        QStringList texts;
        for (const Difference &difference : differences) {
            // Added prints '+', Removed '-', and any other kind '~'. Paths are file system bytes
            // decoded for comparison, and '!' marks an expected change.
            const char sign = difference.kind == Kind::Added ? '+'
                : difference.kind == Kind::Removed           ? '-'
                                                             : '~';
            texts << QLatin1Char(sign) + QFile::decodeName(difference.path)
                    + (difference.expected ? QStringLiteral("!") : QString());
        }
        return texts;
    }

    QTemporaryDir m_folder;
    QString m_mine;
    QString m_theirs;
};

// Runs the tests with a QCoreApplication, since none of them needs a GUI.
QTEST_GUILESS_MAIN(ComparisonRulesTest)
#include "tst_comparisonrules.moc"
