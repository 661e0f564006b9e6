#include "pageview/rules/PreviewRequest.h"

#include <QSet>
#include <QTest>

using PreviewRequest::Verdict;

Q_DECLARE_METATYPE(PreviewRequest::Verdict)

// The requests the browser preview answers, decided from the request head
// alone: only GET and HEAD, only for the loopback host and port, only under
// the secret token, and never a path that climbs out of the design.
class PreviewRequestTest : public QObject
{
    Q_OBJECT

    static constexpr char token[] = "0123456789abcdef0123456789abcdef";
    static constexpr quint16 port = 4321;

    static QByteArray request(const QByteArray &line, const QByteArray &host = "127.0.0.1:4321")
    {
        QByteArray head = line + "\r\n";
        if (!host.isNull())
            head += "Host: " + host + "\r\n";
        return head + "Accept: */*\r\n\r\n";
    }

private Q_SLOTS:
    void verdicts_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<Verdict>("verdict");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("headOnly");
        const QByteArray t = token;
        QTest::newRow("page") << request("GET /" + t + "/preview.html HTTP/1.1") << Verdict::Serve
                              << "preview.html" << false;
        QTest::newRow("token folder: the page")
            << request("GET /" + t + "/ HTTP/1.1") << Verdict::Serve << "preview.html" << false;
        QTest::newRow("subfolder") << request("GET /" + t + "/css/extra.css?v=2#x HTTP/1.1") << Verdict::Serve
                                   << "css/extra.css" << false;
        QTest::newRow("encoded space") << request("GET /" + t + "/images/a%20b.png HTTP/1.0")
                                       << Verdict::Serve << "images/a b.png" << false;
        QTest::newRow("HEAD") << request("HEAD /" + t + "/main.css HTTP/1.1") << Verdict::Serve << "main.css"
                              << true;
        QTest::newRow("localhost") << request("GET /" + t + "/main.css HTTP/1.1", "localhost:4321")
                                   << Verdict::Serve << "main.css" << false;
        QTest::newRow("no token") << request("GET /preview.html HTTP/1.1") << Verdict::NotFound << QString()
                                  << false;
        QTest::newRow("root") << request("GET / HTTP/1.1") << Verdict::NotFound << QString() << false;
        QTest::newRow("wrong token") << request("GET /0123456789abcdef0123456789abcdee/main.css HTTP/1.1")
                                     << Verdict::NotFound << QString() << false;
        QTest::newRow("token prefix") << request("GET /" + t.left(31) + "/main.css HTTP/1.1")
                                      << Verdict::NotFound << QString() << false;
        QTest::newRow("token encoded") << request("GET /%30" + t.mid(1) + "/main.css HTTP/1.1")
                                       << Verdict::NotFound << QString() << false;
        QTest::newRow("dot dot") << request("GET /" + t + "/../../etc/passwd HTTP/1.1") << Verdict::NotFound
                                 << QString() << false;
        QTest::newRow("encoded dot dot") << request("GET /" + t + "/%2e%2e/%2E%2E/etc/passwd HTTP/1.1")
                                         << Verdict::NotFound << QString() << false;
        QTest::newRow("encoded slash and dots") << request("GET /" + t + "/images%2f..%2f..%2fx HTTP/1.1")
                                                << Verdict::NotFound << QString() << false;
        QTest::newRow("dot") << request("GET /" + t + "/./main.css HTTP/1.1") << Verdict::NotFound
                             << QString() << false;
        QTest::newRow("backslash") << request("GET /" + t + "/..%5c..%5cx HTTP/1.1") << Verdict::NotFound
                                   << QString() << false;
        QTest::newRow("NUL") << request("GET /" + t + "/main.css%00.png HTTP/1.1") << Verdict::NotFound
                             << QString() << false;
        QTest::newRow("absolute path inside: stays inside")
            << request("GET /" + t + "//etc/passwd HTTP/1.1") << Verdict::Serve << "etc/passwd" << false;
        QTest::newRow("absolute address") << request("GET http://127.0.0.1:4321/" + t + "/main.css HTTP/1.1")
                                          << Verdict::BadRequest << QString() << false;
        QTest::newRow("POST") << request("POST /" + t + "/main.css HTTP/1.1") << Verdict::MethodNotAllowed
                              << QString() << false;
        QTest::newRow("PUT") << request("PUT /" + t + "/main.css HTTP/1.1") << Verdict::MethodNotAllowed
                             << QString() << false;
        QTest::newRow("OPTIONS *") << request("OPTIONS * HTTP/1.1") << Verdict::MethodNotAllowed << QString()
                                   << false;
        QTest::newRow("another host") << request("GET /" + t + "/main.css HTTP/1.1", "evil.example:4321")
                                      << Verdict::BadRequest << QString() << false;
        QTest::newRow("another port") << request("GET /" + t + "/main.css HTTP/1.1", "127.0.0.1:80")
                                      << Verdict::BadRequest << QString() << false;
        QTest::newRow("no host") << request("GET /" + t + "/main.css HTTP/1.1", QByteArray())
                                 << Verdict::BadRequest << QString() << false;
        QTest::newRow("not HTTP") << request("GET /" + t + "/main.css SPDY/3") << Verdict::BadRequest
                                  << QString() << false;
        QTest::newRow("garbage") << QByteArray("\x16\x03\x01\x02\r\n\r\n") << Verdict::BadRequest << QString()
                                 << false;
    }

    void verdicts()
    {
        QFETCH(QByteArray, head);
        QFETCH(Verdict, verdict);
        QFETCH(QString, path);
        QFETCH(bool, headOnly);
        const PreviewRequest::Parsed parsed
            = PreviewRequest::parse(head, token, port, QStringLiteral("preview.html"));
        QCOMPARE(parsed.verdict, verdict);
        QCOMPARE(parsed.relativePath, path);
        QCOMPARE(parsed.headOnly, headOnly);
    }

    void headLength_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("length");
        QTest::newRow("whole") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n\r\n") << 27;
        QTest::newRow("body after") << QByteArray("GET / HTTP/1.1\r\n\r\nbody") << 18;
        QTest::newRow("not yet") << QByteArray("GET / HTTP/1.1\r\nHost: a\r\n") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }

    void headLength()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, length);
        QCOMPARE(PreviewRequest::headLength(bytes), length);
    }

    void tokensAreLongAndFresh()
    {
        QSet<QByteArray> seen;
        for (int i = 0; i < 64; ++i) {
            const QByteArray made = PreviewRequest::newToken();
            QCOMPARE(made.size(), 32);
            for (char c : made)
                QVERIFY2((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'), made.constData());
            seen.insert(made);
        }
        QCOMPARE(seen.size(), 64);
    }
};

QTEST_GUILESS_MAIN(PreviewRequestTest)
#include "tst_previewrequest.moc"
