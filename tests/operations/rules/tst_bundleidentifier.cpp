#include "operations/rules/BundleIdentifier.h"

#include <QTest>

// A copy's bundle identifier: valid, derived from the original's, and taken
// by no other design.
class BundleIdentifierTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forCopy_data()
    {
        QTest::addColumn<QString>("original");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain name") << "example.design.harbour-lights" << QStringList()
                                    << "example.design.harbour-lights-copy";
        QTest::newRow("name with spaces") << "example.kestrelbox.design.Meadow Field" << QStringList()
                                          << "example.kestrelbox.design.Meadow-Field-copy";
        QTest::newRow("identifier without the name")
            << "com.example.theme7" << QStringList() << "com.example.theme7-copy";
        QTest::newRow("taken twice") << "com.example.gull"
                                     << QStringList { "com.example.gull-copy", "com.example.gull-copy-2" }
                                     << "com.example.gull-copy-3";
        QTest::newRow("taken in another letter case")
            << "com.example.gull" << QStringList { "COM.Example.Gull-Copy" } << "com.example.gull-copy-2";
        QTest::newRow("copy of a copy")
            << "com.example.gull-copy" << QStringList { "com.example.gull", "com.example.gull-copy" }
            << "com.example.gull-copy-2";
        QTest::newRow("letters outside the set")
            << "com.exämple.café_theme" << QStringList() << "com.ex-mple.caf-theme-copy";
        QTest::newRow("nothing usable") << "***" << QStringList() << "design-copy";
    }

    void forCopy()
    {
        QFETCH(QString, original);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        const QString made = BundleIdentifier::forCopy(original, QSet<QString>(taken.begin(), taken.end()));
        QCOMPARE(made, expected);
        QVERIFY(BundleIdentifier::isValid(made));
    }

    void isValid_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<bool>("valid");
        QTest::newRow("reverse domain") << "com.example.gull-2" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space") << "com.example.my theme" << false;
        QTest::newRow("empty part") << "com..example" << false;
        QTest::newRow("underscore") << "com.example.my_theme" << false;
    }

    void isValid()
    {
        QFETCH(QString, identifier);
        QFETCH(bool, valid);
        QCOMPARE(BundleIdentifier::isValid(identifier), valid);
    }
};

QTEST_GUILESS_MAIN(BundleIdentifierTest)
#include "tst_bundleidentifier.moc"
