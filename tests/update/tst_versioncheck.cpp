#include "LoopbackServer.h"

#include "HistoryFixtures.h"
#include "ScriptedDialogs.h"
#include "history/DesignHistory.h"
#include "mainwindow/MenuBar1.h"
#include "mainwindow/Window1.h"
#include "platform/Paths.h"
#include "update/VersionCheck.h"
#include "update/VersionCheckSocket.h"
#include "update/newVersionWindow.h"
#include "update/rules/SiteAddress.h"

#include <QDesktopServices>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Notes what the window's version check had done when the window was first
// painted.
class FirstPaint : public QObject
{
public:
    explicit FirstPaint(Window1 *window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }

    bool painted = false;
    bool askedBefore = false; // the fetch was under way
    bool networkBefore = false; // the network was set up

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint && !painted) {
            painted = true;
            askedBefore = m_window->VersionCheckSocket1 && m_window->VersionCheckSocket1->isBusy();
            networkBefore = m_window->findChild<QNetworkAccessManager *>() != nullptr;
        }
        return false;
    }

private:
    Window1 *m_window;
};

const QByteArray versionPath = "/VersionInfo/Kestrelbox.txt";

// Writes the answer's head, then feeds the body in pieces for as long as the
// client reads: pieces of one byte every 100 ms (a trickle) or 64 KiB as fast
// as the client takes them (a flood), up to total bytes.
LoopbackServer::Behaviour feed(const QByteArray &head, int pieceSize, int intervalMs, qint64 total)
{
    return [=](QTcpSocket *socket) {
        socket->write(head);
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qint64>(0);
        QObject::connect(timer, &QTimer::timeout, socket, [=] {
            if (socket->state() != QAbstractSocket::ConnectedState || *sent >= total) {
                timer->stop();
                return;
            }
            if (socket->bytesToWrite() > 4 * pieceSize)
                return;
            socket->write(QByteArray(pieceSize, '9'));
            *sent += pieceSize;
        });
        timer->start(intervalMs);
    };
}

} // namespace

// The version check against a real HTTP server on loopback: what reaches the
// comparison, and what the user then sees.
class VersionCheckTest : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void openUrl(const QUrl &url) { m_opened.append(url); }

