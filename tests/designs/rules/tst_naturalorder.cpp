/*
 * Checks NaturalOrder, the ordering of names as people read them: case and accents are folded,
 * digit runs are compared by value, and names that fold to the same key are split by their exact
 * text. The pairs rows each give a pair that must come in that order, and each is checked both
 * ways and against itself. keysCompareAsNames checks that keys made once by sortKey give the same
 * order through compareKeys. sortIsTotalAndStable sorts a list full of near-duplicates and then
 * checks that no two neighbours tie.
 */
#include "designs/rules/NaturalOrder.h"

#include <QTest>

#include <algorithm>

// Names in the lists are ordered as people read them.
class NaturalOrderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row's first name must sort strictly before its second. The 64-bit row uses a 20-digit
    // run against a 21-digit one, both above the largest unsigned 64-bit value, so digit runs must
    // be compared without converting them to an integer. In the exact-text row both names fold to
    // one key, and only the tie-break puts "Logo.png" first.
    void pairs_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("digits by value") << "img2.png"
                                         << "img10.png";
        QTest::newRow("letter case ignored") << "apple"
                                             << "Banana";
        QTest::newRow("number before longer number") << "9"
                                                     << "10";
        QTest::newRow("shorter prefix first") << "main"
                                              << "main.css";
        QTest::newRow("runs compared one by one") << "v1.9"
                                                  << "v1.10";
        QTest::newRow("equal keys by exact text") << "Logo.png"
                                                  << "logo.png";
        QTest::newRow("beyond 64-bit numbers") << "a99999999999999999999"
                                               << "a100000000000000000000";
        QTest::newRow("accented letters fold") << "café"
                                               << "Cafés";
    }

    void pairs()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // The three checks together require lessThan to be asymmetric and irreflexive, which
        // std::sort needs from its comparator.
        QVERIFY(NaturalOrder::lessThan(first, second));
        QVERIFY(!NaturalOrder::lessThan(second, first));
        QVERIFY(!NaturalOrder::lessThan(first, first));
    }

    // compareKeys returns a sign as a three-way result: negative, zero or positive. "Photo7" is
    // below "PHOTO12" because 7 is below 12, whatever the case.
    void keysCompareAsNames()
    {
        const QString a = NaturalOrder::sortKey(QStringLiteral("Photo7"));
        const QString b = NaturalOrder::sortKey(QStringLiteral("photo07"));
        const QString c = NaturalOrder::sortKey(QStringLiteral("PHOTO12"));
        QVERIFY(NaturalOrder::compareKeys(a, c) < 0);
        QVERIFY(NaturalOrder::compareKeys(c, a) > 0);
        QCOMPARE(NaturalOrder::compareKeys(a, a), 0);
        // Leading zeros still order the value, never past a larger number.
        QVERIFY(NaturalOrder::compareKeys(b, c) < 0);
    }

    void sortIsTotalAndStable()
    {
        // "b2"/"B2", "a"/"A" and "b1"/"b01" fold to equal keys, so this order has no ties only if
        // the exact-text tie-break decides every one of them.
        QStringList names { "b10", "B2", "a", "b2", "A", "b1", "b01" };
        std::sort(names.begin(), names.end(), NaturalOrder::lessThan);
        // Every neighbouring pair is in order, and no two names are tied.
        for (qsizetype i = 1; i < names.size(); ++i) {
            QVERIFY2(NaturalOrder::lessThan(names.at(i - 1), names.at(i)),
                qPrintable(names.at(i - 1) + " / " + names.at(i)));
        }
        // 10 is the largest value among the digit runs 1, 01, 2 and 10, so "b10" ends the list.
        QCOMPARE(names.last(), QStringLiteral("b10"));
        QVERIFY(names.indexOf("B2") < names.indexOf("b10"));
    }
};

// The main function runs without a GUI application, because these rules need no widgets.
QTEST_GUILESS_MAIN(NaturalOrderTest)
#include "tst_naturalorder.moc"
