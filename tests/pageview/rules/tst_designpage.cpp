/*
 * Tests DesignPage and CssRuleAt as plain functions, with no browser engine involved. initTestCase
 * builds one hostile design in a temporary folder, and every read test runs against that design.
 * Each test runs under a 20-second alarm that cleanup cancels. Together the tests cover which
 * design folder an item belongs to, which page is shown, which request addresses are let through
 * and how they map to relative paths, which files are served and under what size cap, and which
 * CSS selector lies under a caret.
 */
#include "pageview/rules/CssRuleAt.h"
#include "pageview/rules/DesignPage.h"

#include "HostileDesign.h"
#include "SpecialFiles.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// What the Page view may show of a design, decided without the engine: the
// design of a selected item, the page, the requests let through, the files
// read for them, and the rule under the caret.
class DesignPageTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    // Built once for all tests. The read rows name files inside it (own.png, escape.png, pipe.png)
    // that are expected to be served or refused.
    HostileDesign::Made hostile;
    // The host name each design request must carry. The same address under "d2" is refused as
    // another design.
    static constexpr char host[] = "d1";

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        hostile = HostileDesign::make(folder.path(), 9);
        QVERIFY(!hostile.design.isEmpty());
    }

    // A FIFO read by mistake would block for good: the alarm fails the test instead.
    void init() { ::alarm(20); }
    // alarm(0) cancels the pending alarm so that it cannot fire during a later test.
    void cleanup() { ::alarm(0); }

    // The design is the nearest folder up the path whose name ends in .svxDesign, in any letter
    // case. The suffix in the middle of a name, a name that is only the suffix, or an empty path
    // all give an empty result.
    void designOfItem_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("design");
        QTest::newRow("design itself") << "/d/Blue.svxDesign"
                                       << "/d/Blue.svxDesign";
        QTest::newRow("file inside") << "/d/Blue.svxDesign/main.css"
                                     << "/d/Blue.svxDesign";
        QTest::newRow("deep inside") << "/d/Blue.svxDesign/images/icons/a.png"
                                     << "/d/Blue.svxDesign";
        QTest::newRow("letter case") << "/d/Blue.SVXDESIGN/main.css"
                                     << "/d/Blue.SVXDESIGN";
        QTest::newRow("nested design: nearest") << "/d/Outer.svxDesign/Inner.svxDesign/main.css"
                                                << "/d/Outer.svxDesign/Inner.svxDesign";
        QTest::newRow("outside every design") << "/d/Extras/notes.txt" << QString();
        QTest::newRow("suffix only in the middle") << "/d/Old.svxDesign.old/main.css" << QString();
        QTest::newRow("bare suffix") << "/d/.svxDesign/main.css" << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void designOfItem()
    {
        QFETCH(QString, path);
        QFETCH(QString, design);
        QCOMPARE(DesignPage::designFolderOf(path), design);
    }

    void pageShown()
    {
        // The hostile design carries a preview.html, so that page is shown. A design without one
        // falls back to specimenName.
        QCOMPARE(DesignPage::pageName(hostile.design), QStringLiteral("preview.html"));
        const QString plain = TestFiles::makeDesign(folder.path(), QStringLiteral("Plain.svxDesign"));
        QCOMPARE(DesignPage::pageName(plain), QString::fromLatin1(DesignPage::specimenName));
        // A preview.html that is a FIFO is no page.
        const QString piped = TestFiles::makeDesign(folder.path(), QStringLiteral("Piped.svxDesign"));
        // A FIFO is not a regular file, so pageName must fall back instead of opening it, which
        // could block.
        QVERIFY(SpecialFiles::makeFifo(piped + QStringLiteral("/preview.html")));
        QCOMPARE(DesignPage::pageName(piped), QString::fromLatin1(DesignPage::specimenName));
    }

    // Only data: addresses and the kestrelbox-design scheme under host d1 pass. The relative path
    // is percent-decoded and drops the query, so "a%20b.png" gives "a b.png". Encoded "..",
    // encoded backslashes and the bare root are refused.
    void requests_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("relative");
        QTest::newRow("own page") << "kestrelbox-design://d1/preview.html" << true << "preview.html";
        QTest::newRow("own picture") << "kestrelbox-design://d1/images/a%20b.png" << true << "images/a b.png";
        QTest::newRow("query ignored") << "kestrelbox-design://d1/main.css?v=3" << true << "main.css";
        QTest::newRow("data") << "data:image/png;base64,AAAA" << true << QString();
        QTest::newRow("http loopback") << "http://127.0.0.1:9/a.css" << false << QString();
        QTest::newRow("https") << "https://example.org/a.js" << false << QString();
        QTest::newRow("websocket") << "ws://127.0.0.1:9/" << false << QString();
        QTest::newRow("file") << "file:///etc/hostname" << false << QString();
        QTest::newRow("ftp") << "ftp://127.0.0.1/a" << false << QString();
        QTest::newRow("blob") << "blob:kestrelbox-design://d1/x" << false << QString();
        QTest::newRow("other design") << "kestrelbox-design://d2/main.css" << false << QString();
        QTest::newRow("climb encoded")
            << "kestrelbox-design://d1/%2E%2E/%2E%2E/outside.png" << false << QString();
        QTest::newRow("backslash") << "kestrelbox-design://d1/images%5C..%5Cx" << false << QString();
        QTest::newRow("root") << "kestrelbox-design://d1/" << false << QString();
    }

    void requests()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QFETCH(QString, relative);
        const QUrl address(url);
        QCOMPARE(DesignPage::allowsRequest(address, QLatin1String(host)), allowed);
        QCOMPARE(DesignPage::relativePathOf(address, QLatin1String(host)), relative);
        // Round trip: building an address from a relative path with addressOf and reading it back
        // must give the same path, spaces included.
        if (!relative.isEmpty())
            QCOMPARE(DesignPage::relativePathOf(
                         DesignPage::addressOf(relative, QLatin1String(host)), QLatin1String(host)),
                relative);
    }

    // Only the style sheet and the picture are served. Climbs (even ones that start inside the
    // design), a link leading out, a FIFO, a folder and a missing file all give no answer.
    void filesRead_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("served");
        QTest::addColumn<QByteArray>("mimeType");
        QTest::newRow("style sheet") << "main.css" << true << QByteArray("text/css");
        QTest::newRow("picture") << "images/own.png" << true << QByteArray("image/png");
        QTest::newRow("climb") << "../../outside.png" << false << QByteArray();
        QTest::newRow("climb inside the path") << "images/../../../outside.css" << false << QByteArray();
        QTest::newRow("link leading out") << "images/escape.png" << false << QByteArray();
        QTest::newRow("fifo") << "images/pipe.png" << false << QByteArray();
        QTest::newRow("folder") << "images" << false << QByteArray();
        QTest::newRow("missing") << "images/none.png" << false << QByteArray();
    }

    void filesRead()
    {
        QFETCH(QString, relative);
        QFETCH(bool, served);
        QFETCH(QByteArray, mimeType);
        const DesignPage::Answer answer = DesignPage::read(hostile.design, relative);
        QCOMPARE(answer.ok(), served);
        if (served) {
            // Served bytes must match the file on disk exactly, and refused reads must carry no
            // bytes.
            QCOMPARE(answer.bytes, TestFiles::read(hostile.design + QLatin1Char('/') + relative));
            QCOMPARE(answer.mimeType, mimeType);
        } else {
            QVERIFY(answer.bytes.isEmpty());
        }
    }

    // The cap is inclusive: a 1000-byte file reads under a cap of 1000 and is refused under 999.
    void sizeCap()
    {
        const QByteArray css(1000, 'x');
        QVERIFY(TestFiles::write(hostile.design + QStringLiteral("/big.css"), css));
        QVERIFY(DesignPage::read(hostile.design, QStringLiteral("big.css"), 1000).ok());
        QVERIFY(!DesignPage::read(hostile.design, QStringLiteral("big.css"), 999).ok());
    }

    void specimenPicture()
    {
        // The first picture is given relative to the design, and a folder that does not exist
        // gives an empty string.
        QCOMPARE(DesignPage::firstPicture(hostile.design), QStringLiteral("images/own.png"));
        QCOMPARE(DesignPage::firstPicture(folder.path() + QStringLiteral("/none")), QString());
    }

    // An empty result means no rule is under the caret: between rules, after the closing brace,
    // inside a comment or in an @media prelude. Selectors come back with comments removed and line
    // breaks collapsed, so "h1,\n h2" gives "h1, h2". A brace inside a string does not end the
    // rule, and an unclosed last rule still counts.
    void ruleAtCaret_data()
    {
        QTest::addColumn<QString>("css");
        QTest::addColumn<QString>("selector");
        // "|" marks the caret; it is removed from the style sheet.
        QTest::newRow("in declarations") << "body {\n  color: r|ed;\n}\n"
                                         << "body";
        QTest::newRow("in selector") << "#side|bar h3 { margin: 0 }"
                                     << "#sidebar h3";
        QTest::newRow("selector list") << "h1,\n h2 { fo|nt: 1em serif }"
                                       << "h1, h2";
        QTest::newRow("second rule") << "a { x: 1 }\nul li { y:| 2 }"
                                     << "ul li";
        QTest::newRow("between rules") << "a { x: 1 }\n|\nb { y: 2 }" << QString();
        QTest::newRow("after the brace") << "a { x: 1 }|" << QString();
        QTest::newRow("in a comment") << "a { /* c|olour */ x: 1 }" << QString();
        QTest::newRow("comment in selector") << "a /* note */ .b { x:| 1 }"
                                             << "a .b";
        QTest::newRow("brace in a string") << "a::after { content: \"{\"; x:| 1 }"
                                           << "a::after";
        QTest::newRow("inside media") << "@media (max-width: 600px) {\n  #page { wid|th: 100% }\n}"
                                      << "#page";
        QTest::newRow("media prelude") << "@media (max-w|idth: 600px) { #page { x: 1 } }" << QString();
        QTest::newRow("after import") << "@import url(a.css);\nb|ody { x: 1 }"
                                      << "body";
        QTest::newRow("unclosed at the end") << "p { color: |"
                                             << "p";
        QTest::newRow("at the very start") << "|p { x: 1 }"
                                           << "p";
        QTest::newRow("empty") << "|" << QString();
    }

    void ruleAtCaret()
    {
        QFETCH(QString, css);
        QFETCH(QString, selector);
        // The index is taken before the bar is removed, so the caret lands on the character that
        // followed the bar: in "r|ed" it points at the 'e'.
        const int caret = int(css.indexOf(QLatin1Char('|')));
        css.remove(caret, 1);
        QCOMPARE(CssRuleAt::selectorAt(css, caret), selector);
    }

    // Pseudo-elements, written with "::" or as the old single-colon :first-line and :before, are
    // stripped, while pseudo-classes such as :hover stay. A compound left empty becomes "*", so
    // "ul > ::marker" gives "ul > *".
    void matchable_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("matchable");
        QTest::newRow("plain") << "#sidebar h3"
                               << "#sidebar h3";
        QTest::newRow("pseudo-element") << "#masthead::after"
                                        << "#masthead";
        QTest::newRow("old pseudo-element") << "p:first-line, a:before"
                                            << "p, a";
        QTest::newRow("pseudo-class kept") << "a:hover"
                                           << "a:hover";
        QTest::newRow("alone") << "::selection"
                               << "*";
        QTest::newRow("after a combinator") << "ul > ::marker"
                                            << "ul > *";
    }

    void matchable()
    {
        QFETCH(QString, selector);
        QFETCH(QString, matchable);
        QCOMPARE(CssRuleAt::matchable(selector), matchable);
    }
};

QTEST_GUILESS_MAIN(DesignPageTest)
#include "tst_designpage.moc"
