#include "textview/DeferredSpellChecker.h"
#include "textview/HunspellSpellChecker.h"
#include "textview/LineNumberGutter.h"
#include "textview/SpellChecker.h"
#include "textview/TextViewSettings.h"
#include "textview/WordListSpellChecker.h"

#include "TestFiles.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// The text view's parts that need no window: the words checked for spelling
// and the checkers, the View settings file.
class TextViewPartsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        settings.showPage = true;
        QVERIFY(settings.save(path));
        QCOMPARE(TextViewSettings::load(path), settings);
        QCOMPARE(TestFiles::read(path),
            QByteArray("syntax-colouring=on\nline-numbers=off\nspell-checking=off\npage-view=on\n"));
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
