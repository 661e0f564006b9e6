/*
 * Tests colour parsing, swatch finding and bracket matching. ColourSwatches::parse turns one
 * colour text into a QColor or into nothing. find takes a line together with the spans that the
 * CSS lexer produced for it, and returns the start, length and colour of each swatch, so the lexer
 * must run on the line first. BracketMatch reads text through a character accessor and a length:
 * it finds the bracket at the caret and then its partner, giving -1 when there is none.
 */
#include "textview/rules/BracketMatch.h"
#include "textview/rules/ColourSwatches.h"
#include "textview/rules/Grammar.h"
#include "textview/rules/Languages.h"

#include <QTest>

// The colour swatches shown beside colour values, and the bracket matching
// the caret.
class SwatchesAndBracketsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colourForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // Each digit of the short form is doubled: f, 8 and 0 become ff, 88 and 00.
        QTest::newRow("#rgb") << "#f80" << QColor(0xff, 0x88, 0x00);
        QTest::newRow("#rgba") << "#f808" << QColor(0xff, 0x88, 0x00, 0x88);
        QTest::newRow("#rrggbb") << "#1A2b3C" << QColor(0x1a, 0x2b, 0x3c);
        QTest::newRow("#rrggbbaa") << "#1a2b3c80" << QColor(0x1a, 0x2b, 0x3c, 0x80);
        QTest::newRow("rgb()") << "rgb(10, 20, 30)" << QColor(10, 20, 30);
        // 50% of 255 is 127.5, which is expected as 128.
        QTest::newRow("rgb() percentages") << "rgb(100%, 0%, 50%)" << QColor(255, 0, 128);
        // An alpha of .5 gives 127.5; colourForms allows an alpha off by one, so 127 also passes.
        QTest::newRow("rgba()") << "rgba(10,20,30,.5)" << QColor(10, 20, 30, 128);
        // The slash form carries alpha as a percentage, and 25% of 255 is 63.75, expected as 64.
        QTest::newRow("rgb() with slash") << "rgb(10 20 30 / 25%)" << QColor(10, 20, 30, 64);
        QTest::newRow("hsl()") << "hsl(120, 100%, 50%)" << QColor(0, 255, 0);
        // The hue may carry a deg unit.
        QTest::newRow("hsla()") << "hsla(240deg, 100%, 50%, 1)" << QColor(0, 0, 255);
        QTest::newRow("named") << "olivedrab" << QColor(107, 142, 35);
        QTest::newRow("named in capitals") << "Red" << QColor(255, 0, 0);
    }

    void colourForms()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        const std::optional<QColor> parsed = ColourSwatches::parse(text);
        QVERIFY(parsed);
        // rgb() drops alpha by making the colour opaque, so only red, green and blue must match
        // exactly; alpha is checked separately with a tolerance of one for rounding.
        QCOMPARE(parsed->rgb(), colour.rgb());
        QVERIFY2(
            std::abs(parsed->alpha() - colour.alpha()) <= 1, qPrintable(QString::number(parsed->alpha())));
    }

    void notColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("five digits") << "#12345";
        QTest::newRow("not hex") << "#ggg";
        QTest::newRow("keyword") << "inherit";
        // transparent is expected to give no colour, like the other keywords.
        QTest::newRow("transparent") << "transparent";
        QTest::newRow("other function") << "calc(1px + 2px)";
        QTest::newRow("two arguments") << "rgb(1, 2)";
        QTest::newRow("not numbers") << "rgb(a, b, c)";
    }

    void notColours()
    {
        QFETCH(QString, text);
        QVERIFY(!ColourSwatches::parse(text));
    }

    // Colours are found in values only, and each form where it stands.
    void swatchesInALine()
    {
        // red and blue also appear in a comment, in a selector, in a url and in a string, none of
        // which is a value, so only three swatches are expected.
        const QString line
            = "/* red */ .red { color: #fff; border: 1px solid navy; background: rgba(0, 0, 0, .5) "
              "url(red.png); content: \"blue\"; }";
        grammar::Lexer lexer(Languages::css());
        std::vector<grammar::Span> spans;
        // find relies on these spans to tell values from comments, selectors and strings.
        lexer.lexLine(line, lexer.initialState(), &spans);
        const QList<ColourSwatches::Swatch> swatches = ColourSwatches::find(line, spans);
        QStringList found;
        for (const ColourSwatches::Swatch &swatch : swatches)
            found << line.mid(swatch.start, swatch.length);
        QCOMPARE(found, (QStringList { "#fff", "navy", "rgba(0, 0, 0, .5)" }));
        QCOMPARE(swatches.at(1).colour, QColor(0, 0, 128));
    }

    // Every colour of a line with thousands of them, each where it stands.
    void swatchesOnALineOfManyColours()
    {
        const QStringList forms { "#a0b", "navy", "rgb(1, 2, 3)", "hsl(120, 100%, 50%)", "#1a2b3c80" };
        const QList<QColor> colours { QColor(0xaa, 0x00, 0xbb), QColor(0, 0, 128), QColor(1, 2, 3),
            QColor(0, 255, 0), QColor(0x1a, 0x2b, 0x3c, 0x80) };
        QString line = "a { background: ";
        QList<int> starts;
        // Each start is recorded before its form is appended, so starts[i] is where form i % 5
        // begins.
        for (int i = 0; i < 5000; ++i) {
            starts << int(line.size());
            line += forms.at(i % forms.size()) + ", ";
        }
        line += "; }";
        grammar::Lexer lexer(Languages::css());
        std::vector<grammar::Span> spans;
        lexer.lexLine(line, lexer.initialState(), &spans);
        const QList<ColourSwatches::Swatch> swatches = ColourSwatches::find(line, spans);
        // An exact count shows that no colour is missed or merged with its neighbour.
        QCOMPARE(swatches.size(), starts.size());
        for (qsizetype i = 0; i < swatches.size(); ++i) {
            const ColourSwatches::Swatch &swatch = swatches.at(i);
            QCOMPARE(swatch.start, starts.at(i));
            QCOMPARE(line.mid(swatch.start, swatch.length), forms.at(i % forms.size()));
            QCOMPARE(swatch.colour.rgba(), colours.at(i % colours.size()).rgba());
        }
    }

    // A colour function is short: an unclosed one is no colour, however far
    // off the next parenthesis is, and words too long to name a colour are
    // not looked up.
    void longCallsAndWordsAreNoColours_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("found");
        // The closing parenthesis lies 100 spaces off, too far for a colour call, so nothing is
        // found.
        QTest::newRow("unclosed call, parenthesis far off")
            << "a { color: rgb(10 20 30" + QString(100, u' ') + ") }" << QStringList {};
        // Only the last of the 3000 calls closes within reach, giving "rgb(1, 2, 3 )", followed by
        // red.
        QTest::newRow("many unclosed calls") << "a { color: " + QStringLiteral("rgb(1, 2, 3 ").repeated(3000)
                + ") red }" << QStringList { "rgb(1, 2, 3 )", "red" };
        // rgb(1, 2 never closes before the semicolon; the rgba after it is still found.
        QTest::newRow("closed after unclosed") << "a { color: rgb(1, 2; border: 1px solid rgba(0, 0, 0, .5) }"
                                               << QStringList { "rgba(0, 0, 0, .5)" };
        // A 15000-letter word is too long to name a colour, while blue after it is still found.
        QTest::newRow("long word") << "a { color: " + QStringLiteral("red").repeated(5000) + " blue }"
                                   << QStringList { "blue" };
    }

    void longCallsAndWordsAreNoColours()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, found);
        grammar::Lexer lexer(Languages::css());
        std::vector<grammar::Span> spans;
        lexer.lexLine(line, lexer.initialState(), &spans);
        QStringList texts;
        for (const ColourSwatches::Swatch &swatch : ColourSwatches::find(line, spans))
            texts << line.mid(swatch.start, swatch.length);
        QCOMPARE(texts, found);
    }

    void matchingBracket_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("bracket");
        QTest::addColumn<int>("match");
        // The caret at 3 follows the { at 2, and the match is the } at 9.
        QTest::newRow("after an opening brace") << "a { b(c) }" << 3 << 2 << 9;
        // The space before the caret is no bracket, so the } after it at 9 is taken.
        QTest::newRow("before a closing brace") << "a { b(c) }" << 9 << 9 << 2;
        // Both sides of caret 2 are brackets, and the one before it wins; the match at 8 skips the
        // inner () and [] pairs.
        QTest::newRow("nested parentheses") << "f((x)[y])" << 2 << 1 << 8;
        // At the end of the text the ] at 6 is matched backwards to the [ at 0.
        QTest::newRow("square brackets") << "[a[b]c]" << 7 << 6 << 0;
        QTest::newRow("unmatched") << "a { b" << 3 << 2 << -1;
        // With no bracket found, matching is given -1 and is expected to return -1.
        QTest::newRow("no bracket") << "abc" << 1 << -1 << -1;
    }

    void matchingBracket()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, bracket);
        QFETCH(int, match);
        // BracketMatch reads characters only through this accessor, with the length passed
        // separately.
        const auto at = [&text](int pos) {
            return text.at(pos);
        };
        const int found = BracketMatch::bracketAtCaret(at, int(text.size()), caret);
        QCOMPARE(found, bracket);
        QCOMPARE(BracketMatch::matching(at, int(text.size()), found), match);
    }
};

QTEST_GUILESS_MAIN(SwatchesAndBracketsTest)
#include "tst_swatchesandbrackets.moc"
