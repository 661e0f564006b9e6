#pragma once

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QTest>
#include <QVariant>

#include <functional>

class PageSurface;

// Helpers for tests of the Page view: the bundled sample designs copied where
// a test needs them, and the page's answers waited for.
namespace PageFixtures {

// Copies samples/<relative> (a design folder, "user-designs/Corner
// Shop.svxDesign") under destination, keeping its name; the copy's path, or
// empty (the calling test failed) when it could not be made.
QString copySample(const QString &relative, const QString &destination);

// Runs script in the page and waits for its value; an invalid QVariant when
// the page did not answer within seconds.
QVariant evaluate(PageSurface *surface, const QString &script, int seconds = 20);

// Waits until condition holds, running the event loop; false when it did not
// within seconds.
bool waitFor(const std::function<bool()> &condition, int seconds = 20);

// An HTTP answer as a raw client read it.
struct HttpReply {
    int status = 0; // 0: no answer (refused, closed, or timed out)
    QByteArray head; // the status line and the headers
    QByteArray body;
    // The value of a header, by name (letter case ignored).
    QByteArray header(const QByteArray &name) const;
};

// Sends request, as given, to the loopback address at port and reads the
// answer until the server closes the connection, running the event loop
// meanwhile (a server in this process goes on answering).
HttpReply rawRequest(quint16 port, const QByteArray &request, int seconds = 20);

// A GET (or other method) of path with the Host header a browser sends.
HttpReply httpGet(quint16 port, const QByteArray &path, const QByteArray &method = "GET");

} // namespace PageFixtures

// QTEST_MAIN for tests that show a page: the engine, loaded late as a module,
// needs the application's GL contexts shared, which must be asked before the
// application object exists (as the program does at start-up); under X it
// crashes without.
#define KESTRELBOX_PAGE_TEST_MAIN(TestObject)                                                                \
    QTEST_MAIN_WRAPPER(TestObject, QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);               \
                       QTEST_MAIN_SETUP())
