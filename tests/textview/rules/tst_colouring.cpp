/*
 * Checks the colouring grammars for CSS, JavaScript, HTML and XML through grammar::Lexer. kindsOf
 * lexes a snippet one line at a time, passing each line's end state into the next. It spreads each
 * line's spans into one kind per character, with an extra Plain entry at each line end so the
 * indices match the snippet. kinds() then finds each expected text in order and checks every
 * character in it. The other tests check the lexer's limits directly: bounded states under deep
 * nesting, spans that cover lines cut off mid-rule, where a slash starts a pattern, work that
 * grows with the line, plain colouring of over-long lines, and choosing a grammar by file name.
 */
#include "textview/rules/Grammar.h"
#include "textview/rules/Languages.h"

#include <QTest>

using grammar::Lexer;
using grammar::Span;

// Registers TokenKind with Qt's meta-type system so it can be carried in test data.
Q_DECLARE_METATYPE(TokenKind)

namespace {

struct Expectation {
    QString text; // the first occurrence of this text, after any earlier expectation's
    // The kind every character of text must have, line ends excepted.
    TokenKind kind;
};

using Expectations = QList<Expectation>;

// The kind of every character of a snippet, lexed line by line as the view does.
QList<TokenKind> kindsOf(const grammar::Grammar &language, const QString &snippet)
{
    // The state returned for one line goes into the next, so a comment or string still open at a
    // line end carries into the following lines.
    Lexer lexer(language);
    QList<TokenKind> kinds;
    int state = lexer.initialState();
    // Splitting gives one more line than there are newlines, and each line adds a line-end entry,
    // so the list comes out one longer than the snippet: "a\nb" gives four kinds.
    const QStringList lines = snippet.split(u'\n');
    for (const QString &line : lines) {
        std::vector<Span> spans;
        state = lexer.lexLine(line, state, &spans);
        QList<TokenKind> lineKinds(line.size(), TokenKind::Plain);
        int covered = 0;
        for (const Span &span : spans) {
            // A gap, or coverage that stops short, is only warned about; the characters left out
            // stay Plain and fail only if an expectation names them.
            if (span.start != covered)
                qWarning("spans leave a gap at %d", covered);
            for (int i = span.start; i < span.start + span.length; ++i)
                lineKinds[i] = span.kind;
            covered = span.start + span.length;
        }
        if (covered != line.size())
            qWarning("spans do not cover the line: %d of %lld", covered, qlonglong(line.size()));
        kinds += lineKinds;
        kinds += TokenKind::Plain; // the line end
    }
    return kinds;
}

const char *kindName(TokenKind kind)
{
    // The names are looked up by the enum's integer value, so they must follow the order of
    // TokenKind's enumerators; there are 21 of them.
    static const char *const names[] = { "Plain", "Text", "Comment", "String", "Number", "Keyword",
        "Selector", "Property", "Value", "AtRule", "Colour", "Important", "Function", "Url", "Tag",
        "Attribute", "AttributeValue", "Entity", "CData", "Regex", "Declaration" };
    return names[int(kind)];
}

} // namespace

// Lets an Expectations list be used as a QTest data column.
Q_DECLARE_METATYPE(Expectations)

