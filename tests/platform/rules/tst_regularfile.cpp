#include "platform/rules/RegularFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <QDir>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Only regular files are ever opened for reading: a FIFO, a socket, a device
// or a link to one is refused without blocking. A FIFO opened the ordinary way
// blocks for good, so every case runs under an alarm that ends the test
// program (a failure) instead of hanging the suite.
class RegularFileTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

    QString path(const char *name) const { return folder.filePath(QString::fromUtf8(name)); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QFile regular(path("plain.css"));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        regular.write("body {}\n");
        regular.close();
        QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0644), 0);
        QVERIFY(QFile::link(path("plain.css"), path("link-to-plain.css")));
        QVERIFY(QFile::link(path("pipe"), path("link-to-fifo.css")));
        QVERIFY(QFile::link("/dev/null", path("link-to-device.css")));
        QVERIFY(QFile::link(path("nowhere"), path("dangling.css")));

        const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = QFile::encodeName(path("socket"));
        QVERIFY(socketPath.size() < qsizetype(sizeof address.sun_path));
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(listener);
        QDir().mkpath(path("folder"));
    }

    void init() { ::alarm(20); }

    void cleanup() { ::alarm(0); }

    void kindsAfterLinks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("reason");
        using K = RegularFile::Kind;
        QTest::newRow("regular file") << "plain.css" << int(K::Regular) << true << "";
        QTest::newRow("link to a regular file") << "link-to-plain.css" << int(K::Regular) << true << "";
        QTest::newRow("FIFO") << "pipe" << int(K::Special) << false << "named pipe";
        QTest::newRow("link to a FIFO") << "link-to-fifo.css" << int(K::Special) << false << "named pipe";
        QTest::newRow("socket") << "socket" << int(K::Special) << false << "socket";
        QTest::newRow("link to a device") << "link-to-device.css" << int(K::Special) << false << "device";
        QTest::newRow("folder") << "folder" << int(K::Folder) << false << "folder";
        QTest::newRow("dangling link") << "dangling.css" << int(K::Missing) << false << "No such file";
    }

    void kindsAfterLinks()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(bool, opens);
        QFETCH(QString, reason);
        const QString file = folder.filePath(name);
        QCOMPARE(int(RegularFile::kindOf(file)), kind);

        QString error;
        const auto opened = RegularFile::open(file, &error);
        QCOMPARE(bool(opened), opens);
        if (opens) {
            QCOMPARE(opened->readAll(), QByteArray("body {}\n"));
        } else {
            QVERIFY2(error.contains(reason), qPrintable(error));
            QVERIFY(!RegularFile::readAll(file));
        }
    }

    // The descriptor handed over reads in blocking mode, as QFile expects.
    void openedFileBlocksNormally()
    {
        const auto opened = RegularFile::open(path("plain.css"));
        QVERIFY(opened);
        QCOMPARE(::fcntl(int(opened->handle()), F_GETFL) & O_NONBLOCK, 0);
    }

    void readAllRespectsALimit()
    {
        QString error;
        QCOMPARE(
            RegularFile::readAll(path("plain.css"), &error, 100).value_or("none"), QByteArray("body {}\n"));
        QVERIFY(!RegularFile::readAll(path("plain.css"), &error, 3));
        QVERIFY2(error.contains("too large"), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(RegularFileTest)
#include "tst_regularfile.moc"
