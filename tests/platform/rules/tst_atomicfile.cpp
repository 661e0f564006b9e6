/*
 * Tests the file writers. writeFileAtomically and copyFileAtomically are expected to replace a
 * file whole or leave it as it was, and writeNewFile to make a file only where nothing stands.
 * Each test works in its own QTemporaryDir and checks the folder's full listing afterwards, so a
 * temporary file left by a writer would show as an extra entry. Contents are read back and written
 * through plain QFile helpers.
 */
#include "platform/rules/AtomicFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// An empty array is returned if the file cannot be opened, so a missing file compares the same as
// an empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure, QVERIFY and QCOMPARE return only from this helper. The calling test is marked failed
// but keeps running.
void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What a folder holds besides the named items: a failed write leaves nothing.
QStringList entries(const QString &folder)
{
    // System also lists FIFOs, sockets and broken links, and Hidden lists dot-named temporaries,
    // so neither kind can escape the check.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Files are replaced whole or not at all.
class AtomicFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacesWholeAndSetsMode()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("main.css"));
        put(path, "old text that is longer than the new one");
        QString error;
        // The mode is octal 0640. Below it is compared with only the permission bits kept (07777),
        // so the file-type bits do not interfere.
        QVERIFY(writeFileAtomically(path, "new", &error, 0640));
        QVERIFY(error.isEmpty());
        QCOMPARE(contents(path), QByteArray("new"));
        // Empty braces zero every field before stat fills it.
        struct stat info {
        };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 07777), 0640);
        QCOMPARE(entries(folder.path()), QStringList { "main.css" });
    }

    void failureLeavesNothing()
    {
        QTemporaryDir folder;
        // A file stands where the folder should be: nothing can be made in it.
        put(folder.filePath(QStringLiteral("notAFolder")), "x");
        const QString path = folder.filePath(QStringLiteral("notAFolder/main.css"));
        QString error;
        // The file standing in the path's folder position makes the write fail, and error must
        // then say why.
        QVERIFY(!writeFileAtomically(path, "new", &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(entries(folder.path()), QStringList { "notAFolder" });
        QCOMPARE(contents(folder.filePath(QStringLiteral("notAFolder"))), QByteArray("x"));
    }

    void copyInPiecesAndAbandon()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("big.png"));
        put(path, "the old picture");
        // This is 3 MiB plus 17 bytes. Each byte is its index times 7, cut to a char, so the bytes
        // vary along the data.
        QByteArray large(3 * 1024 * 1024 + 17, '\0');
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char(i * 7);

        // Abandoned after the first piece: the old file stays, no temporary remains.
        QBuffer source(&large);
        QVERIFY(source.open(QIODevice::ReadOnly));
        // error is preset so the test can see that abandoning clears it.
        QString error = QStringLiteral("unchanged?");
        // A callback that returns false abandons the copy. It must return false with error left
        // empty, which tells abandoning apart from failing.
        QVERIFY(!copyFileAtomically(path, source, &error, -1, [](qint64) { return false; }));
        QVERIFY(error.isEmpty());
        QCOMPARE(contents(path), QByteArray("the old picture"));
        QCOMPARE(entries(folder.path()), QStringList { "big.png" });

        // Copied from where the source stands, every byte, with progress heard.
        QBuffer again(&large);
        QVERIFY(again.open(QIODevice::ReadOnly));
        // The copy starts at the source's current position, so 3145745 - 17 = 3145728 bytes are
        // expected.
        QVERIFY(again.seek(17));
        qint64 lastHeard = 0;
        QVERIFY(copyFileAtomically(path, again, &error, -1, [&](qint64 written) {
            lastHeard = written;
            return true;
        }));
        // The last progress value heard equals the total number of bytes written.
        QCOMPARE(lastHeard, large.size() - 17);
        QCOMPARE(contents(path), large.mid(17));
        QCOMPARE(entries(folder.path()), QStringList { "big.png" });
    }

    void newFileNeverReplaces_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::newRow("a file") << "file";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a dangling link") << "link";
    }

    void newFileNeverReplaces()
    {
        QFETCH(QString, existing);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("copy.css"));
        if (existing == QLatin1String("file"))
            put(path, "keep me");
        else if (existing == QLatin1String("folder"))
            QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("copy.css")));
        else
            QVERIFY(QFile::link(folder.filePath(QStringLiteral("nowhere")), path));
        QString error;
        // Anything at the name makes writeNewFile fail, even a link whose target does not exist.
        QVERIFY(!writeNewFile(path, "new", &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(entries(folder.path()), QStringList { "copy.css" });
        if (existing == QLatin1String("file"))
            QCOMPARE(contents(path), QByteArray("keep me"));
        // The dangling link is not followed, so its target is never created.
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("nowhere"))));
    }

    void newFileIsMade()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("copy.css"));
        QString error;
        QVERIFY(writeNewFile(path, "body {}", &error));
        QCOMPARE(contents(path), QByteArray("body {}"));
        QCOMPARE(entries(folder.path()), QStringList { "copy.css" });
    }
};

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "tst_atomicfile.moc"
