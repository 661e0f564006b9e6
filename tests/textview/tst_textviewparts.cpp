#include "textview/DeferredSpellChecker.h"
#include "textview/HunspellSpellChecker.h"
#include "textview/LineNumberGutter.h"
#include "textview/SpellChecker.h"
#include "textview/TextViewSettings.h"
#include "textview/WordListSpellChecker.h"
#include "textview/rules/BracketMatch.h"
#include "textview/rules/ColourSwatches.h"
#include "textview/rules/Languages.h"

#include "TestFiles.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// The text view's parts that need no window: swatches, brackets, the words
// checked for spelling and the checkers, the View settings file.
class TextViewPartsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colourForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("#rgb") << "#f80" << QColor(0xff, 0x88, 0x00);
        QTest::newRow("#rgba") << "#f808" << QColor(0xff, 0x88, 0x00, 0x88);
        QTest::newRow("#rrggbb") << "#1A2b3C" << QColor(0x1a, 0x2b, 0x3c);
        QTest::newRow("#rrggbbaa") << "#1a2b3c80" << QColor(0x1a, 0x2b, 0x3c, 0x80);
        QTest::newRow("rgb()") << "rgb(10, 20, 30)" << QColor(10, 20, 30);
        QTest::newRow("rgb() percentages") << "rgb(100%, 0%, 50%)" << QColor(255, 0, 128);
        QTest::newRow("rgba()") << "rgba(10,20,30,.5)" << QColor(10, 20, 30, 128);
        QTest::newRow("rgb() with slash") << "rgb(10 20 30 / 25%)" << QColor(10, 20, 30, 64);
        QTest::newRow("hsl()") << "hsl(120, 100%, 50%)" << QColor(0, 255, 0);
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
        const QString line
            = "/* red */ .red { color: #fff; border: 1px solid navy; background: rgba(0, 0, 0, .5) "
              "url(red.png); content: \"blue\"; }";
        grammar::Lexer lexer(Languages::css());
        std::vector<grammar::Span> spans;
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
        for (int i = 0; i < 5000; ++i) {
            starts << int(line.size());
            line += forms.at(i % forms.size()) + ", ";
        }
        line += "; }";
        grammar::Lexer lexer(Languages::css());
        std::vector<grammar::Span> spans;
        lexer.lexLine(line, lexer.initialState(), &spans);
        const QList<ColourSwatches::Swatch> swatches = ColourSwatches::find(line, spans);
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
        QTest::newRow("unclosed call, parenthesis far off")
            << "a { color: rgb(10 20 30" + QString(100, u' ') + ") }" << QStringList {};
        QTest::newRow("many unclosed calls") << "a { color: " + QStringLiteral("rgb(1, 2, 3 ").repeated(3000)
                + ") red }" << QStringList { "rgb(1, 2, 3 )", "red" };
        QTest::newRow("closed after unclosed") << "a { color: rgb(1, 2; border: 1px solid rgba(0, 0, 0, .5) }"
                                               << QStringList { "rgba(0, 0, 0, .5)" };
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
        QTest::newRow("after an opening brace") << "a { b(c) }" << 3 << 2 << 9;
        QTest::newRow("before a closing brace") << "a { b(c) }" << 9 << 9 << 2;
        QTest::newRow("nested parentheses") << "f((x)[y])" << 2 << 1 << 8;
        QTest::newRow("square brackets") << "[a[b]c]" << 7 << 6 << 0;
        QTest::newRow("unmatched") << "a { b" << 3 << 2 << -1;
        QTest::newRow("no bracket") << "abc" << 1 << -1 << -1;
    }

    void matchingBracket()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, bracket);
        QFETCH(int, match);
        const auto at = [&text](int pos) {
            return text.at(pos);
        };
        const int found = BracketMatch::bracketAtCaret(at, int(text.size()), caret);
        QCOMPARE(found, bracket);
        QCOMPARE(BracketMatch::matching(at, int(text.size()), found), match);
    }

    void wordsWorthChecking()
    {
        const QString text = "Teh quick fooBar x2 item_a data-id it's dont e.g. café 3px ok";
        QStringList words;
        for (const WordRange &word : wordsToCheck(text))
            words << text.mid(word.start, word.length);
        QCOMPARE(words, (QStringList { "Teh", "quick", "it's", "dont", "café" }));
    }

    void wordListChecker()
    {
        WordListSpellChecker checker({ "colour", "cat", "hat" });
        QVERIFY(checker.isReady());
        QVERIFY(checker.isCorrect("Colour"));
        QVERIFY(!checker.isCorrect("colur"));
        QCOMPARE(checker.suggestions("cot"), (QStringList { "cat" }));
        QCOMPARE(checker.suggestions("bat"), (QStringList { "cat", "hat" }));
    }

    // A real Hunspell with a dictionary made here; a missing one checks nothing.
    void hunspellChecker()
    {
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath("tiny.aff"), "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\n"));
        QVERIFY(TestFiles::write(dir.filePath("tiny.dic"), "3\ncolour\ngarden\ncafé\n"));
        HunspellSpellChecker checker(dir.filePath("tiny.aff"), dir.filePath("tiny.dic"));
