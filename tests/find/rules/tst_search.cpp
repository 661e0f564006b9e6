/*
 * Checks the find and replace rules apart from any view: searchText moving a SearchState, the
 * actions FindWindowRules returns for Find, Replace and Replace All and when they are enabled, and
 * replaceFirst and replaceAll compared with ReplaceSteps applied a step at a time. Each
 * data-driven slot reads its rows from the matching _data table through QFETCH and QTEST. The
 * tables show matching that ignores case, non-ASCII letters included, and a find-next that stops
 * at the end rather than wrapping.
 */
#include "find/rules/FindWindowRules.h"
#include "find/rules/ReplaceSteps.h"
#include "find/rules/SearchState.h"
#include "find/rules/TextReplace.h"

#include <QTest>

namespace {

// Gives count copies of "some line\n", ten characters each, then last: lines(29, ...) starts last
// at offset 290, on the thirtieth line.
QString lines(int count, const QString &last)
{
    return QStringLiteral("some line\n").repeated(count) + last;
}

// Applies Replace All a step at a time, as the view does with a long text,
// each step's matches starting within span characters of its first.
QString replacedInSteps(
    const QString &text, const QString &find, const QString &replacement, qsizetype span, int *count)
{
    // The edits are applied in order to a copy, so each edit's position is read against the text
    // as the earlier edits left it.
    QString edited = text;
    ReplaceSteps steps(text, find, replacement);
    int edits = 0;
    // next(span) yields edits until it returns an empty optional.
    while (const std::optional<ReplaceSteps::Edit> edit = steps.next(span)) {
        edited.replace(edit->position, edit->length, edit->text);
        ++edits;
    }
    *count = int(steps.count());
    // One match per step when the span is no longer than the search.
    if (span <= find.size() && edits != steps.count())
        return QStringLiteral("steps of more than one match");
    if (steps.result() != edited)
        return QStringLiteral("the steps' own result differs: ") + steps.result();
    // Each failure returns a sentence instead of text, so the QTEST against the expected text
    // shows which check failed.
    return steps.done() ? edited : QStringLiteral("not done");
}

} // namespace

class SearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // startBefore and startAfter are state.startSearch before and after the search; scrollLine is
    // -1 in each single-line row here.
    void searchText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("s");
        QTest::addColumn<int>("startBefore");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<int>("startAfter");
        QTest::addColumn<int>("scrollLine");

        const QString alpha = QStringLiteral("Alpha beta ALPHA");
        const QString a = QStringLiteral("alpha");
        // startAfter is one past the match's end, plus one: 0 + 5 + 1 = 6.
        QTest::newRow("first of two") << alpha << a << 0 << true << 0 << 5 << 6 << -1;
        // The search begins one before startSearch, so start 1 still finds the match at 0 and
        // start 7 finds "beta" at 6.
        QTest::newRow("start 1 is the beginning too") << alpha << a << 1 << true << 0 << 5 << 6 << -1;
        QTest::newRow("find-next, other case") << alpha << a << 6 << true << 11 << 5 << 17 << -1;
        // A failed search leaves startSearch as it was, here 17, with no wrap to the start.
        QTest::newRow("after the last: beep") << alpha << a << 17 << false << 0 << 0 << 17 << -1;
        QTest::newRow("far beyond the end") << alpha << a << 1000 << false << 0 << 0 << 1000 << -1;
        QTest::newRow("no match") << alpha << QStringLiteral("gamma") << 0 << false << 0 << 0 << 0 << -1;
        QTest::newRow("match at position p itself")
            << alpha << QStringLiteral("beta") << 7 << true << 6 << 4 << 11 << -1;
        QTest::newRow("non-ASCII, ignoring case")
            << QStringLiteral("Straße ÄRGER") << QStringLiteral("ärger") << 0 << true << 7 << 5 << 13 << -1;
        // The match sits at 290 + 4 = 294, and startAfter is 294 + 6 + 1 = 301.
        QTest::newRow("middle of line 30") << lines(29, QStringLiteral("abc needle def"))
                                           << QStringLiteral("needle") << 0 << true << 294 << 6 << 301 << 28;
        // The count includes the character after the match.
        QTest::newRow("match ending its line")
            << QStringLiteral("abc\ndef") << QStringLiteral("abc") << 0 << true << 0 << 3 << 4 << 0;
        // An empty search never finds and leaves the start at 3.
        QTest::newRow("empty search: beep") << alpha << QString() << 3 << false << 0 << 0 << 3 << -1;
        // " beta" does not occur in "x-beta", so its trimmed form "beta" is found at 2 with length
        // 4.
        QTest::newRow("only the trimmed text occurs")
            << QStringLiteral("x-beta") << QStringLiteral(" beta") << 0 << true << 2 << 4 << 7 << -1;
        // The search as typed wins whenever it occurs, here at 7 with length 5, even though
        // trimmed "beta" occurs earlier at 0.
        QTest::newRow("untrimmed occurs later than trimmed")
            << QStringLiteral("beta, a beta") << QStringLiteral(" beta") << 0 << true << 7 << 5 << 13 << -1;
        // Trimmed "beta" occurs only at 0, before where a search from start 2 begins, so nothing
        // is found.
        QTest::newRow("trimmed occurs only before p")
            << QStringLiteral("beta gamma") << QStringLiteral(" beta ") << 2 << false << 0 << 0 << 2 << -1;
        // A search of white space alone is looked for as typed, found at 1 with length 2.
        QTest::newRow("white space alone")
            << QStringLiteral("a  b") << QStringLiteral("  ") << 0 << true << 1 << 2 << 4 << -1;
    }

    void searchText()
    {
        QFETCH(QString, text);
        QFETCH(QString, s);
        QFETCH(int, startBefore);
        QFETCH(bool, found);
        QFETCH(int, startAfter);

        // searchString is preset to show that searchText leaves it alone and moves only
        // startSearch.
        SearchState state { startBefore, QStringLiteral("unchanged") };
        const SearchOutcome outcome = ::searchText(text, s, state);
        QCOMPARE(outcome.found, found);
        QCOMPARE(state.startSearch, startAfter);
        QCOMPARE(state.searchString, QStringLiteral("unchanged"));
        // The selection columns are only compared when found, since the table zeros them
        // otherwise.
        if (found) {
            QTEST(outcome.selectionStart, "selectionStart");
            QTEST(outcome.selectionLength, "selectionLength");
            QTEST(outcome.scrollLine, "scrollLine");
        }
    }

    // Find, find-next, find-next running off the end, then Find again.
    void findSequence()
    {
        const QString text = QStringLiteral("Alpha beta ALPHA");
        SearchState state;
        // Find stores the new string and searches from the beginning; it never sets the text.
        FindAction action = FindWindowRules::find(text, QStringLiteral("alpha"), state);
        QVERIFY(action.acted && action.searched && !action.setsText);
        QCOMPARE(action.search.selectionStart, 0);
        QCOMPARE(state.searchString, QStringLiteral("alpha"));

        // Find-next reuses the stored string from startSearch 6, finds 11, then fails twice, each
        // failure keeping startSearch at 17.
        SearchOutcome next = ::searchText(text, state.searchString, state);
        QVERIFY(next.found);
        QCOMPARE(next.selectionStart, 11);
        QVERIFY(!::searchText(text, state.searchString, state).found);
        QVERIFY(!::searchText(text, state.searchString, state).found);
        QCOMPARE(state.startSearch, 17);

        // A new Find starts over from the beginning despite startSearch 17, and the match at 0
        // gives 0 + 5 + 1 = 6.
        action = FindWindowRules::find(text, QStringLiteral("ALPHA"), state);
        QVERIFY(action.search.found);
        QCOMPARE(action.search.selectionStart, 0);
        QCOMPARE(state.startSearch, 6);
        QCOMPARE(state.searchString, QStringLiteral("ALPHA"));
    }

    void startingAFind()
    {
        SearchState state { 9, QStringLiteral("old") };
        // An empty string is refused with the state untouched; a new one resets startSearch to 0.
        QVERIFY(!FindWindowRules::startFind(QString(), state));
        QCOMPARE(state.startSearch, 9);
        QCOMPARE(state.searchString, QStringLiteral("old"));
        QVERIFY(FindWindowRules::startFind(QStringLiteral("new"), state));
        QCOMPARE(state.startSearch, 0);
        QCOMPARE(state.searchString, QStringLiteral("new"));
    }

    void findWithoutMatch()
    {
        SearchState state { 9, QStringLiteral("old") };
        const FindAction action
            = FindWindowRules::find(QStringLiteral("Alpha"), QStringLiteral("zeta"), state);
        QVERIFY(action.acted);
        QVERIFY(!action.search.found);
        // Even without a match, Find stores the string and leaves startSearch at 0.
        QCOMPARE(state.startSearch, 0);
        QCOMPARE(state.searchString, QStringLiteral("zeta"));
    }

    void replace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("startBefore");
        QTest::addColumn<bool>("acted");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("startAfter");

        const QString cats = QStringLiteral("cat cat");
        const QString cat = QStringLiteral("cat"), dog = QStringLiteral("dog");
        // "cat cat" becomes "dog cat", then "dog" is searched from start 0: found at 0, startAfter
        // 0 + 3 + 1 = 4.
        QTest::newRow("first from the start")
            << cats << cat << dog << 0 << true << QStringLiteral("dog cat") << true << 0 << 4;
        // From start 5 the search begins at 4, after the only "dog", so it fails and keeps 5.
        QTest::newRow("start beyond the replacement: beep")
            << cats << cat << dog << 5 << true << QStringLiteral("dog cat") << false << 0 << 5;
        // The first "Cat" is replaced whatever the start; the search from 6 then finds the later
        // "dog" at 15, so startAfter is 19.
        QTest::newRow("replaces the first whatever the start")
            << QStringLiteral("Cat, cat and a dog") << cat << dog << 6 << true
            << QStringLiteral("dog, cat and a dog") << true << 15 << 19;
        // With no "cat" the text is unchanged, yet the search for "dog" still runs and finds it at
        // 2.
        QTest::newRow("nothing to replace, still searched")
            << QStringLiteral("a dog") << cat << dog << 0 << true << QStringLiteral("a dog") << true << 2
            << 6;
        // An empty replacement or search does nothing: no text, no search, state untouched.
        QTest::newRow("empty replacement")
            << cats << cat << QString() << 0 << false << QString() << false << 0 << 0;
        QTest::newRow("empty search")
            << cats << QString() << dog << 0 << false << QString() << false << 0 << 0;
    }

    // Replace, then search for the replacement from where the last search stopped.
    void replace()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(int, startBefore);
        QFETCH(bool, acted);

        SearchState state { startBefore, QStringLiteral("before") };
        const FindAction action = FindWindowRules::replace(text, find, replacement, state);
        QCOMPARE(action.acted, acted);
        QCOMPARE(action.setsText, acted);
        QCOMPARE(action.searched, acted);
        QTEST(state.startSearch, "startAfter");
        if (!acted) {
            QCOMPARE(state.searchString, QStringLiteral("before"));
            return;
        }
        QTEST(action.newText, "newText");
        QTEST(action.search.found, "found");
        // After a replace the stored search becomes the replacement, so find-next looks for what
        // was put in.
        QCOMPARE(state.searchString, replacement);
        if (action.search.found) {
            QTEST(action.search.selectionStart, "selectionStart");
            QCOMPARE(action.search.selectionLength, replacement.size());
        }
    }

    void replaceAllButton_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("acted");
        QTest::newRow("both fields") << QStringLiteral("cat") << QStringLiteral("dog") << true;
        QTest::newRow("empty replacement") << QStringLiteral("cat") << QString() << false;
        QTest::newRow("empty search") << QString() << QStringLiteral("dog") << false;
    }

    // Replace All changes the text only; the search state is left alone.
    void replaceAllButton()
    {
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, acted);
        const FindAction action
            = FindWindowRules::replaceAll(QStringLiteral("Cat cat CAT"), find, replacement);
        QCOMPARE(action.acted, acted);
        // replaceAllActs gives the same answer as replaceAll's acted for each row.
        QCOMPARE(FindWindowRules::replaceAllActs(find, replacement), acted);
        QCOMPARE(action.setsText, acted);
        // Replace All never searches, so the search state is left alone.
        QVERIFY(!action.searched);
        if (acted)
            QCOMPARE(action.newText, QStringLiteral("dog dog dog"));
    }

    void replacingNeedsAnEditableView()
    {
        // replaceAllEnabled needs both arguments true; replaceEnabled follows its one argument.
        QVERIFY(FindWindowRules::replaceAllEnabled(true, true));
        QVERIFY(!FindWindowRules::replaceAllEnabled(false, true));
        QVERIFY(!FindWindowRules::replaceAllEnabled(true, false));
        QVERIFY(FindWindowRules::replaceEnabled(true));
        QVERIFY(!FindWindowRules::replaceEnabled(false));
    }

    void replacing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("all");
        QTest::addColumn<int>("matches");
        QTest::newRow("any case") << QStringLiteral("Cat cat CAT") << QStringLiteral("cat")
                                  << QStringLiteral("dog") << QStringLiteral("dog cat CAT")
                                  << QStringLiteral("dog dog dog") << 3;
        // Matches are taken left to right without overlap: "aa" at 0 and 2, the fifth "a" left
        // alone, giving "bba".
        QTest::newRow("no overlap") << QStringLiteral("aaaaa") << QStringLiteral("aa") << QStringLiteral("b")
                                    << QStringLiteral("baaa") << QStringLiteral("bba") << 2;
        // Inserted text is not searched again, so "Cats" holding "cat" does not recurse.
        QTest::newRow("replacement holds the search")
            << QStringLiteral("cat cat") << QStringLiteral("cat") << QStringLiteral("Cats")
            << QStringLiteral("Cats cat") << QStringLiteral("Cats Cats") << 2;
        // The replacement goes in literally: "$0", "\\1" and "&" are not expanded.
        QTest::newRow("inserted as typed")
            << QStringLiteral("a.b") << QStringLiteral(".") << QStringLiteral("$0\\1&")
            << QStringLiteral("a$0\\1&b") << QStringLiteral("a$0\\1&b") << 1;
        QTest::newRow("non-ASCII") << QStringLiteral("Ärger ärger") << QStringLiteral("ÄRGER")
                                   << QStringLiteral("Ruhe") << QStringLiteral("Ruhe ärger")
                                   << QStringLiteral("Ruhe Ruhe") << 2;
        QTest::newRow("match at both ends")
            << QStringLiteral("xyx") << QStringLiteral("x") << QStringLiteral("zz") << QStringLiteral("zzyx")
            << QStringLiteral("zzyzz") << 2;
        // "b\na" matches at 1 and, ignoring case, at 4 ("b\nA"), giving "a" + "-" + "-" + "B".
        QTest::newRow("shorter replacement, across lines")
            << QStringLiteral("ab\nab\nAB") << QStringLiteral("b\na") << QStringLiteral("-")
            << QStringLiteral("a-b\nAB") << QStringLiteral("a--B") << 2;
        QTest::newRow("no match") << QStringLiteral("abc") << QStringLiteral("d") << QStringLiteral("e")
                                  << QStringLiteral("abc") << QStringLiteral("abc") << 0;
        // An empty search changes nothing and counts no matches.
        QTest::newRow("empty search changes nothing")
            << QStringLiteral("abc") << QString() << QStringLiteral("e") << QStringLiteral("abc")
            << QStringLiteral("abc") << 0;
        QTest::newRow("empty text") << QString() << QStringLiteral("a") << QStringLiteral("b") << QString()
                                    << QString() << 0;
    }

    // Replace All in one pass and in steps give the same text.
    void replacing()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QTEST(replaceFirst(text, find, replacement), "first");
        QTEST(replaceAll(text, find, replacement), "all");
        // Span 1 forces one match per step for these searches; 1000 is longer than every text in
        // the table.
        for (const qsizetype span : { 1, 4, 1000 }) {
            int count = -1;
            QTEST(replacedInSteps(text, find, replacement, span, &count), "all");
            QTEST(count, "matches");
        }
    }

    // A long text with many matches gives what Qt's own replace gives.
    void replaceAllAgreesWithQString()
    {
        // Of the 5000 pieces, 1667 are "Word " and 1667 are "wORD, ", so the search matches 3334
        // times.
        QString text;
        for (int i = 0; i < 5000; ++i)
            text += (i % 3 == 0  ? QStringLiteral("Word ")
                    : i % 3 == 1 ? QStringLiteral("wORD, ")
                                 : QStringLiteral("x\n"));
        QString expected = text;
        // QString's own case-insensitive replace is the reference.
        expected.replace(QStringLiteral("word"), QStringLiteral("other"), Qt::CaseInsensitive);
        QCOMPARE(replaceAll(text, QStringLiteral("word"), QStringLiteral("other")), expected);
        int count = 0;
        // Span 4 equals the length of "word", so the one-match-per-step check in replacedInSteps
        // runs too.
        for (const qsizetype span : { 4, 100, 20000 }) {
            QCOMPARE(replacedInSteps(text, QStringLiteral("word"), QStringLiteral("other"), span, &count),
                expected);
            QCOMPARE(count, 3334);
        }
        expected = text;
        // A shorter replacement checks edits that shrink the text as they go.
        expected.replace(QStringLiteral("word"), QStringLiteral("w"), Qt::CaseInsensitive);
        QCOMPARE(replaceAll(text, QStringLiteral("word"), QStringLiteral("w")), expected);
        QCOMPARE(replacedInSteps(text, QStringLiteral("word"), QStringLiteral("w"), 50, &count), expected);
    }
};

// Runs the tests with a QCoreApplication, needing no display.
QTEST_GUILESS_MAIN(SearchTest)
#include "tst_search.moc"
