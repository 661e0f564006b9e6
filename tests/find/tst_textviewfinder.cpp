#include "find/TextViewFinder.h"
#include "find/rules/SearchState.h"
#include "find/rules/TextReplace.h"
#include "textview/TextView.h"

#include "DocumentText.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

namespace {

struct Outcomes {
    QList<SearchOutcome> shown;
    QList<SearchState> states; // the state as each outcome was shown
};

// A view, its search state and a finder, with every outcome shown kept.
struct Finding {
    TextView view;
    SearchState state;
    Outcomes outcomes;
    TextViewFinder finder;

    explicit Finding(const QString &text)
        : finder(&view, state, [this](const SearchOutcome &outcome) {
            outcomes.shown.append(outcome);
            outcomes.states.append(state);
        })
    {
        view.setPlainText(text);
    }

    // Asks for find-next count times, then waits for every outcome.
    bool findNext(int count)
    {
        const qsizetype wanted = outcomes.shown.size() + count;
        for (int i = 0; i < count; ++i)
            finder.findNext();
        return QTest::qWaitFor([&] { return outcomes.shown.size() >= wanted && !finder.isSearching(); });
    }
};

bool sameOutcome(const SearchOutcome &a, const SearchOutcome &b)
{
    return a.found == b.found && a.selectionStart == b.selectionStart
        && a.selectionLength == b.selectionLength && a.scrollLine == b.scrollLine;
}

// The text view's text for the finder tests: matches in every case, spread
// over lines, with white space around some.
QString sampleText()
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("line %1: Margin margin MARGIN  padding\n").arg(i);
    return text + QStringLiteral("Straße ÄRGER end");
}

} // namespace