// The colouring tables: for each snippet, the kind of each piece of it.
class ColouringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kinds_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<Expectations>("expected");
        using K = TokenKind;

        QTest::newRow("css rule") << "css"
                                  << "h1.title, #main a:hover { color: #fff; margin: 0 4px; }"
                                  << Expectations { { "h1.title, #main a:hover ", K::Selector },
                                         { "color", K::Property }, { "#fff", K::Colour },
                                         { "margin", K::Property }, { "0", K::Number },
                                         { "4px", K::Number } };
        // A comment opener inside a string stays part of the string, and the declaration after it
        // colours normally.
        QTest::newRow("css comment inside a string")
            << "css"
            << "a { content: \"/* not a comment */\"; color: red; }"
            << Expectations { { "\"/* not a comment */\"", K::String }, { "color", K::Property },
                   { "red", K::Value } };
        QTest::newRow("css string inside a comment")
            << "css"
            << "/* say \"hello\" */ p { margin: 0 }"
            << Expectations { { "/* say \"hello\" */", K::Comment }, { "p ", K::Selector },
                   { "margin", K::Property } };
        // The comment's state carries across five line ends, and the braces inside it do not open
        // a rule.
        QTest::newRow("css comment over six lines")
            << "css"
            << "a { color: red; }\n/* one\ntwo { color: blue; }\nthree\nfour\nfive\nsix */ b { top: 0 }"
            << Expectations { { "color", K::Property }, { "/* one", K::Comment },
                   { "two { color: blue; }", K::Comment }, { "five", K::Comment }, { "six */", K::Comment },
                   { "b ", K::Selector }, { "top", K::Property }, { "0", K::Number } };
        // The unclosed string stops at its line's end; the second line is not checked, and by the
        // third line rules colour as usual again.
        QTest::newRow("css unterminated string")
            << "css"
            << "a { content: \"open; top: 0;\n  color: red; }\nb { color: blue; }"
            << Expectations { { "\"open; top: 0;", K::String }, { "b ", K::Selector },
                   { "color", K::Property }, { "blue", K::Value } };
        // The url(...) span takes in the quotes, the semicolon and the double slash inside it, so
        // none of them ends the value or starts a comment.
        QTest::newRow("css data url")
            << "css"
            << "a { background: url(data:image/svg+xml;charset=utf8,%3Csvg "
               "xmlns='http://www.w3.org/2000/svg'%3E) "
               "no-repeat; color: red }"
            << Expectations { { "background", K::Property },
                   { "url(data:image/svg+xml;charset=utf8,%3Csvg xmlns='http://www.w3.org/2000/svg'%3E)",
                       K::Url },
                   { "no-repeat", K::Value }, { "color", K::Property }, { "red", K::Value } };
        // A parenthesis inside quotes does not close the url.
        QTest::newRow("css quoted url with a parenthesis")
            << "css"
            << "a { background: url(\"x(1).png\") top; }"
            << Expectations { { "url(\"x(1).png\")", K::Url }, { "top", K::Value } };
        QTest::newRow("css important")
            << "css"
            << "a { color: red !important; top: 0 }"
            << Expectations { { "!important", K::Important }, { "top", K::Property } };
        // Inside two nested at-rules, and in the rule after them, selectors and properties colour
        // as they do at top level.
        QTest::newRow("css nested media")
            << "css"
            << "@media screen {\n  @media (min-width: 600px) {\n    a { color: red; }\n  }\n}\nb { color: "
               "blue }"
            << Expectations { { "@media", K::AtRule }, { "screen", K::Value }, { "@media", K::AtRule },
                   { "600px", K::Number }, { "a ", K::Selector }, { "color", K::Property },
                   { "red", K::Value }, { "b ", K::Selector }, { "color", K::Property },
                   { "blue", K::Value } };
        // Inside @font-face, names are properties, not selectors.
        QTest::newRow("css font-face holds declarations")
            << "css"
            << "@font-face { font-family: \"Web\"; src: url(web.woff); }\nb { top: 0 }"
            << Expectations { { "@font-face", K::AtRule }, { "font-family", K::Property },
                   { "\"Web\"", K::String }, { "src", K::Property }, { "url(web.woff)", K::Url },
                   { "b ", K::Selector } };
        QTest::newRow("css colour functions")
            << "css"
            << "a { color: rgba(0, 0, 0, .5); width: calc(100% - 2em) }"
            << Expectations { { "rgba", K::Function }, { ".5", K::Number }, { "calc", K::Function },
                   { "100%", K::Number }, { "2em", K::Number } };
        QTest::newRow("css import") << "css"
                                    << "@import url(\"base.css\");\na { top: 0 }"
                                    << Expectations { { "@import", K::AtRule },
                                           { "url(\"base.css\")", K::Url }, { "a ", K::Selector } };

        // total is Plain because only reserved words are keywords, and hex and exponent numbers
        // each form a single Number span.
        QTest::newRow("js keywords, strings and numbers")
            << "js"
            << "var total = 0x1F + 2.5e-3; // sum\nif (a) { return 'x'; }"
            << Expectations { { "var", K::Keyword }, { "total", K::Plain }, { "0x1F", K::Number },
                   { "2.5e-3", K::Number }, { "// sum", K::Comment }, { "if", K::Keyword },
                   { "return", K::Keyword }, { "'x'", K::String } };
        QTest::newRow("js comment inside a string")
            << "js"
            << "s = \"// not /* a */ comment\"; t = 1;"
            << Expectations { { "\"// not /* a */ comment\"", K::String }, { "1", K::Number } };
        QTest::newRow("js string inside a comment")
            << "js"
            << "/* it's \"quoted\" */ x = 'y';"
            << Expectations { { "/* it's \"quoted\" */", K::Comment }, { "'y'", K::String } };
        QTest::newRow("js comment over six lines")
            << "js"
            << "a = 1;\n/* one\nvar two = 'x';\nthree\nfour\nfive\nsix */ var b;"
            << Expectations { { "/* one", K::Comment }, { "var two = 'x';", K::Comment },
                   { "six */", K::Comment }, { "var", K::Keyword } };
        QTest::newRow("js unterminated string")
            << "js"
            << "s = 'open;\nvar t = 2;"
            << Expectations { { "'open;", K::String }, { "var", K::Keyword }, { "2", K::Number } };
        // A slash after = or ( opens a pattern, while one after a name or number divides; a slash
        // inside [ ] does not end the pattern.
        QTest::newRow("js regular expression and division")
            << "js"
            << "r = /a[/]b\\//gi; q = x / y / 2; s = (/c/).test(t);"
            << Expectations { { "/a[/]b\\//gi", K::Regex }, { "x / y / ", K::Plain }, { "2", K::Number },
                   { "/c/", K::Regex } };
        // Template literals nest: the code inside ${...} is Plain, and the inner template is a
        // String again.
        QTest::newRow("js template literal")
            << "js"
            << "t = `a ${b + `c`} d`; n = 3;"
            << Expectations { { "`a ", K::String }, { "b + ", K::Plain }, { "`c`", K::String },
                   { " d`", K::String }, { "3", K::Number } };
        // A name that starts with a keyword, such as returned, is not a keyword.
        QTest::newRow("js keyword-like names")
            << "js"
            << "var returned = format;"
            << Expectations { { "var", K::Keyword }, { "returned = format", K::Plain } };

        // Text between tags is Text, and entities inside it are Entity.
        QTest::newRow("html tags, attributes, entities")
            << "html"
            << "<p class=\"note\" id='x'>Fish &amp; chips &#169;</p>"
            << Expectations { { "<p", K::Tag }, { "class", K::Attribute }, { "\"note\"", K::AttributeValue },
                   { "'x'", K::AttributeValue }, { ">", K::Tag }, { "Fish ", K::Text },
                   { "&amp;", K::Entity }, { " chips ", K::Text }, { "&#169;", K::Entity },
                   { "</p>", K::Tag } };
        QTest::newRow("html comment over six lines")
            << "html"
            << "<b>x</b>\n<!-- one\n<p>two</p>\nthree\nfour\nfive\nsix --> <i>seven</i>"
            << Expectations { { "<!-- one", K::Comment }, { "<p>two</p>", K::Comment },
                   { "six -->", K::Comment }, { "<i", K::Tag }, { "seven", K::Text } };
        // Inside <style> the CSS rules apply, and after </style> HTML colouring resumes.
        QTest::newRow("html style element")
            << "html"
            << "<style type=\"text/css\">\n  a { color: red; }\n</style>\n<p>after</p>"
            << Expectations { { "<style", K::Tag }, { "type", K::Attribute }, { "a ", K::Selector },
                   { "color", K::Property }, { "red", K::Value }, { "</style>", K::Tag }, { "<p", K::Tag },
                   { "after", K::Text } };
        // The end tag closes the script even inside a JavaScript string, so the rest of that
        // string reads as HTML text.
        QTest::newRow("html script end inside a js string")
            << "html"
            << "<script>var s = \"</script>\"; x</p>"
            << Expectations { { "<script>", K::Tag }, { "var", K::Keyword }, { "\"", K::String },
                   { "</script>", K::Tag }, { "\"; x", K::Text }, { "</p>", K::Tag } };
        // End tags match regardless of case, and a stray closing brace in the script does not keep
        // the script open.
        QTest::newRow("html script with a brace")
            << "html"
            << "<SCRIPT>\nif (a) { b(); }\n}\n</SCRIPT><p>t</p>"
            << Expectations { { "if", K::Keyword }, { "</SCRIPT>", K::Tag }, { "<p", K::Tag },
                   { "t", K::Text } };
        // A less-than sign with a space after it stays part of the text.
        QTest::newRow("html doctype and less-than")
            << "html"
            << "<!DOCTYPE html>\n<p>a < b</p>"
            << Expectations { { "<!DOCTYPE html>", K::Declaration }, { "a < b", K::Text } };

        // In XML, element content such as Name is Plain, where HTML would give Text.
        QTest::newRow("plist")
            << "xml"
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
               "\t<key>Name</key>\n\t<string>A &lt; B</string>\n<![CDATA[ <x> ]]>\n<!-- c -->\n</dict>"
            << Expectations { { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", K::Declaration },
                   { "<plist", K::Tag }, { "version", K::Attribute }, { "\"1.0\"", K::AttributeValue },
                   { "<key>", K::Tag }, { "Name", K::Plain }, { "&lt;", K::Entity },
                   { "<![CDATA[ <x> ]]>", K::CData }, { "<!-- c -->", K::Comment }, { "</dict>", K::Tag } };
    }

    void kinds()
    {
        QFETCH(QString, language);
        QFETCH(QString, snippet);
        QFETCH(Expectations, expected);
        // Any other language name falls through to XML.
        const grammar::Grammar &grammar = language == "css" ? Languages::css()
            : language == "js"                              ? Languages::javascript()
            : language == "html"                            ? Languages::html()
                                                            : Languages::xml();
        const QList<TokenKind> kinds = kindsOf(grammar, snippet);
        // There is one kind per character plus one for the end of each line, the last line
        // included, so the count is one more than the snippet's length.
        QCOMPARE(kinds.size(), snippet.size() + 1);
        qsizetype from = 0;
        for (const Expectation &expectation : expected) {
            // Searching from the end of the previous match lets the same text, such as a second
            // @media, be checked at its next occurrence.
            const qsizetype at = snippet.indexOf(expectation.text, from);
            QVERIFY2(at >= 0, qPrintable("not in the snippet: " + expectation.text));
            for (qsizetype i = at; i < at + expectation.text.size(); ++i) {
                // Line ends inside an expected text are always Plain, so they are skipped.
                if (snippet.at(i) == u'\n')
                    continue;
                QVERIFY2(kinds.at(i) == expectation.kind,
                    qPrintable(QStringLiteral("\"%1\": character %2 ('%3') is %4, expected %5")
                                   .arg(expectation.text)
                                   .arg(i - at)
                                   .arg(snippet.at(i))
                                   .arg(QLatin1String(kindName(kinds.at(i))),
                                       QLatin1String(kindName(expectation.kind)))));
            }
            from = at + expectation.text.size();
        }
    }

    // Deep nesting in a crafted file neither crashes nor makes states without bound.
    void deepNestingIsBounded()
    {
        Lexer lexer(Languages::javascript());
        int state = lexer.initialState();
        QList<int> states;
        // Each line opens a brace and a parenthesis and closes neither, 10000 levels in all.
        for (int i = 0; i < 10000; ++i) {
            state = lexer.lexLine(QStringLiteral("{ ("), state, nullptr);
            states.append(state);
        }
        QSet<int> distinct(states.begin(), states.end());
        // Fewer than 100 distinct states after 10000 levels shows that the depth is capped, not
        // recorded level by level.
        QVERIFY(distinct.size() < 100);
        std::vector<Span> spans;
        // A line lexed from the deepest state still gives spans.
        lexer.lexLine(QStringLiteral("} var x;"), state, &spans);
        QVERIFY(!spans.empty());
    }

    // Rules whose text needs two characters never read past a line's end.
    void linesEndingMidRule_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        // Each line stops one character into a rule that needs at least one more.
        QTest::newRow("css hash") << "css"
                                  << "a { color: #";
        QTest::newRow("css escape") << "css"
                                    << "a { content: \"\\";
        QTest::newRow("js slash") << "js"
                                  << "x = /";
        QTest::newRow("js number dot") << "js"
                                       << "x = 1.";
        QTest::newRow("html entity") << "html"
                                     << "a &#";
        QTest::newRow("html tag") << "html"
                                  << "<";
        QTest::newRow("xml cdata") << "xml"
                                   << "<![CDA";
    }

    void linesEndingMidRule()
    {
        QFETCH(QString, language);
        QFETCH(QString, line);
        // The file-name suffix picks the grammar, so "x.js" gives JavaScript.
        const grammar::Grammar *grammar = Languages::forFileName("x." + language);
        QVERIFY(grammar);
        Lexer lexer(*grammar);
        std::vector<Span> spans;
        lexer.lexLine(line, lexer.initialState(), &spans);
        int covered = 0;
        // Spans must follow one another from 0 with no gap or overlap and end exactly at the
        // line's end.
        for (const Span &span : spans) {
            QCOMPARE(span.start, covered);
            covered += span.length;
        }
        QCOMPARE(covered, line.size());
    }

    // Where a "/" opens a pattern and where it divides, and where a pattern ends.
    void regularExpressions_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("patterns");
        QTest::newRow("division") << "a = b / c / d;" << QStringList {};
        QTest::newRow("pattern after =") << "r = /ab+c/gi;" << QStringList { "/ab+c/gi" };
        QTest::newRow("division, then a pattern") << "x = a / 2; y = /b/;" << QStringList { "/b/" };
        QTest::newRow("slash inside a class") << "r = /[/]+/;" << QStringList { "/[/]+/" };
        QTest::newRow("escaped slash") << "r = /a\\/b/;" << QStringList { "/a\\/b/" };
        QTest::newRow("escaped bracket") << "r = /\\[/;" << QStringList { "/\\[/" };
        QTest::newRow("unterminated") << "r = /abc;" << QStringList {};
        QTest::newRow("unterminated class") << "r = /[abc/;" << QStringList {};
        QTest::newRow("escape at the line's end") << "r = /ab\\" << QStringList {};
        QTest::newRow("after return") << "return /x/.test(s);" << QStringList { "/x/" };
        QTest::newRow("after a parenthesis") << "if (/^#/.test(h)) go();" << QStringList { "/^#/" };
        QTest::newRow("two on a line")
            << "s.replace(/a/g, \"b\").split(/,/);" << QStringList { "/a/g", "/,/" };
        // A // comment hides the slashes that follow it.
        QTest::newRow("comment, not a pattern") << "x = 1; // a / b /" << QStringList {};
        // The first "/" opens a class that never closes; a later one still
        // opens a pattern that does.
        QTest::newRow("closed after an unclosed one") << "/[a (/b/" << QStringList { "/b/" };
        // A long line made of these pieces contains no pattern.
        QTest::newRow("slash brackets") << QStringLiteral("(\"/[\" * 3) /[").repeated(2000) << QStringList {};
        // After 2000 openings whose classes never close, a pattern following a parenthesis is
        // still found.
        QTest::newRow("slash brackets, then a pattern")
            << QStringLiteral("/[").repeated(2000) + "(/x/" << QStringList { "/x/" };
    }

    void regularExpressions()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, patterns);
        Lexer lexer(Languages::javascript());
        std::vector<Span> spans;
        lexer.lexLine(line, lexer.initialState(), &spans);
        QStringList found;
        // Only Regex spans are collected, in the order they appear.
        for (const Span &span : spans) {
            if (span.kind == TokenKind::Regex)
                found << line.mid(span.start, span.length);
        }
        QCOMPARE(found, patterns);
    }

    // Lines made to be slow to colour cost a few readings of each character,
    // not a reading of the rest of the line for each one.
    void workGrowsWithTheLine_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        const QString slashes = QStringLiteral("/[").repeated(5000);
        QTest::newRow("js slash brackets") << "js" << slashes;
        QTest::newRow("js unclosed classes after operators")
            << "js" << QStringLiteral("x=/[a;").repeated(2000);
        // Escaped slashes keep the class open to the line's end.
        QTest::newRow("js escapes in a class") << "js"
                                               << "x = /[" + QStringLiteral("\\/").repeated(5000);
        QTest::newRow("html script") << "html"
                                     << "<script>" + slashes;
        // Entity starts that never finish.
        QTest::newRow("html entities") << "html" << QStringLiteral("&a&#1&#x").repeated(2000);
        QTest::newRow("css long colour") << "css"
                                         << "a { color: #" + QStringLiteral("1").repeated(10000);
        QTest::newRow("css keywords") << "css"
                                      << "@font-face" + QStringLiteral("x").repeated(10000);
    }

    void workGrowsWithTheLine()
    {
        QFETCH(QString, language);
        QFETCH(QString, line);
        const grammar::Grammar *grammar = Languages::forFileName("x." + language);
        QVERIFY(grammar);
        Lexer lexer(*grammar);
        std::vector<Span> spans;
        lexer.lexLine(line, lexer.initialState(), &spans);
        // charactersRead() counts the lexer's reads. Allowing at most 16 per character keeps the
        // cost linear, whereas rescanning the rest of the line at each character would grow with
        // the square of these lines' thousands of characters.
        QVERIFY2(lexer.charactersRead() <= 16 * line.size(),
            qPrintable(QStringLiteral("%1 characters read for a line of %2")
                           .arg(lexer.charactersRead())
                           .arg(line.size())));
    }

    // A line too long to colour is one plain span and leaves the state as it
    // was, so the lines after it are coloured as if it were not there.
    void overLongLinesArePlain()
    {
        Lexer lexer(Languages::css());
        // The line ends inside an open comment, so comment holds a state other than the initial
        // one.
        const int comment = lexer.lexLine(QStringLiteral("/* open"), lexer.initialState(), nullptr);
        QString rules;
        // Rules are added 18 characters at a time until the line is longer than
        // longestColouredLine.
        while (rules.size() <= Lexer::longestColouredLine)
            rules += QStringLiteral("a { color: red; } ");
        std::vector<Span> spans;
        // The over-long line returns the state it was given, here the open comment, together with
        // a single Plain span over the whole line.
        QCOMPARE(lexer.lexLine(rules, comment, &spans), comment);
        QCOMPARE(spans, (std::vector<Span> { { 0, int(rules.size()), TokenKind::Plain } }));
        spans.clear();
        const int ruleState = lexer.lexLine(rules, lexer.initialState(), &spans);
        // From the initial state it returns the initial state again, not whatever state its rules
        // would have left.
        QCOMPARE(ruleState, lexer.initialState());
        QCOMPARE(spans.size(), size_t(1));

        // At the limit a line is still coloured.
        spans.clear();
        // Cut to exactly longestColouredLine, the line is coloured normally.
        rules.truncate(Lexer::longestColouredLine);
        lexer.lexLine(rules, lexer.initialState(), &spans);
        QVERIFY(spans.size() > 1);
        QCOMPARE(spans.at(2), (Span { 3, 6, TokenKind::Property }));
    }

    void languageByFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        // The suffix matches regardless of case.
        QTest::newRow("css") << "main.CSS"
                             << "css";
        QTest::newRow("html") << "index.htm"
                              << "html";
        QTest::newRow("js") << "site.js"
                            << "js";
        // A property list is coloured as XML.
        QTest::newRow("plist") << "Info.plist"
                               << "xml";
        // A suffix with no grammar, or no suffix at all, gives null.
        QTest::newRow("plain") << "README.txt"
                               << "";
        QTest::newRow("no suffix") << "LICENSE"
                                   << "";
    }

    void languageByFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, language);
        const grammar::Grammar *found = Languages::forFileName(name);
        const grammar::Grammar *expected = language == "css" ? &Languages::css()
            : language == "html"                             ? &Languages::html()
            : language == "js"                               ? &Languages::javascript()
            : language == "xml"                              ? &Languages::xml()
                                                             : nullptr;
        // Pointers are compared, so forFileName must return the very grammar objects that the
        // Languages accessors return.
        QCOMPARE(found, expected);
    }
};

// Runs without an application object.
QTEST_APPLESS_MAIN(ColouringTest)
#include "tst_colouring.moc"