#ifdef KESTRELBOX_HAVE_HUNSPELL
        QVERIFY(checker.isReady());
        QVERIFY(checker.isCorrect("colour"));
        QVERIFY(checker.isCorrect("café"));
        QVERIFY(!checker.isCorrect("gardn"));
        QVERIFY(checker.suggestions("gardn").contains("garden"));
#else
        QVERIFY(!checker.isReady());
#endif
        HunspellSpellChecker missing(dir.filePath("none.aff"), dir.filePath("none.dic"));
        QVERIFY(!missing.isReady());
        QVERIFY(missing.isCorrect("anything"));
        QVERIFY(missing.suggestions("anything").isEmpty());
    }

    // The checker is made when first asked, once, and answers as itself.
    void deferredChecker()
    {
        int made = 0;
        DeferredSpellChecker checker([&made]() -> std::unique_ptr<SpellChecker> {
            ++made;
            return std::make_unique<WordListSpellChecker>(QStringList { "colour", "cat" });
        });
        QCOMPARE(made, 0);
        QVERIFY(!checker.isMade());
        QVERIFY(!checker.isCorrect("colur"));
        QCOMPARE(made, 1);
        QVERIFY(checker.isMade());
        QVERIFY(checker.isReady());
        QVERIFY(checker.isCorrect("Colour"));
        QCOMPARE(checker.suggestions("cot"), (QStringList { "cat" }));
        QCOMPARE(made, 1);

        // A maker with nothing to give: nothing is ever reported.
        DeferredSpellChecker nothing([] { return std::unique_ptr<SpellChecker>(); });
        QVERIFY(!nothing.isReady());
        QVERIFY(nothing.isCorrect("colur"));
        QVERIFY(nothing.suggestions("colur").isEmpty());
    }

    // Opening the window does not wait for the user's dictionary: it is
    // looked for when a word is first checked, so one installed meanwhile is
    // found.
    void systemCheckerLooksWhenFirstAsked()
    {
        QTemporaryDir data;
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.filePath("home")));
        const std::unique_ptr<SpellChecker> checker = systemSpellChecker();
        const QString base = data.filePath("hunspell/" + QLocale::system().name());
        QVERIFY(TestFiles::write(base + ".aff", "SET UTF-8\n"));
        QVERIFY(TestFiles::write(base + ".dic", "1\ncolour\n"));
#ifdef KESTRELBOX_HAVE_HUNSPELL
        QVERIFY(checker->isReady());
        QVERIFY(checker->isCorrect("colour"));
        QVERIFY(!checker->isCorrect("colur"));
#else
        QVERIFY(!checker->isReady());
#endif
    }

    // Dictionaries are looked up in the data folders, by locale, then language.
    void dictionaryLookup()
    {
        QTemporaryDir data;
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.filePath("home")));
        QCOMPARE(HunspellSpellChecker::findDictionary("en_US"), QString());
        QVERIFY(TestFiles::write(data.filePath("hunspell/en_GB.aff"), "SET UTF-8\n"));
        QVERIFY(TestFiles::write(data.filePath("hunspell/en_GB.dic"), "1\ncolour\n"));
        QCOMPARE(HunspellSpellChecker::findDictionary("en_GB"), data.filePath("hunspell/en_GB"));
        QCOMPARE(HunspellSpellChecker::findDictionary("en_AU"), data.filePath("hunspell/en_GB"));
        QCOMPARE(HunspellSpellChecker::findDictionary("de_DE"), QString());
    }

    void settingsRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs/Kestrelbox Text View");
        QCOMPARE(TextViewSettings::load(path), TextViewSettings());
        TextViewSettings settings;
        settings.lineNumbers = false;
        settings.spellChecking = false;
        QVERIFY(settings.save(path));
        QCOMPARE(TextViewSettings::load(path), settings);
        QCOMPARE(
            TestFiles::read(path), QByteArray("syntax-colouring=on\nline-numbers=off\nspell-checking=off\n"));
    }

    void garbledSettingsGiveDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("binary") << QByteArray("\x00\x01\xff=off\n", 7);
        QTest::newRow("unknown values") << QByteArray("line-numbers=maybe\nspell-checking=\n");
        QTest::newRow("unknown keys") << QByteArray("colour-scheme=off\n");
    }

    void garbledSettingsGiveDefaults()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(TestFiles::write(dir.filePath("settings"), content));
        QCOMPARE(TextViewSettings::load(dir.filePath("settings")), TextViewSettings());
        // A folder where the file should be is not read.
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QCOMPARE(TextViewSettings::load(dir.filePath("folder")), TextViewSettings());
    }

    void gutterDigits()
    {
        QCOMPARE(LineNumberGutter::digitsFor(0), 3);
        QCOMPARE(LineNumberGutter::digitsFor(999), 3);
        QCOMPARE(LineNumberGutter::digitsFor(1000), 4);
        QCOMPARE(LineNumberGutter::digitsFor(250000), 6);
    }
};

QTEST_GUILESS_MAIN(TextViewPartsTest)
#include "tst_textviewparts.moc"
