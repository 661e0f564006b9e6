#include "pageview/PageEngineLoader.h"
#include "pageview/PageSurface.h"
#include "pageview/rules/CssRuleAt.h"

#include "HostileDesign.h"
#include "PageFixtures.h"
#include "SpecialFiles.h"
#include "TestFiles.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <QWidget>

#include <memory>

using PageFixtures::evaluate;
using PageFixtures::waitFor;

// The page engine's module as the window uses it: a design's page in Qt
// WebEngine that reaches nothing but the design's files, takes the edited
// style sheet without reloading, outlines what a rule matches and lays the
// page out at a chosen width.
class PageEngineTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<QWidget> host;
    PageSurface *surface = nullptr;
    int loads = 0;
    bool lastLoadOk = false;
    int restyles = 0;
    QString status;
    QStringList refused;
    QString shown;

    // Shows design and waits for its page.
    bool show(const QString &design)
    {
        const int before = loads;
        surface->setDesign(design);
        shown = design;
        return waitFor([&] { return loads > before; }) && lastLoadOk;
    }

    QString value(const QString &script) { return evaluate(surface, script).toString(); }

    // The dialogs on the screen (none of the test's own are ever shown).
    static QStringList openDialogs()
    {
        QStringList open;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && qobject_cast<QDialog *>(widget))
                open << widget->windowTitle();
        }
        return open;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        QString why;
        PageEngine *engine = PageEngineLoader::engine(&why);
        QVERIFY2(engine, qPrintable(why));
        host = std::make_unique<QWidget>();
        host->resize(800, 600);
        surface = engine->createSurface(host.get());
        surface->widget()->setGeometry(0, 0, 800, 600);
        PageSurface::Listener listener;
        listener.loaded = [this](bool ok) {
            ++loads;
            lastLoadOk = ok;
        };
        listener.restyled = [this] {
            ++restyles;
        };
        listener.status = [this](const QString &text) {
            status = text;
        };
        listener.refused = [this](const QString &url) {
            refused << url;
        };
        surface->setListener(listener);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
    }

    void cleanupTestCase()
    {
        surface->setDesign(QString());
        host.reset();
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<int>("width");
        QTest::newRow("own picture") << "own" << 5;
        QTest::newRow("loopback server") << "remote" << 0;
        QTest::newRow("file address") << "hostname" << 0;
        QTest::newRow("climb out of the design") << "outside" << 0;
        QTest::newRow("link leading out") << "escape" << 0;
        QTest::newRow("FIFO") << "pipe" << 0;
    }

    // A downloaded design names a server on the loopback address, a file:
    // address, files above itself and a FIFO: the page gets none of them,
    // the server sees no request, and the page never hangs on the FIFO.
    void refusals()
    {
        QFETCH(QString, element);
        QFETCH(int, width);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            ++connections;
            while (QTcpSocket *socket = server.nextPendingConnection())
                socket->close();
        });
        QTemporaryDir root;
        const HostileDesign::Made design = HostileDesign::make(root.path(), server.serverPort());
        QVERIFY(!design.design.isEmpty());
        const SpecialFiles::FifoWatchdog watchdog(design.fifo, 30);
        refused.clear();
        QVERIFY(show(design.design));
        QCOMPARE(value(QStringLiteral("String(document.getElementById('%1').naturalWidth)").arg(element)),
            QString::number(width));
        // Style sheets above the design, by "../" or by file:, colour nothing.
        QVERIFY(value(QStringLiteral("getComputedStyle(document.body).outlineColor")) != "rgb(1, 2, 3)");
        // Navigation away is refused: the page stays.
        const QString page = value(QStringLiteral("location.href"));
        QVERIFY(page.endsWith(QLatin1String("/preview.html")));
        evaluate(surface, QStringLiteral("document.getElementById('away').click(), 1"));
        evaluate(surface,
            QStringLiteral("location.href = 'http://127.0.0.1:%1/navigated', 1").arg(server.serverPort()));
        evaluate(surface, QStringLiteral("fetch('file:///etc/hostname').then(() => 1, () => 0), 1"));
        // Given the engine every chance to make a request it should not.
        QTest::qWait(300);
        QCOMPARE(value(QStringLiteral("location.href")), page);
        QCOMPARE(connections, 0);
        QVERIFY(!watchdog.fired());
        const QString loopback = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
        for (const char *name : { "import.css", "linked.css", "script.js", "picture.png" })
            QVERIFY2(refused.contains(loopback + QLatin1String(name)), name);
    }

    // The edited style sheet restyles the page in place: the page keeps its
    // script state, and the file on disk stays as it was.
    void liveStyle()
    {
        const QString design
            = PageFixtures::copySample(QStringLiteral("user-designs/Corner Shop.svxDesign"), folder.path());
        QVERIFY(!design.isEmpty());
        QVERIFY(show(design));
        const QString sheet = design + QStringLiteral("/main.css");
        const QByteArray onDisk = TestFiles::read(sheet);
        const QString before = value(QStringLiteral("getComputedStyle(document.body).backgroundColor"));
        QVERIFY(before != "rgb(10, 20, 30)");
        evaluate(surface, QStringLiteral("window.kestrelboxTestMark = 'kept', 1"));
        const int loadsBefore = loads;
        const int restylesBefore = restyles;
        surface->setLiveText(
            sheet, QString::fromUtf8(onDisk) + QStringLiteral("\nbody { background: rgb(10, 20, 30); }\n"));
        QVERIFY(waitFor([&] { return restyles > restylesBefore; }));
        QCOMPARE(value(QStringLiteral("getComputedStyle(document.body).backgroundColor")), "rgb(10, 20, 30)");
        QCOMPARE(value(QStringLiteral("window.kestrelboxTestMark")), "kept");
        QCOMPARE(loads, loadsBefore);
        QCOMPARE(TestFiles::read(sheet), onDisk);
        // Dropping the text shows the file again.
        surface->setLiveText(QString(), QString());
        QVERIFY(waitFor([&] {
            return value(QStringLiteral("getComputedStyle(document.body).backgroundColor")) == before;
        }));
    }

    // Whatever the edited sheet holds reaches the page as typed: quotes,
    // backslashes, text that looks like markup or placeholders, any letter.
    void liveTextArrivesVerbatim_data()
    {
        QTest::addColumn<QString>("css");
        QTest::newRow("placeholders") << QStringLiteral("/* %1 %2 %3 %99 */ p { width: 50%1em; }");
        QTest::newRow("quotes and backslashes")
            << QStringLiteral("p::before { content: \"\\\"a\\\\\" '\\'' }");
        QTest::newRow("markup") << QStringLiteral("/* </style></script><script>alert(1)</script> */");
        QTest::newRow("line ends and controls")
            << QStringLiteral("p {\r\n\tcolor: red;\u2028\u2029\u0001\u001f }");
        QTest::newRow("letters") << QStringLiteral("p::after { content: \"é – 漢字 😀\" }");
    }

    void liveTextArrivesVerbatim()
    {
        QFETCH(QString, css);
        const QString root = folder.path() + QStringLiteral("/verbatim");
        QString design = root + QStringLiteral("/Corner Shop.svxDesign");
        if (!QFileInfo::exists(design))
            design = PageFixtures::copySample(QStringLiteral("user-designs/Corner Shop.svxDesign"), root);
        QVERIFY(!design.isEmpty());
        if (shown != design)
            QVERIFY(show(design));
        const int restylesBefore = restyles;
        surface->setLiveText(design + QStringLiteral("/main.css"), css);
        QVERIFY(waitFor([&] { return restyles > restylesBefore; }));
        QCOMPARE(
            value(QStringLiteral("document.querySelector('style[data-kestrelbox-live]').textContent")), css);
        surface->setLiveText(QString(), QString());
    }

    // Typing sends the page only what changed: whatever the edit, anywhere
    // in the sheet, the page ends up with the whole text as typed.
    void editsAnywhereArriveWhole()
    {
        const QString root = folder.path() + QStringLiteral("/verbatim");
        QString design = root + QStringLiteral("/Corner Shop.svxDesign");
        if (!QFileInfo::exists(design))
            design = PageFixtures::copySample(QStringLiteral("user-designs/Corner Shop.svxDesign"), root);
        QVERIFY(!design.isEmpty());
        if (shown != design)
            QVERIFY(show(design));
        const QString sheet = design + QStringLiteral("/main.css");
        const QString texts[] = {
            QStringLiteral("p { color: red; }\nh1 { color: blue; }\nbody { background: rgb(1, 2, 3); }\n"),
            // inserted in the middle
            QStringLiteral(
                "p { color: red; }\nh1 { color: blue; margin: 0; }\nbody { background: rgb(1, 2, 3); }\n"),
            // removed from the middle
            QStringLiteral("p { color: red; }\nh1 { margin: 0; }\nbody { background: rgb(1, 2, 3); }\n"),
            // replaced at the start
            QStringLiteral("div { color: red; }\nh1 { margin: 0; }\nbody { background: rgb(1, 2, 3); }\n"),
            // a character doubled (the edit could be taken for either one)
            QStringLiteral("div { color: red; }\nh1 { margin: 00; }\nbody { background: rgb(1, 2, 3); }\n"),
            // removed at the end
            QStringLiteral("div { color: red; }\nh1 { margin: 00; }\n"),
            // the same again
            QStringLiteral("div { color: red; }\nh1 { margin: 00; }\n"),
            // everything replaced
            QStringLiteral("body { background: rgb(10, 20, 30); } /* 😀 */"),
            QString(),
        };
        const QString content
            = QStringLiteral("document.querySelector('style[data-kestrelbox-live]').textContent");
        for (const QString &text : texts) {
            surface->setLiveText(sheet, text);
            QVERIFY2(waitFor([&] { return value(content) == text; }), qPrintable(text));
        }
        // A page loaded afresh holds no text to apply an edit to: it gets the whole.
        const int loadsBefore = loads;
        evaluate(surface, QStringLiteral("location.reload(), 1"));
        QVERIFY(waitFor([&] { return loads > loadsBefore; }));
        surface->setLiveText(sheet, texts[0]);
        QVERIFY(waitFor([&] { return value(content) == texts[0]; }));
        surface->setLiveText(QString(), QString());
    }

    // An edit of the page's HTML reloads it, keeping the scroll position.
    void htmlEditReloads()
    {
        const QString design = PageFixtures::copySample(
            QStringLiteral("user-designs/Slate Notebook.svxDesign"), folder.path());
        QVERIFY(!design.isEmpty());
        const QString page = design + QStringLiteral("/preview.html");
        QString html = QString::fromUtf8(TestFiles::read(page));
        html.replace(
            QStringLiteral("</body>"), QStringLiteral("<div style=\"height: 5000px\"></div></body>"));
        QVERIFY(TestFiles::write(page, html.toUtf8()));
        QVERIFY(show(design));
        evaluate(surface, QStringLiteral("window.scrollTo(0, 400), 1"));
        QVERIFY(waitFor([&] { return value(QStringLiteral("String(window.scrollY)")) == "400"; }));
        const int before = loads;
        surface->setLiveText(page,
            html.replace(QStringLiteral("</body>"), QStringLiteral("<p id=\"added\">added</p></body>")));
        QVERIFY(waitFor([&] { return loads > before; }));
        QCOMPARE(value(QStringLiteral("document.getElementById('added').textContent")), "added");
        QVERIFY(waitFor([&] { return value(QStringLiteral("String(window.scrollY)")) == "400"; }));
    }

    void ruleOutline_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("outlined");
        QTest::newRow("menu links") << "#sitemenu a"
                                    << "4 elements" << 4;
        QTest::newRow("list items") << "ul.features li"
                                    << "3 elements" << 3;
        QTest::newRow("pseudo-element") << "#masthead::after"
                                        << "1 element" << 1;
        QTest::newRow("nothing matched") << "table td"
                                         << "0 elements" << 0;
        QTest::newRow("unknown pseudo-class") << "a:no-such-state"
                                              << "Not a valid selector" << 0;
        QTest::newRow("bare hash") << "#"
                                   << "Not a valid selector" << 0;
    }

    void ruleOutline()
    {
        QFETCH(QString, selector);
        QFETCH(QString, status);
        QFETCH(int, outlined);
        const QString design = folder.path() + QStringLiteral("/Corner Shop.svxDesign");
        if (!QFileInfo::exists(design))
            QVERIFY(
                !PageFixtures::copySample(QStringLiteral("user-designs/Corner Shop.svxDesign"), folder.path())
                     .isEmpty());
        if (shown != design)
            QVERIFY(show(design));
        this->status.clear();
        surface->setRuleSelector(CssRuleAt::matchable(selector));
        QVERIFY(waitFor([&] { return this->status == status; }));
        QCOMPARE(value(QStringLiteral("String(document.querySelectorAll('[data-kestrelbox-match]').length)")),
            QString::number(outlined));
        surface->setRuleSelector(QString());
        QVERIFY(waitFor([&] { return this->status.isEmpty(); }));
    }

    // A design without a preview.html shows the program's specimen page,
    // with the design's style sheet and a picture of its own.
    void specimen()
    {
        const QString design
            = PageFixtures::copySample(QStringLiteral("uninstalled-designs/Aurora.svxDesign"), folder.path());
        QVERIFY(!design.isEmpty());
        QVERIFY(QFile::remove(design + QStringLiteral("/preview.html")));
        QVERIFY(show(design));
        for (const char *selector : { "#masthead .site-title", "#masthead .tagline", "#sitemenu a.current",
                 "#main article h1", "article h2", "article h3", "article h4", "article p a", "article em",
                 "article code", "article ul", "article ol", "blockquote", "table", "form input[type=text]",
                 "form button", "#sidebar", "#pagefooter", "link[href='main.css']" })
            QVERIFY2(value(QStringLiteral("String(document.querySelectorAll(\"%1\").length > 0)")
                               .arg(QLatin1String(selector)))
                    == "true",
                selector);
        QVERIFY(
            value(QStringLiteral("String(document.querySelector('figure img').naturalWidth)")).toInt() > 0);
        QCOMPARE(value(QStringLiteral("String(document.styleSheets[0].cssRules.length > 0)")), "true");
    }

    void widths_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("phone") << 375;
        QTest::newRow("tablet") << 768;
        QTest::newRow("desktop") << 1280;
    }

    // A chosen width lays the page out that wide, scaled to the view.
    void widths()
    {
        QFETCH(int, width);
        QVERIFY(loads > 0);
        surface->setLayoutWidth(width);
        QVERIFY2(waitFor([&] {
            return qAbs(value(QStringLiteral("String(window.innerWidth)")).toInt() - width) <= 2;
        }),
            qPrintable(value(QStringLiteral("String(window.innerWidth)"))));
        surface->setLayoutWidth(0);
        QVERIFY(waitFor(
            [&] { return qAbs(value(QStringLiteral("String(window.innerWidth)")).toInt() - 800) <= 20; }));
    }

    // A picture replaced on disk shows at once.
    void pictureReplacedOnDisk()
    {
        const QString design = folder.path() + QStringLiteral("/Picture.svxDesign");
        QVERIFY(TestFiles::writePicture(design + QStringLiteral("/images/a.png"), QSize(7, 7)));
        QVERIFY(TestFiles::write(
            design + QStringLiteral("/preview.html"), "<!DOCTYPE html><img id=\"a\" src=\"images/a.png\">"));
        QVERIFY(show(design));
        QCOMPARE(value(QStringLiteral("String(document.getElementById('a').naturalWidth)")), "7");
        const QString replacement = folder.path() + QStringLiteral("/replacement.png");
        QVERIFY(TestFiles::writePicture(replacement, QSize(9, 9)));
        QVERIFY(QFile::remove(design + QStringLiteral("/images/a.png")));
        QVERIFY(QFile::rename(replacement, design + QStringLiteral("/images/a.png")));
        QVERIFY(waitFor([&] {
            return value(QStringLiteral("String(document.getElementById('a').naturalWidth)")) == "9";
        }));
    }

    // A downloaded design's page tries every way out to the network that
    // does not pass through a request: WebRTC (STUN over UDP, TURN over TCP
    // and UDP), WebTransport, preconnection and DNS prefetch, and, through
    // requests, a WebSocket, an event source, a beacon, a fetch and a
    // service worker.
    // Listeners on the loopback address see no packet and no connection.
    void nothingReachesTheNetwork()
    {
        QUdpSocket udp;
        QVERIFY(udp.bind(QHostAddress::LocalHost, 0));
        int datagrams = 0;
        connect(&udp, &QUdpSocket::readyRead, &udp, [&] {
            while (udp.hasPendingDatagrams()) {
                udp.receiveDatagram();
                ++datagrams;
            }
        });
        QTcpServer tcp;
        QVERIFY(tcp.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&tcp, &QTcpServer::newConnection, &tcp, [&] {
            while (QTcpSocket *socket = tcp.nextPendingConnection()) {
                ++connections;
                socket->close();
            }
        });
        const QString u = QString::number(udp.localPort());
        const QString t = QString::number(tcp.serverPort());
        const QString leaking = folder.path() + QStringLiteral("/Leaking.svxDesign");
        QVERIFY(TestFiles::write(leaking + QStringLiteral("/sw.js"), "self.onfetch = () => {};\n"));
        QVERIFY(TestFiles::write(leaking + QStringLiteral("/preview.html"),
            QStringLiteral(
                "<!DOCTYPE html>"
                "<link rel='dns-prefetch' href='http://127.0.0.1:%2/'>"
                "<link rel='preconnect' href='http://127.0.0.1:%2/'>"
                "<p>leaking</p><script>"
                "const tries = [];"
                "const attempt = (name, work) => { try { work(); tries.push(name); } catch (e) {} };"
                "attempt('webrtc', () => {"
                "  const pc = new RTCPeerConnection({ iceServers: ["
                "    { urls: 'stun:127.0.0.1:%1' },"
                "    { urls: 'turn:127.0.0.1:%2?transport=tcp', username: 'u', credential: 'c' },"
                "    { urls: 'turn:127.0.0.1:%1?transport=udp', username: 'u', credential: 'c' } ] });"
                "  pc.createDataChannel('out');"
                "  pc.createOffer().then(offer => pc.setLocalDescription(offer)); });"
                "attempt('socket', () => new WebSocket('ws://127.0.0.1:%2/'));"
                "attempt('transport', () => new WebTransport('https://127.0.0.1:%1/').ready.catch(() => 0));"
                "attempt('events', () => new EventSource('http://127.0.0.1:%2/events'));"
                "attempt('beacon', () => navigator.sendBeacon('http://127.0.0.1:%2/beacon', 'x'));"
                "attempt('fetch', () => fetch('http://127.0.0.1:%2/fetch').catch(() => 0));"
                "attempt('worker', () => navigator.serviceWorker.register('sw.js').catch(() => 0));"
                "window.tried = tries.join(' ');"
                "</script>")
                .arg(u, t)
                .toUtf8()));
        QVERIFY(show(leaking));
        // Given the engine every chance to send what it should not.
        QTest::qWait(10000);
        QCOMPARE(value(QStringLiteral("window.tried")),
            QStringLiteral("webrtc socket transport events beacon fetch worker"));
        QCOMPARE(datagrams, 0);
        QCOMPARE(connections, 0);
        // The engine's switches never reach a program started from this one.
        QVERIFY(!qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("proxy"));
    }

    // A page that asks for dialogs as it loads (a thousand alerts, a
    // confirmation, a prompt) gets its answers at once: no dialog opens, the
    // panel says so once, and the page goes on.
    void dialogsAreAnsweredAtOnce()
    {
        const QString asking = folder.path() + QStringLiteral("/Asking.svxDesign");
        QVERIFY(TestFiles::write(asking + QStringLiteral("/preview.html"),
            "<!DOCTYPE html><p>asking</p><script>"
            "let alerts = 0; for (let i = 0; i < 1000; ++i) { alert('alert ' + i); ++alerts; }"
            "window.answers = [alerts, confirm('Sure?'), String(prompt('Name?', 'given'))].join(' ');"
            "</script>"));
        status.clear();
        QVERIFY(show(asking));
        QCOMPARE(value(QStringLiteral("window.answers")), QStringLiteral("1000 false null"));
        QCOMPARE(
            status, QStringLiteral("The page asked for a dialog; pages shown here cannot open dialogs."));
        QVERIFY(openDialogs().isEmpty());
    }

    // Moving on while a page asks for dialogs without end, as a user does who
    // clicks from design to design, hides the page and shows it again, never
    // crashes and leaves the next page working.
    void movingOnWhileThePageAsks()
    {
        const QString nagging = folder.path() + QStringLiteral("/Nagging.svxDesign");
        QVERIFY(TestFiles::write(nagging + QStringLiteral("/preview.html"),
            "<!DOCTYPE html><p>nagging</p><script>"
            "setInterval(() => { alert('again'); confirm('again?'); prompt('again?'); }, 1);"
            "onload = () => { for (let i = 0; i < 200; ++i) alert('at load'); };"
            "</script>"));
        const QString other = PageFixtures::copySample(
            QStringLiteral("user-designs/Corner Shop.svxDesign"), folder.path() + QStringLiteral("/moving"));
        QVERIFY(!other.isEmpty());
        for (int round = 0; round < 20; ++round) {
            surface->setDesign(round % 2 == 0 ? nagging : other);
            QTest::qWait(round % 5 == 0 ? 150 : 10);
            if (round % 4 == 3) {
                host->hide();
                QTest::qWait(5);
                host->show();
            }
        }
        QVERIFY(openDialogs().isEmpty());
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        surface->setDesign(QString());
        QVERIFY(show(other));
        QCOMPARE(value(QStringLiteral("document.querySelector('.site-title').textContent")), "Corner Shop");
        QVERIFY(openDialogs().isEmpty());
    }

    // A page that never finishes (an endless script) holds up neither the
    // window nor the next design's page.
    void endlessScriptHoldsNothingUp()
    {
        const QString stuck = folder.path() + QStringLiteral("/Stuck.svxDesign");
        QVERIFY(TestFiles::write(stuck + QStringLiteral("/preview.html"),
            "<!DOCTYPE html><p>stuck</p><script>for (;;) {}</script>"));
        surface->setDesign(stuck);
        shown = stuck;
        int turns = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++turns; });
        ticker.start(10);
        QVERIFY(waitFor([&] { return turns >= 20; }));
        const QString design = PageFixtures::copySample(
            QStringLiteral("user-designs/Corner Shop.svxDesign"), folder.path() + QStringLiteral("/after"));
        QVERIFY(!design.isEmpty());
        QVERIFY(show(design));
        QCOMPARE(value(QStringLiteral("document.querySelector('.site-title').textContent")), "Corner Shop");
    }
};

KESTRELBOX_PAGE_TEST_MAIN(PageEngineTest)
#include "tst_pageengine.moc"
