#include "pageview/PreviewServer.h"
#include "pageview/rules/PreviewRequest.h"

#include "HostileDesign.h"
#include "PageFixtures.h"
#include "SpecialFiles.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using PageFixtures::httpGet;
using PageFixtures::HttpReply;
using PageFixtures::rawRequest;

namespace {

// The open-files limit of the flooded server, and a third of the flood.
constexpr rlim_t floodLimit = 160;

} // namespace

// The browser preview's server, spoken to by a raw HTTP client: it answers
// on the loopback address only, under its token only, with the design's own
// files (the edited text standing in for its file) and nothing past them.
class PreviewServerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    HostileDesign::Made hostile;
    QString other;
    PreviewServer server;
    QByteArray editedSheet;

    // The path of the page's file under the server's token.
    QByteArray under(const QString &relative) const { return server.address(relative).path().toUtf8(); }
    QByteArray token() const { return server.address().path().section(QLatin1Char('/'), 1, 1).toLatin1(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        hostile = HostileDesign::make(folder.path(), 9);
        QVERIFY(!hostile.design.isEmpty());
        other = folder.path() + QStringLiteral("/designs/Plain.svxDesign");
        QVERIFY(TestFiles::write(other + QStringLiteral("/main.css"), "body { color: green }\n"));
        server.setLiveText([this](const QString &path) -> std::optional<QByteArray> {
            if (editedSheet.isNull() || path != hostile.design + QStringLiteral("/main.css"))
                return std::nullopt;
            return editedSheet;
        });
    }

    // A FIFO opened by mistake would block for good: the alarm fails the test instead.
    void init()
    {
        ::alarm(60);
        editedSheet = QByteArray();
        QVERIFY(server.serve(hostile.design));
    }
    void cleanup() { ::alarm(0); }

    void listensOnLoopbackOnly()
    {
        QCOMPARE(server.listeningAddress(), QHostAddress(QHostAddress::LocalHost));
        const QUrl page = server.address();
        QCOMPARE(page.scheme(), QStringLiteral("http"));
        QCOMPARE(page.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(page.port(), int(server.port()));
        QVERIFY(page.path().endsWith(QLatin1String("/preview.html")));
        QCOMPARE(token().size(), 32);
        // Whatever other addresses this machine has, none of them answers.
        for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
            if (address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            QTcpSocket socket;
            socket.connectToHost(address, server.port());
            QVERIFY2(!socket.waitForConnected(3000), qPrintable(address.toString()));
        }
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("request"); // the path, or a whole request head
        QTest::addColumn<bool>("underToken");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("servedFile"); // the file whose bytes come back (empty: none)
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("page") << QByteArray("preview.html") << true << 200 << "preview.html"
                              << QByteArray("text/html; charset=utf-8");
        QTest::newRow("style sheet") << QByteArray("main.css") << true << 200 << "main.css"
                                     << QByteArray("text/css; charset=utf-8");
        QTest::newRow("picture") << QByteArray("images/own.png") << true << 200 << "images/own.png"
                                 << QByteArray("image/png");
        QTest::newRow("missing file")
            << QByteArray("images/none.png") << true << 404 << QString() << QByteArray("text/plain");
        QTest::newRow("no token") << QByteArray("/preview.html") << false << 404 << QString()
                                  << QByteArray("text/plain");
        QTest::newRow("wrong token") << QByteArray("/ffffffffffffffffffffffffffffffff/preview.html") << false
                                     << 404 << QString() << QByteArray("text/plain");
        QTest::newRow("dot dot") << QByteArray("../../outside.png") << true << 404 << QString()
                                 << QByteArray("text/plain");
        QTest::newRow("encoded dot dot") << QByteArray("%2e%2e/%2e%2e/outside.png") << true << 404
                                         << QString() << QByteArray("text/plain");
        QTest::newRow("absolute path stays inside") << QByteArray("/" + hostileRoot() + "/outside.png")
                                                    << true << 404 << QString() << QByteArray("text/plain");
        QTest::newRow("FIFO") << QByteArray("images/pipe.png") << true << 404 << QString()
                              << QByteArray("text/plain");
        QTest::newRow("link out") << QByteArray("images/escape.png") << true << 404 << QString()
                                  << QByteArray("text/plain");
    }

    void answers()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, underToken);
        QFETCH(int, status);
        QFETCH(QString, servedFile);
        QFETCH(QByteArray, type);
        SpecialFiles::FifoWatchdog watchdog(hostile.fifo, 20);
        const QByteArray path = underToken ? "/" + token() + "/" + request : request;
        const HttpReply reply = httpGet(server.port(), path);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.header("Content-Type"), type);
        QCOMPARE(reply.header("Content-Length"), QByteArray::number(reply.body.size()));
        if (servedFile.isEmpty()) {
            // Nothing of any file: the outside picture's bytes never come back.
            QVERIFY(reply.body.size() < 32);
            QVERIFY(!reply.body.contains("PNG"));
        } else {
            QCOMPARE(reply.body, TestFiles::read(hostile.design + QLatin1Char('/') + servedFile));
        }
        QVERIFY(!watchdog.fired());
    }

    void onlyGetAndHead_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("body");
        QTest::newRow("GET") << QByteArray("GET") << 200 << true;
        QTest::newRow("HEAD") << QByteArray("HEAD") << 200 << false;
        QTest::newRow("POST") << QByteArray("POST") << 405 << true;
        QTest::newRow("PUT") << QByteArray("PUT") << 405 << true;
        QTest::newRow("DELETE") << QByteArray("DELETE") << 405 << true;
    }

    void onlyGetAndHead()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        QFETCH(bool, body);
        const QByteArray sheet = TestFiles::read(hostile.design + QStringLiteral("/main.css"));
        const HttpReply reply = httpGet(server.port(), under(QStringLiteral("main.css")), method);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body == sheet, status == 200 && body);
        if (status == 200)
            QCOMPARE(reply.header("Content-Length"), QByteArray::number(sheet.size()));
        else
            QCOMPARE(reply.header("Allow"), QByteArray("GET, HEAD"));
        QCOMPARE(reply.body.isEmpty(), !body);
    }

    void foreignHostIsRefused()
    {
        const HttpReply reply = rawRequest(server.port(),
            "GET " + under(QStringLiteral("main.css")) + " HTTP/1.1\r\nHost: attacker.example\r\n\r\n");
        QCOMPARE(reply.status, 400);
        QVERIFY(!reply.body.contains("@import"));
    }

    // A browser that sends its request slowly holds up no other, and is
    // answered once the request is whole; a request head without end is not
    // read past its limit.
    void slowOrEndlessRequests()
    {
        QTcpSocket slow;
        slow.connectToHost(QHostAddress::LocalHost, server.port());
        QVERIFY(slow.waitForConnected(5000));
        slow.write("GET " + under(QStringLiteral("main.css")) + " HTTP/1.1\r\nHo");
        QVERIFY(slow.waitForBytesWritten(5000));
        QCOMPARE(httpGet(server.port(), under(QStringLiteral("preview.html"))).status, 200);
        QByteArray answer;
        slow.write("st: 127.0.0.1:" + QByteArray::number(server.port()) + "\r\n\r\n");
        QVERIFY(PageFixtures::waitFor([&] {
            answer += slow.readAll();
            return slow.state() == QAbstractSocket::UnconnectedState;
        }));
        answer += slow.readAll();
        QVERIFY(answer.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(answer.endsWith(TestFiles::read(hostile.design + QStringLiteral("/main.css"))));

        const QByteArray endless = "GET " + under(QStringLiteral("main.css"))
            + " HTTP/1.1\r\nX-Filler: " + QByteArray(PreviewRequest::maxHeadBytes, 'x');
        const HttpReply refused = rawRequest(server.port(), endless);
        QCOMPARE(refused.status, 400);
        QVERIFY(!refused.body.contains("@import"));
    }

    void editedTextStandsInForItsFile()
    {
        editedSheet = "body { background: rgb(10, 20, 30) }\n";
        QCOMPARE(httpGet(server.port(), under(QStringLiteral("main.css"))).body, editedSheet);
        editedSheet = "body { background: rgb(40, 50, 60) }\n";
        QCOMPARE(httpGet(server.port(), under(QStringLiteral("main.css"))).body, editedSheet);
        // Only the edited file: the page is still the file's.
        QCOMPARE(httpGet(server.port(), under(QStringLiteral("preview.html"))).body,
            TestFiles::read(hostile.design + QStringLiteral("/preview.html")));
    }

    void bigFileArrivesWhole()
    {
        QByteArray big(12 * 1024 * 1024, 'x');
        for (int i = 0; i < big.size(); i += 4093)
            big[i] = char('a' + i % 26);
        QVERIFY(TestFiles::write(hostile.design + QStringLiteral("/big.txt"), big));
        const HttpReply reply = httpGet(server.port(), under(QStringLiteral("big.txt")));
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body == big);
        QVERIFY(QFile::remove(hostile.design + QStringLiteral("/big.txt")));
    }

    void specimenForADesignWithoutPage()
    {
        QVERIFY(server.serve(other));
        QVERIFY(server.address().path().endsWith(QLatin1String("/kestrelbox-specimen.html")));
        const HttpReply page = httpGet(server.port(), server.address().path().toUtf8());
        QCOMPARE(page.status, 200);
        QVERIFY(page.body.contains("href=\"main.css\""));
        QVERIFY(page.body.contains("Plain"));
        QCOMPARE(httpGet(server.port(), under(QStringLiteral("main.css"))).body, "body { color: green }\n");
    }

    void anotherDesignTakesANewToken()
    {
        const QByteArray before = token();
        const QByteArray oldPage = under(QStringLiteral("preview.html"));
        QVERIFY(server.serve(other));
        QVERIFY(token() != before);
        QCOMPARE(httpGet(server.port(), oldPage).status, 404);
        QCOMPARE(httpGet(server.port(), "/" + token() + "/preview.html").status, 404);
        QCOMPARE(httpGet(server.port(), under(QStringLiteral("main.css"))).status, 200);
    }

    // Another program swaps a name of the design, again and again, between
    // a link to a file outside and a file inside: whatever moment a request
    // meets, the outside file's bytes are never served.
    void swappedNameNeverServesOutside()
    {
        const QString secret = folder.path() + QStringLiteral("/secret.txt");
        QVERIFY(TestFiles::write(secret, "OUTSIDE THE DESIGN\n"));
        const QString keep = other + QStringLiteral("/keep.txt");
        QVERIFY(TestFiles::write(keep, "inside the design\n"));
        const QByteArray race = QFile::encodeName(other + QStringLiteral("/race.txt"));
        QVERIFY(::link(QFile::encodeName(keep).constData(), race.constData()) == 0);
        QVERIFY(server.serve(other));
        std::atomic<bool> stop { false };
        std::atomic<int> swaps { 0 };
        std::thread swapper([&] {
            const QByteArray aside = race + ".link";
            const QByteArray inside = race + ".file";
            while (!stop) {
                ::unlink(aside.constData());
                if (::symlink(QFile::encodeName(secret).constData(), aside.constData()) == 0)
                    ::rename(aside.constData(), race.constData());
                ::unlink(inside.constData());
                if (::link(QFile::encodeName(keep).constData(), inside.constData()) == 0)
                    ::rename(inside.constData(), race.constData());
                ++swaps;
            }
        });
        int answers = 0;
        int served = 0;
        int outside = 0;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 4000) {
            const HttpReply reply = httpGet(server.port(), under(QStringLiteral("race.txt")));
            ++answers;
            served += reply.status == 200 ? 1 : 0;
            outside += reply.body.contains("OUTSIDE") ? 1 : 0;
        }
        stop = true;
        swapper.join();
        // Which state each request met is up to the machine's timing; what
        // matters is that none ever got the outside file.
        QVERIFY2(served > 0 && swaps > 0,
            qPrintable(
                QStringLiteral("%1 of %2 served, %3 swaps").arg(served).arg(answers).arg(swaps.load())));
        QCOMPARE(outside, 0);
    }

    // A flood of connections, far more than the descriptors a program
    // started with a low limit has, neither ends the program nor stops the
    // server: the connections idle longest make room, and the design's page
    // is still served.
    void floodOfConnectionsKeepsTheServerAnswering()
    {
        QProcess serving;
        serving.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--serve"), other });
        QVERIFY(serving.waitForReadyRead(30000));
        const QUrl page(QString::fromUtf8(serving.readLine().trimmed()));
        QVERIFY2(page.port() > 0, qPrintable(page.toString()));
        const quint16 port = quint16(page.port());
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        for (rlim_t count = 0; count < 3 * floodLimit; ++count) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, port);
            QVERIFY(socket->waitForConnected(5000));
            flood.push_back(std::move(socket));
        }
        // The server takes them all in, dropping the oldest.
        QTRY_VERIFY_WITH_TIMEOUT(std::count_if(flood.begin(), flood.end(),
                                     [](const std::unique_ptr<QTcpSocket> &socket) {
                                         return socket->state() == QAbstractSocket::UnconnectedState;
                                     })
                >= qsizetype(flood.size()) - PreviewServer::maxConnections,
            20000);
        const HttpReply reply = httpGet(port, page.path().toUtf8());
        QCOMPARE(reply.status, 200);
        QCOMPARE(serving.state(), QProcess::Running);
        serving.kill();
        serving.waitForFinished();
    }

    void stoppedServesNothing()
    {
        const quint16 port = server.port();
        QVERIFY(port != 0);
        server.stop();
        QVERIFY(!server.isServing());
        QVERIFY(server.address().isEmpty());
        QCOMPARE(httpGet(port, "/").status, 0);
    }

private:
    QByteArray hostileRoot() const { return folder.path().toUtf8(); }
};

// Run as "--serve <design>" (the flood's server): with the open-files limit
// lowered under the flood, serves design and says its page's address.
int serveWithFewDescriptors(int argc, char **argv)
{
    const rlimit limit { floodLimit, floodLimit };
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 2;
    QCoreApplication app(argc, argv);
    PreviewServer server;
    if (!server.serve(QFile::decodeName(argv[2])))
        return 3;
    std::printf("%s\n", server.address().toString().toUtf8().constData());
    std::fflush(stdout);
    return app.exec();
}

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--serve")
        return serveWithFewDescriptors(argc, argv);
    QCoreApplication app(argc, argv);
    PreviewServerTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_previewserver.moc"