// Find-next and Replace All in a text over the threshold (searched on another
// thread, replaced in steps) give exactly what they give at once in a short
// one; the view cannot be changed while a Replace All goes on.
class TextViewFinderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        TextViewFinder::setBackgroundThreshold(TextViewFinder::defaultBackgroundThreshold);
        TextViewFinder::setSlice(TextViewFinder::defaultSliceNanoseconds, TextViewFinder::defaultStretch);
    }

    void findNextAgrees_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("repeats");
        QTest::newRow("any case, from the start") << QStringLiteral("margin") << 0 << 5;
        QTest::newRow("upper case asked") << QStringLiteral("MARGIN") << 0 << 3;
        QTest::newRow("from the middle") << QStringLiteral("margin") << 700 << 3;
        QTest::newRow("white space around") << QStringLiteral(" padding ") << 0 << 3;
        QTest::newRow("non-ASCII") << QStringLiteral("ärger") << 0 << 2;
        QTest::newRow("no match: beep") << QStringLiteral("needle") << 0 << 2;
        QTest::newRow("past the last: beep, no wrap") << QStringLiteral("end") << 1700 << 3;
    }

    void findNextAgrees()
    {
        QFETCH(QString, search);
        QFETCH(int, start);
        QFETCH(int, repeats);
        std::vector<Outcomes> runs;
        for (const qsizetype threshold : { TextViewFinder::defaultBackgroundThreshold, qsizetype(0) }) {
            TextViewFinder::setBackgroundThreshold(threshold);
            Finding finding(sampleText());
            finding.state = { start, search };
            for (int i = 0; i < repeats; ++i)
                QVERIFY(finding.findNext(1));
            runs.push_back(finding.outcomes);
        }
        const Outcomes &atOnce = runs[0], &inBackground = runs[1];
        QCOMPARE(inBackground.shown.size(), repeats);
        QCOMPARE(atOnce.shown.size(), repeats);
        for (int i = 0; i < repeats; ++i) {
            QVERIFY2(sameOutcome(atOnce.shown[i], inBackground.shown[i]), qPrintable(QString::number(i)));
            QCOMPARE(inBackground.states[i].startSearch, atOnce.states[i].startSearch);
        }
        // The table means something: the first search finds, except where no match is asked for.
        QCOMPARE(atOnce.shown[0].found, search != QStringLiteral("needle") && start < 1700);
    }

    // Find-next asked for several times before the first outcome comes goes
    // on from each outcome in turn.
    void findNextAskedAgainGoesOn()
    {
        TextViewFinder::setBackgroundThreshold(0);
        Finding finding(sampleText());
        finding.state = { 0, QStringLiteral("margin") };
        QVERIFY(finding.findNext(4));
        QCOMPARE(finding.outcomes.shown.size(), 4);
        const QList<int> starts { 8, 15, 22, 46 };
        for (int i = 0; i < 4; ++i)
            QCOMPARE(finding.outcomes.shown[i].selectionStart, starts[i]);
    }

    // An edit made while a search runs makes it search the edited text.
    void anEditMeanwhileIsSearchedToo()
    {
        TextViewFinder::setBackgroundThreshold(0);
        Finding finding(QStringLiteral("one two needle"));
        finding.state = { 0, QStringLiteral("needle") };
        finding.finder.findNext();
        QTextCursor(finding.view.document()).insertText(QStringLiteral("needle "));
        QVERIFY(QTest::qWaitFor(
            [&] { return !finding.outcomes.shown.isEmpty() && !finding.finder.isSearching(); }));
        QCOMPARE(finding.outcomes.shown.size(), 1);
        QCOMPARE(finding.outcomes.shown[0].selectionStart, 0);
        QCOMPARE(finding.state.startSearch, 7);
    }

    // A new search begun while one runs replaces it; a cancelled one shows nothing.
    void newAndCancelledSearches()
    {
        TextViewFinder::setBackgroundThreshold(0);
        Finding finding(sampleText());
        finding.state = { 0, QStringLiteral("margin") };
        finding.finder.findNext();
        finding.state = { 0, QStringLiteral("padding") };
        finding.finder.findNext();
        QVERIFY(QTest::qWaitFor(
            [&] { return finding.outcomes.shown.size() >= 1 && !finding.finder.isSearching(); }));
        QTest::qWait(50);
        QCOMPARE(finding.outcomes.shown.size(), 1);
        QCOMPARE(finding.outcomes.shown[0].selectionStart, sampleText().indexOf(QStringLiteral("padding")));

        finding.finder.findNext();
        finding.finder.cancelSearches();
        QTest::qWait(100);
        QCOMPARE(finding.outcomes.shown.size(), 1);
        QVERIFY(!finding.finder.isSearching());
    }

    void replaceAllAgrees_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("longer, any case")
            << sampleText() << QStringLiteral("margin") << QStringLiteral("padding");
        QTest::newRow("shorter") << sampleText() << QStringLiteral("padding") << QStringLiteral("p");
        QTest::newRow("across lines") << sampleText() << QStringLiteral("\nline") << QStringLiteral(" |");
        QTest::newRow("holds the search")
            << sampleText() << QStringLiteral("line") << QStringLiteral("LINES");
        QTest::newRow("non-ASCII") << sampleText() << QStringLiteral("straße") << QStringLiteral("Weg");
        QTest::newRow("no match") << sampleText() << QStringLiteral("needle") << QStringLiteral("pin");
        QTest::newRow("no-break spaces kept")
            << QStringLiteral("a\u00A0b a\u00A0b") << QStringLiteral("b") << QStringLiteral("c");
        // The view makes line ends of these: its text is then what it holds.
        QTest::newRow("carriage return put in")
            << sampleText() << QStringLiteral("margin") << QStringLiteral("\r");
        QTest::newRow("paragraph separator put in")
            << sampleText() << QStringLiteral("line") << QStringLiteral("a\u2029b");
    }

    // Replaced one match per turn of the event loop: the same text, one undo
    // step, read-only meanwhile and writable again after.
    void replaceAllAgrees()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QString expected = ::replaceAll(text, find, replacement);
        expected.replace(u'\r', u'\n').replace(QChar::ParagraphSeparator, u'\n');
        TextViewFinder::setBackgroundThreshold(0);
        TextViewFinder::setSlice(0, 1);
        Finding finding(text);
        QSignalSpy finished(&finding.finder, &TextViewFinder::replacingFinished);
        finding.finder.replaceAll(find, replacement);
        const bool matches = expected != text;
        QCOMPARE(finding.finder.isReplacing(), text.count(find, Qt::CaseInsensitive) > 1);
        if (finding.finder.isReplacing())
            QVERIFY(finding.view.isReadOnly());
        QVERIFY(QTest::qWaitFor([&] { return !finding.finder.isReplacing(); }));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finding.view.text(), expected);
        QCOMPARE(documentText(finding.view.document()), expected);
        QVERIFY(!finding.view.isReadOnly());
        QCOMPARE(finding.view.document()->isUndoAvailable(), matches);
        finding.view.undo();
        QCOMPARE(finding.view.text(), text);
        QVERIFY(!finding.view.document()->isUndoAvailable());
        finding.view.redo();
        QCOMPARE(finding.view.text(), expected);
    }

    // Meanwhile the view stays read-only whatever is asked of it, keys type
    // nothing, and afterwards it is as it was last asked to be.
    void noEditsWhileReplacing_data()
    {
        QTest::addColumn<bool>("askedReadOnly");
        QTest::newRow("made writable meanwhile") << false;
        QTest::newRow("made read-only meanwhile") << true;
    }

    void noEditsWhileReplacing()
    {
        QFETCH(bool, askedReadOnly);
        TextViewFinder::setBackgroundThreshold(0);
        TextViewFinder::setSlice(0, 1);
        Finding finding(sampleText());
        finding.finder.replaceAll(QStringLiteral("margin"), QStringLiteral("padding"));
        QVERIFY(finding.finder.isReplacing());
        finding.view.setReadOnly(askedReadOnly);
        QVERIFY(finding.view.isReadOnly());
        QTest::keyClick(&finding.view, Qt::Key_X);
        QTest::keyClick(&finding.view, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return !finding.finder.isReplacing(); }));
        QCOMPARE(finding.view.text(), ::replaceAll(sampleText(), "margin", "padding"));
        QCOMPARE(finding.view.isReadOnly(), askedReadOnly);
    }

    // Finishing at once (before a write) leaves no match unreplaced, and a
    // find-next asked for meanwhile searches the replaced text.
    void finishingAtOnce()
    {
        TextViewFinder::setBackgroundThreshold(0);
        TextViewFinder::setSlice(0, 1);
        Finding finding(sampleText());
        finding.state = { 0, QStringLiteral("padding") };
        finding.finder.replaceAll(QStringLiteral("margin"), QStringLiteral("padding"));
        QVERIFY(finding.finder.isReplacing());
        finding.finder.findNext();
        QVERIFY(finding.outcomes.shown.isEmpty());
        finding.finder.finishReplacing();
        QVERIFY(!finding.finder.isReplacing());
        QCOMPARE(finding.view.text(), ::replaceAll(sampleText(), "margin", "padding"));
        QVERIFY(QTest::qWaitFor([&] { return !finding.outcomes.shown.isEmpty(); }));
        QCOMPARE(finding.outcomes.shown.size(), 1);
        QCOMPARE(finding.outcomes.shown[0].selectionStart, 8);
        finding.view.undo();
        QCOMPARE(finding.view.text(), sampleText());
    }
};

QTEST_MAIN(TextViewFinderTest)
#include "tst_textviewfinder.moc"
