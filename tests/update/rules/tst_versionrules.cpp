#include "update/rules/SiteAddress.h"
#include "update/rules/VersionCompare.h"
#include "update/rules/VersionFile.h"

#include <QTest>

// The plain rules of the version check: comparing versions, reading the
// version file, and which addresses may be fetched.
class VersionRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compareDottedVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // -1, 0, 1; 2: not comparable
        QTest::newRow("3.0 = 3.0") << "3.0"
                                   << "3.0" << 0;
        QTest::newRow("3.0 < 3.0.1") << "3.0"
                                     << "3.0.1" << -1;
        QTest::newRow("3.0.1 < 3.1") << "3.0.1"
                                     << "3.1" << -1;
        QTest::newRow("3.1 = 3.1.0") << "3.1"
                                     << "3.1.0" << 0;
        QTest::newRow("3.1 < 3.10") << "3.1"
                                    << "3.10" << -1;
        QTest::newRow("3.10 < 10.0") << "3.10"
                                     << "10.0" << -1;
        QTest::newRow("3.0 < 10.0") << "3.0"
                                    << "10.0" << -1;
        QTest::newRow("3.0 < 4") << "3.0"
                                 << "4" << -1;
        QTest::newRow("3.0 > 2.9.9") << "3.0"
                                     << "2.9.9" << 1;
        QTest::newRow("leading zeros") << "3.01"
                                       << "3.1" << 0;
        QTest::newRow("blanks around") << "3.0"
                                       << "  3.2 \t" << -1;
        QTest::newRow("fields beyond any integer") << "3.99999999999999999999999"
                                                   << "3.100000000000000000000000" << -1;
        QTest::newRow("pre-release") << "3.0"
                                     << "3.1b2" << 2;
        QTest::newRow("empty") << "3.0"
                               << "" << 2;
        QTest::newRow("only blanks") << "3.0"
                                     << "   " << 2;
        QTest::newRow("junk") << "3.0"
                              << "<html>" << 2;
        QTest::newRow("trailing dot") << "3.0"
                                      << "3.1." << 2;
        QTest::newRow("leading dot") << "3.0"
                                     << ".4" << 2;
        QTest::newRow("double dot") << "3.0"
                                    << "3..1" << 2;
        QTest::newRow("sign") << "3.0"
                              << "+4" << 2;
        QTest::newRow("non-ASCII digits") << "3.0" << QString::fromUtf8("\u0664.0") << 2;
    }

    void compareDottedVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const std::optional<int> forward = VersionCompare::compare(a, b);
        const std::optional<int> backward = VersionCompare::compare(b, a);
        if (order == 2) {
            QVERIFY(!forward);
            QVERIFY(!backward);
            QVERIFY(!VersionCompare::isNewer(a, b));
            return;
        }
        QVERIFY(forward && backward);
        QCOMPARE(*forward, order);
        QCOMPARE(*backward, -order);
        QCOMPARE(VersionCompare::isNewer(a, b), order < 0);
    }

    void readVersionFile_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::newRow("LF") << QByteArray("Kestrelbox\n3.1\n") << "Kestrelbox"
                            << "3.1";
        QTest::newRow("CR LF") << QByteArray("Kestrelbox\r\n3.1\r\nmore\r\n") << "Kestrelbox"
                               << "3.1";
        QTest::newRow("CR") << QByteArray("Kestrelbox\r3.1\r") << "Kestrelbox"
                            << "3.1";
        QTest::newRow("no final break") << QByteArray("Kestrelbox\n3.0.1") << "Kestrelbox"
                                        << "3.0.1";
        QTest::newRow("one line") << QByteArray("Kestrelbox\n") << "Kestrelbox"
                                  << "";
        QTest::newRow("empty") << QByteArray() << ""
                               << "";
        QTest::newRow("empty first line") << QByteArray("\n4.0\n") << ""
                                          << "4.0";
        QTest::newRow("control characters")
            << QByteArray("Kestrel\tbox\x07\xe2\x80\xae Pro\n4\n") << "Kestrel box Pro"
            << "4";
        QTest::newRow("markup kept as text")
            << QByteArray("<b>Kestrelbox</b> <img src=x>\n4\n") << "<b>Kestrelbox</b> <img src=x>"
            << "4";
        QTest::newRow("long name cut")
            << QByteArray(QByteArray(500, 'K') + "\n4\n")
            << QString(VersionFile::maxProductNameLength, 'K') + QChar(0x2026) << "4";
    }

    void readVersionFile()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, name);
        QFETCH(QString, version);
        const VersionFile file = VersionFile::parse(body);
        QCOMPARE(file.productName, name);
        QCOMPARE(file.version, version);
    }

    void noticeOnlyForANewerDottedVersion_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("notice");
        QTest::newRow("3.0") << QByteArray("K\n3.0\n") << false;
        QTest::newRow("3.1") << QByteArray("K\n3.1\n") << true;
        QTest::newRow("3.0.1") << QByteArray("K\n3.0.1\n") << true;
        QTest::newRow("4") << QByteArray("K\n4\n") << true;
        QTest::newRow("2.9.9") << QByteArray("K\n2.9.9\n") << false;
        QTest::newRow("10.0") << QByteArray("K\n10.0\n") << true;
        QTest::newRow("3.10") << QByteArray("K\n3.10\n") << true;
        QTest::newRow("3.1b2") << QByteArray("K\n3.1b2\n") << false;
        QTest::newRow("only one line") << QByteArray("K\n") << false;
        QTest::newRow("junk lines") << QByteArray("\x01\x02\xff\xfe\n\xff\xfe\n4.0\n") << false;
        QTest::newRow("version on line 1") << QByteArray("4.0\n") << false;
    }

    void noticeOnlyForANewerDottedVersion()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, notice);
        QCOMPARE(versionNoticeFor(body, "3.0").has_value(), notice);
    }

    void noticeNamesTheProductFromTheFile()
    {
        const std::optional<VersionNotice> notice = versionNoticeFor("Kestrelbox Studio\r\n3.2\r\n", "3.0");
        QVERIFY(notice);
        QCOMPARE(notice->text,
            QString("There is a newer version of Kestrelbox Studio available. Would you like to download it "
                    "now?"));
        QCOMPARE(notice->version, QString("3.2"));
    }

    void chooseSite_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QByteArray>("override");
        QTest::addColumn<QString>("site");
        QTest::addColumn<bool>("loopbackHttp");
        QTest::newRow("build setting")
            << "https://kestrelbox.example/" << QByteArray() << "https://kestrelbox.example" << false;
        QTest::newRow("HTTPS override")
            << "https://kestrelbox.example" << QByteArray("https://mirror.example/k/")
            << "https://mirror.example/k" << false;
        QTest::newRow("loopback HTTP override")
            << "https://kestrelbox.example" << QByteArray("http://127.0.0.1:8080") << "http://127.0.0.1:8080"
            << true;
        QTest::newRow("localhost HTTP override")
            << "https://kestrelbox.example" << QByteArray("http://localhost:8080") << "http://localhost:8080"
            << true;
        QTest::newRow("IPv6 loopback override")
            << "https://kestrelbox.example" << QByteArray("http://[::1]:8080") << "http://[::1]:8080" << true;
        QTest::newRow("HTTP override to another machine ignored")
            << "https://kestrelbox.example" << QByteArray("http://mirror.example")
            << "https://kestrelbox.example" << false;
        QTest::newRow("look-alike loopback name ignored")
            << "https://kestrelbox.example" << QByteArray("http://127.0.0.1.evil.example")
            << "https://kestrelbox.example" << false;
        QTest::newRow("other scheme ignored") << "https://kestrelbox.example" << QByteArray("file:///etc")
                                              << "https://kestrelbox.example" << false;
        QTest::newRow("user info ignored")
            << "https://kestrelbox.example" << QByteArray("https://user:secret@mirror.example")
            << "https://kestrelbox.example" << false;
        QTest::newRow("junk ignored") << "https://kestrelbox.example" << QByteArray("::junk::")
                                      << "https://kestrelbox.example" << false;
        QTest::newRow("HTTP build setting refused")
            << "http://kestrelbox.example" << QByteArray() << "" << false;
        QTest::newRow("loopback HTTP only through the variable")
            << "http://127.0.0.1:8080" << QByteArray() << "" << false;
    }

    void chooseSite()
    {
        QFETCH(QString, built);
        QFETCH(QByteArray, override);
        QFETCH(QString, site);
        QFETCH(bool, loopbackHttp);
        const SiteAddress::Site chosen = SiteAddress::chooseSite(built, override);
        QCOMPARE(chosen.url.toString(), site);
        QCOMPARE(chosen.loopbackHttpAllowed, loopbackHttp);
        if (!site.isEmpty()) {
            QCOMPARE(SiteAddress::address(chosen, "/kestrelbox.zip").toString(), site + "/kestrelbox.zip");
        } else {
            QVERIFY(!SiteAddress::address(chosen, "/kestrelbox.zip").isValid());
        }
    }

    void followRedirects_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("loopbackHttp");
        QTest::addColumn<bool>("follow");
        QTest::newRow("HTTPS to HTTPS") << "https://a.example/v"
                                        << "https://b.example/v" << false << true;
        QTest::newRow("HTTPS to HTTP") << "https://a.example/v"
                                       << "http://a.example/v" << false << false;
        QTest::newRow("HTTPS to loopback HTTP") << "https://a.example/v"
                                                << "http://127.0.0.1/v" << true << false;
        QTest::newRow("loopback HTTP to loopback HTTP") << "http://127.0.0.1:1/v"
                                                        << "http://127.0.0.1:1/w" << true << true;
        QTest::newRow("loopback HTTP to remote HTTP") << "http://127.0.0.1:1/v"
                                                      << "http://kestrelbox.example/v" << true << false;
        QTest::newRow("loopback HTTP to HTTPS") << "http://127.0.0.1:1/v"
                                                << "https://a.example/v" << true << true;
        QTest::newRow("to another scheme") << "https://a.example/v"
                                           << "ftp://a.example/v" << false << false;
        QTest::newRow("to a file") << "https://a.example/v"
                                   << "file:///etc/passwd" << false << false;
    }

    void followRedirects()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, loopbackHttp);
        QFETCH(bool, follow);
        QCOMPARE(SiteAddress::mayFollowRedirect(QUrl(from), QUrl(to), loopbackHttp), follow);
    }
};

QTEST_GUILESS_MAIN(VersionRulesTest)
#include "tst_versionrules.moc"