private Q_SLOTS:
    void initTestCase()
    {
        qunsetenv("http_proxy");
        qunsetenv("HTTP_PROXY");
        qunsetenv("all_proxy");
        QVERIFY(m_server.isListening());
        const QByteArray huge(10 * 1024 * 1024, 'x');
        m_server.route("/newer", LoopbackServer::answer(200, "Kestrelbox\n3.1\n"));
        m_server.route("/ten", LoopbackServer::answer(200, "Kestrelbox\r\n10.0\r\n"));
        m_server.route("/older", LoopbackServer::answer(200, "Kestrelbox\n2.9.9\n"));
        m_server.route("/equal", LoopbackServer::answer(200, "Kestrelbox\n3.0\n"));
        m_server.route("/prerelease", LoopbackServer::answer(200, "Kestrelbox\n3.1b2\n"));
        m_server.route("/junk", LoopbackServer::answer(200, "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"));
        m_server.route("/404", LoopbackServer::answer(404, "Kestrelbox\n9.0\n"));
        m_server.route("/500", LoopbackServer::answer(500, "Kestrelbox\n9.0\n"));
        m_server.route("/at-cap", LoopbackServer::answer(200, padded("Kestrelbox\n4.0\n", 4096)));
        m_server.route("/over-cap", LoopbackServer::answer(200, padded("Kestrelbox\n4.0\n", 4097)));
        m_server.route("/huge", LoopbackServer::answer(200, "Kestrelbox\n4.0\n" + huge));
        m_server.route("/flood",
            feed("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nKestrelbox\n4.0\n", 65536, 1,
                qint64(64) * 1024 * 1024));
        m_server.route("/stall", LoopbackServer::stall());
        m_server.route("/trickle",
            feed("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nKestrelbox\n4.0\n", 1, 100, 1000000));
        m_server.route("/redirect-here", LoopbackServer::redirect("/newer"));
        m_server.route(
            "/redirect-plain-http", LoopbackServer::redirect("http://kestrelbox.example" + versionPath));
        m_server.route("/redirect-file", LoopbackServer::redirect("file:///etc/hostname"));
        m_server.route("/redirect-loop", LoopbackServer::redirect("/redirect-loop"));
    }

    void fetchAndCompare_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<bool>("notice");
        QTest::newRow("newer") << QByteArray("/newer") << true << true;
        QTest::newRow("10.0 is newer than 3.0") << QByteArray("/ten") << true << true;
        QTest::newRow("older") << QByteArray("/older") << true << false;
        QTest::newRow("equal") << QByteArray("/equal") << true << false;
        QTest::newRow("pre-release") << QByteArray("/prerelease") << true << false;
        QTest::newRow("junk lines") << QByteArray("/junk") << true << false;
        QTest::newRow("404 with a version in its body") << QByteArray("/404") << false << false;
        QTest::newRow("500 with a version in its body") << QByteArray("/500") << false << false;
        QTest::newRow("body at the cap") << QByteArray("/at-cap") << true << true;
        QTest::newRow("body one byte over the cap") << QByteArray("/over-cap") << false << false;
        QTest::newRow("huge body announced") << QByteArray("/huge") << false << false;
        QTest::newRow("huge body without a length") << QByteArray("/flood") << false << false;
        QTest::newRow("stall") << QByteArray("/stall") << false << false;
        QTest::newRow("trickle past the deadline") << QByteArray("/trickle") << false << false;
        QTest::newRow("redirect on the same server") << QByteArray("/redirect-here") << true << true;
        QTest::newRow("redirect to plain HTTP elsewhere")
            << QByteArray("/redirect-plain-http") << false << false;
        QTest::newRow("redirect to a file") << QByteArray("/redirect-file") << false << false;
        QTest::newRow("redirect loop") << QByteArray("/redirect-loop") << false << false;
    }

    void fetchAndCompare()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, downloaded);
        QFETCH(bool, notice);

        VersionCheckSocket socket;
        socket.setLimits({ 1000, 3000, 4096 });
        QSignalSpy completed(&socket, &VersionCheckSocket::Event_DownloadComplete);
        QSignalSpy finished(&socket, &VersionCheckSocket::finished);
        const QUrl url(m_server.origin() + QString::fromLatin1(path));
        socket.fetch(url, true);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY(!socket.isBusy());
        QCOMPARE(completed.count(), downloaded ? 1 : 0);
        if (!downloaded)
            return;
        QCOMPARE(completed.first().at(0).toUrl(), url);
        QCOMPARE(completed.first().at(1).toInt(), 200);
        const QByteArray body = completed.first().at(2).toByteArray();
        QVERIFY(body.size() <= 4096);
        QCOMPARE(VersionCheck::Event_DownloadComplete(body).has_value(), notice);
    }

    void floodIsCutShort()
    {
        const qint64 before = m_server.bytesSent();
        VersionCheckSocket socket;
        QSignalSpy finished(&socket, &VersionCheckSocket::finished);
        socket.fetch(QUrl(m_server.origin() + "/flood"), true);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        // The client stopped reading long before the server ran out of bytes.
        QTest::qWait(200);
        QVERIFY(m_server.bytesSent() - before < qint64(16) * 1024 * 1024);
    }

    void plainHttpRedirectIsNeverFetched()
    {
        // The server is also the proxy for every other address, so a request
        // that followed the redirect would reach it as a whole address.
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", quint16(QUrl(m_server.origin()).port())));
        const int before = int(m_server.requestedTargets().size());
        VersionCheckSocket socket;
        QSignalSpy completed(&socket, &VersionCheckSocket::Event_DownloadComplete);
        QSignalSpy finished(&socket, &VersionCheckSocket::finished);
        socket.fetch(QUrl(m_server.origin() + "/redirect-plain-http"), true);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        QCOMPARE(completed.count(), 0);
        const QList<QByteArray> targets = m_server.requestedTargets().mid(before);
        QVERIFY(!targets.isEmpty());
        for (const QByteArray &target : targets)
            QVERIFY2(!target.contains("kestrelbox.example"), target.constData());
    }

    // Only a fetch that goes out sets up the network.
    void networkIsSetUpByTheFirstFetchSent()
    {
        VersionCheckSocket socket;
        QSignalSpy finished(&socket, &VersionCheckSocket::finished);
        QVERIFY(!socket.findChild<QNetworkAccessManager *>());
        socket.fetch(QUrl(m_server.origin() + "/newer"), false);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(!socket.findChild<QNetworkAccessManager *>());
        socket.fetch(QUrl(m_server.origin() + "/newer"), true);
        QVERIFY(socket.findChild<QNetworkAccessManager *>());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 30000);
    }

    void plainHttpNeedsTheLoopbackPermission()
    {
        VersionCheckSocket socket;
        QSignalSpy finished(&socket, &VersionCheckSocket::finished);
        const int before = int(m_server.requestedPaths().size());
        socket.fetch(QUrl(m_server.origin() + "/newer"), false);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(m_server.requestedPaths().size(), before);
    }

    void mainWindowShowsTheNoticeOnce_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("download");
        QTest::newRow("Download Now") << QByteArray("<b>Kestrel</b><img src=x>\n3.1\n") << true;
        QTest::newRow("Download Later") << QByteArray("Kestrelbox\n4\n") << false;
    }

    void mainWindowShowsTheNoticeOnce()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, download);
        m_server.route(versionPath, LoopbackServer::answer(200, body));
        qputenv(SiteAddress::overrideVariable, m_server.origin().toUtf8());
        ScriptedDialogs dialogs;
        setDialogs(&dialogs);
        m_opened.clear();
        QDesktopServices::setUrlHandler("http", this, "openUrl");

        auto window = std::make_unique<Window1>(new MenuBar1, m_history);
        window->show();
        QVERIFY(window->VersionCheckSocket1);
        QTRY_VERIFY_WITH_TIMEOUT(window->versionNotice() && window->versionNotice()->isVisible(), 30000);
        newVersionWindow *notice = window->versionNotice();
        QCOMPARE(notice->StaticText1->textFormat(), Qt::PlainText);
        const QString name = VersionFile::parse(body).productName;
        QCOMPARE(notice->notice(),
            "There is a newer version of " + name + " available. Would you like to download it now?");
        QVERIFY(notice->isModal());
        QCOMPARE(notice->size(), QSize(476, 161));
        QVERIFY(notice->PushButton1->isDefault());
        QCOMPARE(notice->PushButton1->text(), QString("Download Now"));
        QCOMPARE(notice->PushButton2->text(), QString("Download Later"));

        QTest::mouseClick(download ? notice->PushButton1 : notice->PushButton2, Qt::LeftButton);
        QVERIFY(!notice->isVisible());
        QCOMPARE(m_opened,
            download ? QList<QUrl>({ QUrl(m_server.origin() + "/kestrelbox.zip") }) : QList<QUrl>());
        QCOMPARE(VersionCheck::theVersionString, QString::fromLatin1(body.split('\n').value(1)));

        QDesktopServices::unsetUrlHandler("http");
        qunsetenv(SiteAddress::overrideVariable);
        window->close();
        setDialogs(nullptr);
    }

    // The window is painted before the check sets up the network and asks,
    // and it still asks once.
    void mainWindowAsksOnceItIsPainted()
    {
        m_server.route(versionPath, LoopbackServer::answer(200, "Kestrelbox\n2.0\n"));
        qputenv(SiteAddress::overrideVariable, m_server.origin().toUtf8());
        ScriptedDialogs dialogs;
        setDialogs(&dialogs);
        const int before = int(m_server.requestedPaths().count(versionPath));
        auto window = std::make_unique<Window1>(new MenuBar1, m_history);
        FirstPaint firstPaint(window.get());
        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestedPaths().count(versionPath) == before + 1, 30000);
        QVERIFY(firstPaint.painted);
        QVERIFY(!firstPaint.askedBefore);
        QVERIFY(!firstPaint.networkBefore);
        QTRY_VERIFY_WITH_TIMEOUT(!window->VersionCheckSocket1->isBusy(), 30000);
        window->repaint();
        QCoreApplication::processEvents();
        QCOMPARE(m_server.requestedPaths().count(versionPath), before + 1);
        qunsetenv(SiteAddress::overrideVariable);
        window->close();
        setDialogs(nullptr);
    }

    void mainWindowQuietForAnOlderVersion()
    {
        m_server.route(versionPath, LoopbackServer::answer(200, "Kestrelbox\n2.0\n"));
        qputenv(SiteAddress::overrideVariable, m_server.origin().toUtf8());
        ScriptedDialogs dialogs;
        setDialogs(&dialogs);
        const int before = int(m_server.requestedPaths().count(versionPath));
        auto window = std::make_unique<Window1>(new MenuBar1, m_history);
        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(m_server.requestedPaths().count(versionPath) == before + 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!window->VersionCheckSocket1->isBusy(), 30000);
        QCOMPARE(VersionCheck::theVersionString, QString("2.0"));
        QVERIFY(!window->versionNotice());
        QVERIFY(dialogs.shown().isEmpty());
        qunsetenv(SiteAddress::overrideVariable);
        window->close();
        setDialogs(nullptr);
    }

private:
    static QByteArray padded(const QByteArray &text, int size)
    {
        return text + QByteArray(size - text.size(), ' ');
    }

    LoopbackServer m_server;
    QList<QUrl> m_opened;
    // What the window records into; it outlives the windows the cases open.
    DesignHistory m_history { HistoryFixtures::storeFolder() };
};

QTEST_MAIN(VersionCheckTest)
#include "tst_versioncheck.moc"
