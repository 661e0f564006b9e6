#include "operations/rules/PlistRewrite.h"

#include <QStringEncoder>
#include <QTest>
#include <QXmlStreamReader>

namespace {

QByteArray plist(const QByteArray &name, const QByteArray &more = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n\t<key>title</key>\n\t<string>"
        + name + "</string>\n" + more + "</dict>\n</plist>\n";
}

// Every element and text of the document, so a test sees that the XML still
// reads and what it says.
QStringList xmlReading(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    QStringList items;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement())
            items << "<" + reader.name().toString() + ">";
        else if (reader.isCharacters() && !reader.isWhitespace())
            items << reader.text().toString();
    }
    if (reader.hasError())
        items << "error: " + reader.errorString();
    return items;
}

} // namespace

class PlistRewriteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replaces_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("count");

        QTest::newRow("inside a longer word") << plist("Bluebird") << "Blue"
                                              << "Blue copy" << plist("Blue copybird") << 1;
        QTest::newRow("any letter case") << plist("FOO and foo and Foo") << "Foo"
                                         << "Foo copy" << plist("Foo copy and Foo copy and Foo copy") << 3;
        QTest::newRow("left to right, no overlap") << plist("aaaa") << "aa"
                                                   << "b" << plist("bb") << 2;
        QTest::newRow("user design copy name") << plist("Foo") << "Foo"
                                               << "Foo copy.svxDesign" << plist("Foo copy.svxDesign") << 1;
        QTest::newRow("design named like a tag") << plist("dict") << "dict"
                                                 << "dict copy" << plist("dict copy") << 1;
        QTest::newRow("design named String") << plist("String") << "String"
                                             << "String copy" << plist("String copy") << 1;
        QTest::newRow("design named like the document type")
            << plist("PLIST Apple") << "plist"
            << "plist copy" << plist("plist copy Apple") << 1;
        QTest::newRow("ampersand and less-than in the new name")
            << plist("Foo") << "Foo"
            << "A&B <1>" << plist("A&amp;B &lt;1&gt;") << 1;
        QTest::newRow("escaped ampersand in the old name")
            << plist("Salt &amp; Pepper") << "Salt & Pepper"
            << "Salt & Pepper copy" << plist("Salt &amp; Pepper copy") << 1;
        QTest::newRow("numeric reference matches its character")
            << plist("Caf&#233;") << QString("Caf\u00e9") << "Bistro" << plist("Bistro") << 1;
        QTest::newRow("comments and attributes untouched") << plist("Foo", "<!-- Foo -->\n") << "Foo"
                                                           << "Bar" << plist("Bar", "<!-- Foo -->\n") << 1;
        QTest::newRow("non-ASCII name") << plist("Gr\xc3\xbcn") << QString("gr\u00fcn")
                                        << QString("Gr\u00fcn copy") << plist("Gr\xc3\xbcn copy") << 1;
    }

    void replaces()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QByteArray, expected);
        QFETCH(int, count);
        const PlistRewrite::Result result = PlistRewrite::replaceText(content, oldText, newText);
        QCOMPARE(result.status, PlistRewrite::Status::Changed);
        QCOMPARE(result.bytes, expected);
        QCOMPARE(result.replacements, count);
        QVERIFY(!xmlReading(result.bytes).join('|').contains("error"));
    }

    void tagNamedDesignKeepsTheXml()
    {
        const QByteArray content = plist("dict", "\t<key>dict</key>\n\t<dict/>\n");
        const PlistRewrite::Result result = PlistRewrite::replaceText(content, "DICT", "dict copy");
        QCOMPARE(result.status, PlistRewrite::Status::Changed);
        QCOMPARE(xmlReading(result.bytes),
            QStringList({ "<plist>", "<dict>", "<key>", "title", "<string>", "dict copy", "<key>",
                "dict copy", "<dict>" }));
    }

    void utf16KeepsItsEncoding_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QByteArray>("bom");
        QTest::newRow("UTF-16 LE with byte order mark")
            << int(QStringConverter::Utf16LE) << QByteArray("\xFF\xFE");
        QTest::newRow("UTF-16 BE with byte order mark")
            << int(QStringConverter::Utf16BE) << QByteArray("\xFE\xFF");
        QTest::newRow("UTF-16 LE without a mark") << int(QStringConverter::Utf16LE) << QByteArray();
        QTest::newRow("UTF-16 BE without a mark") << int(QStringConverter::Utf16BE) << QByteArray();
        QTest::newRow("UTF-8 with byte order mark")
            << int(QStringConverter::Utf8) << QByteArray("\xEF\xBB\xBF");
    }

    void utf16KeepsItsEncoding()
    {
        QFETCH(int, encoding);
        QFETCH(QByteArray, bom);
        auto inEncoding = [&](const QByteArray &utf8) {
            QStringEncoder encoder(QStringConverter::Encoding(encoding), QStringConverter::Flag::Stateless);
            return bom + QByteArray(encoder.encode(QString::fromUtf8(utf8)));
        };
        const PlistRewrite::Result result
            = PlistRewrite::replaceText(inEncoding(plist("Blue")), "blue", QString("Blue \u00e9 copy"));
        QCOMPARE(result.status, PlistRewrite::Status::Changed);
        QCOMPARE(result.bytes, inEncoding(plist("Blue \xc3\xa9 copy")));
    }

    void leftUnchanged_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("binary property list") << QByteArray("bplist00\xd1\x01\x02TFooTBlue", 20) << "Foo"
                                              << "Foo copy" << int(PlistRewrite::Status::Refused) << "binary";
        QTest::newRow("no occurrence") << plist("Other") << "Foo"
                                       << "Foo copy" << int(PlistRewrite::Status::NoOccurrence) << "";
        QTest::newRow("only inside markup") << plist("Other") << "plist"
                                            << "x" << int(PlistRewrite::Status::NoOccurrence) << "";
        QTest::newRow("empty new text") << plist("Foo") << "Foo"
                                        << "" << int(PlistRewrite::Status::Refused) << "empty";
        QTest::newRow("empty old text") << plist("Foo") << ""
                                        << "x" << int(PlistRewrite::Status::Refused) << "empty";
        QTest::newRow("not UTF-8") << plist("Gr\xfcn") << "Gr"
                                   << "Blue" << int(PlistRewrite::Status::Refused) << "encoding";
        QTest::newRow("markup not closed") << QByteArray("<plist><string>Foo</string") << "Foo"
                                           << "Bar" << int(PlistRewrite::Status::Refused) << "XML";
    }

    void leftUnchanged()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(int, status);
        QFETCH(QString, reasonPart);
        const PlistRewrite::Result result = PlistRewrite::replaceText(content, oldText, newText);
        QCOMPARE(int(result.status), status);
        QVERIFY(result.bytes.isEmpty());
        QVERIFY2(result.reason.contains(reasonPart), qPrintable(result.reason));
    }
    // The bundle identifier is read and given anew; every other byte of the
    // file stays as it was, in its own encoding.
    void identifierString_data()
    {
        QTest::addColumn<QStringConverter::Encoding>("encoding");
        QTest::addColumn<QByteArray>("bom");
        QTest::newRow("UTF-8") << QStringConverter::Utf8 << QByteArray();
        QTest::newRow("UTF-16 with its mark") << QStringConverter::Utf16LE << QByteArray("\xFF\xFE");
        QTest::newRow("UTF-16 big-endian, no mark") << QStringConverter::Utf16BE << QByteArray();
    }

    void identifierString()
    {
        QFETCH(QStringConverter::Encoding, encoding);
        QFETCH(QByteArray, bom);
        const auto encoded = [&](const QByteArray &text) {
            QStringEncoder encoder(encoding);
            return bom + QByteArray(encoder.encode(QString::fromUtf8(text)));
        };
        const QByteArray before = encoded(plist(
            "Gull & Co", "\t<key>CFBundleIdentifier</key>\n\t<string>com.example.gull &amp; co</string>\n"));
        QCOMPARE(PlistRewrite::stringOf(before, QStringLiteral("CFBundleIdentifier")),
            QStringLiteral("com.example.gull & co"));
        QCOMPARE(PlistRewrite::stringOf(before, QStringLiteral("CFBundleName")), std::nullopt);
        const PlistRewrite::Result result = PlistRewrite::setStringOf(
            before, QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.gull-copy"));
        QCOMPARE(result.status, PlistRewrite::Status::Changed);
        QCOMPARE(result.bytes,
            encoded(plist(
                "Gull & Co", "\t<key>CFBundleIdentifier</key>\n\t<string>com.example.gull-copy</string>\n")));
        QCOMPARE(
            PlistRewrite::setStringOf(before, QStringLiteral("CFBundleName"), QStringLiteral("x")).status,
            PlistRewrite::Status::NoOccurrence);
    }
};

QTEST_GUILESS_MAIN(PlistRewriteTest)
#include "tst_plistrewrite.moc"
